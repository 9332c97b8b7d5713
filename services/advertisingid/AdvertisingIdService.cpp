/*
 * Shares one native request among its callers and guards it with a time-out. A caller's callback
 * joins `waiting_`, and the first caller also starts the timer and the platform fetch. The answer
 * or the time-out, whichever comes first, clears `awaitingNativeResponse_` and empties the list
 * through `Complete`, so the next call can start a new request.
 */
#include "services/advertisingid/AdvertisingIdService.h"

#include "core/Core.h"
#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "services/advertisingid/AdvertisingIdConfigNode.h"

#include <cmath>

namespace Velmora::AdvertisingId {

AdvertisingIdConfigNode::AdvertisingIdConfigNode() = default;

AdvertisingIdService::AdvertisingIdService() = default;
AdvertisingIdService::~AdvertisingIdService() { timeout_.Cancel(); }

void AdvertisingIdService::OnInitialize() {
    if (const auto& config = Core::Config())
        if (const auto node = config->GetDeserializedPropertyTree<AdvertisingIdConfigNode>(
                AdvertisingIdConfigNode::ConfigKey))
            fetchTimeout_ = node->fetchTimeout;
}

void AdvertisingIdService::GetAdvertisingIdInfoAsync(AdvertisingIdInfoCallback callback) {
    Log::InfoFormat("{0}::GetAdvertisingIdInfo", TypeName());
    waiting_.push_back(std::move(callback));
    if (awaitingNativeResponse_)
        return;
    awaitingNativeResponse_ = true;
    if (fetchTimeout_ > 0) {
        // A fresh source is needed because an earlier answer has cancelled the old one. The timer
        // starts before the fetch so that an answer given inside `FetchAdvertisingIdInfo` can
        // still cancel it. With 5 seconds the delay is 5000.
        timeout_ = {};
        const std::weak_ptr<int> alive = alive_;
        Runtime::Delay::Start(static_cast<std::int64_t>(std::llround(fetchTimeout_ * 1000.0f)), timeout_,
                              [this, alive](bool cancelled) {
                                  if (cancelled || alive.expired() || !awaitingNativeResponse_)
                                      return;
                                  Log::WarningFormat("{0}::GetAdvertisingIdInfo got no answer in {1} s.",
                                                     TypeName(), fetchTimeout_);
                                  awaitingNativeResponse_ = false;
                                  Complete({false, {}, Privacy::ConsentStatus::Unknown, "timeout"});
                              });
    }
    FetchAdvertisingIdInfo();
}

Privacy::ConsentStatus AdvertisingIdService::GetCachedConsentStatus() const {
    return cachedAdvertisingIdInfo_ ? cachedAdvertisingIdInfo_->ConsentStatus : Privacy::ConsentStatus::Unknown;
}

void AdvertisingIdService::OnAdvertisingIdInfoReceived(const AdvertisingIdInfo& info) {
    Log::InfoFormat("{0}::OnAdvertisingIdInfoReceived AdvertisingIdInfo.ConsentStatus: {1} AdvertisingIdInfo.Id: {2}",
                    TypeName(), std::string(Privacy::ToString(info.ConsentStatus)),
                    Diagnostics::Redaction::Redact(info.Id));
    timeout_.Cancel();
    awaitingNativeResponse_ = false;
    // The first answer counts as a change even when its status is `Unknown`. After `Granted`, a
    // second `Granted` leaves the cache alone and raises nothing.
    const bool changed = !cachedAdvertisingIdInfo_ || cachedAdvertisingIdInfo_->ConsentStatus != info.ConsentStatus;
    if (changed)
        cachedAdvertisingIdInfo_ = info;
    Complete(info);
    if (changed)
        consentStatusChanged_.Raise(info.ConsentStatus);
}

void AdvertisingIdService::Complete(const AdvertisingIdInfo& info) {
    // The list is moved out first because a callback may ask again, which appends to `waiting_`
    // while this loop runs.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& callback : waiting)
        if (callback)
            callback(info);
}

} // namespace Velmora::AdvertisingId
