#pragma once

#include "core/base/Event.h"
#include "services/privacy/data/IConsentStatusData.h"

#include <memory>
#include <string>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Privacy::Data {

// The consent service's door to its store and to the identifier service, which alone answers for
// `AdvertisingIdentifier`. Without a store statuses read `Unknown` and are not kept.
class ConsentStatusController {
public:
    ConsentStatusController(const std::string& consentStatusDataTypeName, const TypeRegistry& types,
                            float storeWaitTimeout = 10.0f);
    ~ConsentStatusController();
    ConsentStatusController(const ConsentStatusController&) = delete;
    ConsentStatusController& operator=(const ConsentStatusController&) = delete;

    [[nodiscard]] ConsentStatus GetConsentStatus(ConsentType type) const;
    void SetConsentStatus(ConsentType type, ConsentStatus status);
    void SaveConsentStatuses(std::function<void(bool)> callback);
    // The identifier's first answer (which fills its status), then the store's readiness.
    void WaitForInitialization(std::function<void()> callback);
    [[nodiscard]] bool HasStore() const { return consentStatusData_ != nullptr; }

    Event<ConsentType, ConsentStatus> ConsentStatusChanged;

private:
    std::shared_ptr<IConsentStatusData> consentStatusData_;
    ScopedConnection identifierConnection_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Velmora::Privacy::Data
