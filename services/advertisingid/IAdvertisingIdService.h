#pragma once

#include "core/base/Event.h"
#include "core/services/ICoreServiceBase.h"
#include "services/privacy/ConsentTypes.h"

#include <functional>
#include <string>

namespace Velmora::AdvertisingId {

struct AdvertisingIdInfo {
    bool IsSupported = false;
    std::string Id;
    Privacy::ConsentStatus ConsentStatus = Privacy::ConsentStatus::Unknown;
    std::string ErrorMessage;
};

using AdvertisingIdInfoCallback = std::function<void(const AdvertisingIdInfo&)>;

// The device's advertising identifier and, from the player's tracking limit, the consent status of
// `AdvertisingIdentifier`: allowed is `Granted`, limited `Denied`. Main thread: answers and
// `ConsentStatusChanged` come on the main thread.
class IAdvertisingIdService : public virtual ICoreService {
public:
    [[nodiscard]] virtual Event<Privacy::ConsentStatus>& ConsentStatusChanged() = 0;
    // Asks the platform (callers while a request is in flight share its answer). Calls back once.
    virtual void GetAdvertisingIdInfoAsync(AdvertisingIdInfoCallback callback) = 0;
    // The status of the last answer, `Unknown` before the first.
    [[nodiscard]] virtual Privacy::ConsentStatus GetCachedConsentStatus() const = 0;
};

} // namespace Velmora::AdvertisingId
