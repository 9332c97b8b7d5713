#pragma once

#include "core/services/CoreService.h"
#include "runtime/time/Delay.h"
#include "services/advertisingid/IAdvertisingIdService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::AdvertisingId {

// The platform-independent half: one request in flight shared by its callers, the cached record
// whose status changed last, and the time-out. A platform subclass starts the native request in
// `FetchAdvertisingIdInfo` and hands every answer to `OnAdvertisingIdInfoReceived` on the main thread.
//
// A request that gets no answer within `fetchTimeout` ("advertising_id") ends for its callers
// with an unsupported record, `Unknown` and the error "timeout"; the cache stays, and an answer
// that comes later is still taken as a record (it may change the status).
class AdvertisingIdService : public CoreService, public IAdvertisingIdService {
public:
    AdvertisingIdService();
    ~AdvertisingIdService() override;

    Event<Privacy::ConsentStatus>& ConsentStatusChanged() override { return consentStatusChanged_; }
    void GetAdvertisingIdInfoAsync(AdvertisingIdInfoCallback callback) override;
    [[nodiscard]] Privacy::ConsentStatus GetCachedConsentStatus() const override;

    // Main thread.
    void OnAdvertisingIdInfoReceived(const AdvertisingIdInfo& info);
    // Seconds; 0 or less waits for ever. Read from the node at start, set by tests.
    void SetFetchTimeout(float seconds) { fetchTimeout_ = seconds; }
    [[nodiscard]] bool AwaitingNativeResponse() const { return awaitingNativeResponse_; }
    [[nodiscard]] const std::optional<AdvertisingIdInfo>& CachedAdvertisingIdInfo() const {
        return cachedAdvertisingIdInfo_;
    }

protected:
    virtual void FetchAdvertisingIdInfo() = 0;
    [[nodiscard]] virtual std::string TypeName() const = 0;
    void OnInitialize() override;
    void OnDeinitialize() override {}
    // Lets a listener on another thread find out whether the service still exists.
    [[nodiscard]] std::weak_ptr<int> AliveToken() const { return alive_; }

private:
    void Complete(const AdvertisingIdInfo& info);

    Event<Privacy::ConsentStatus> consentStatusChanged_;
    bool awaitingNativeResponse_ = false;
    std::vector<AdvertisingIdInfoCallback> waiting_;
    std::optional<AdvertisingIdInfo> cachedAdvertisingIdInfo_;
    float fetchTimeout_ = 5.0f;
    Runtime::CancellationSource timeout_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace Velmora::AdvertisingId
