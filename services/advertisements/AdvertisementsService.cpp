/*
 * Fetches the advertising identifier from a platform plug-in. The service picks a provider class
 * out of the type registry when it is built, hands it the configured timeout in OnInitialize and
 * forwards requests to it. The provider queues the callbacks and asks the plug-in once; the
 * listener moves the answer to the main thread, where OnStatusReceived hands it out, and a timeout
 * ends the same way. The provider's state has no lock, so requests belong on the main thread too.
 */
#include "services/advertisements/AdvertisementsService.h"

#include "core/Core.h"
#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"

#include <cmath>

namespace Velmora::Advertisements {

AdvertisingIdentifierStatusProvider::~AdvertisingIdentifierStatusProvider() { timeout_.Cancel(); }

void AdvertisingIdentifierStatusProvider::GetAdvertisingIdentifierStatusAsync(
    AdvertisingIdentifierStatusCallback callback) {
    waiting_.push_back(std::move(callback));
    if (isGettingAdvertisingIdentifierStatus_)
        return;
    // Set before RequestStatus, so that an answer arriving during that call can clear the flag and
    // have it stay cleared.
    isGettingAdvertisingIdentifierStatus_ = true;
    if (fetchTimeout_ > 0) {
        timeout_ = {};
        Runtime::Delay::Start(static_cast<std::int64_t>(std::llround(fetchTimeout_ * 1000.0f)), timeout_,
                              [this, alive = std::weak_ptr<int>(alive_)](bool cancelled) {
                                  // The token is tested before the flag because the flag lives in
                                  // the provider, which may be gone by then.
                                  if (cancelled || alive.expired() || !isGettingAdvertisingIdentifierStatus_)
                                      return;
                                  Log::WarningFormat("GetAdvertisingIdentifierStatusAsync got no answer in {0} s.",
                                                     fetchTimeout_);
                                  OnStatusReceived(std::make_shared<AdvertisingIdentifierStatus>(false, "", "timeout"));
                              });
    }
    RequestStatus();
}

void AdvertisingIdentifierStatusProvider::OnStatusReceived(std::shared_ptr<const IAdvertisingIdentifierStatus> status) {
    timeout_.Cancel();
    isGettingAdvertisingIdentifierStatus_ = false;
    // The list is taken out and the flag cleared before the first callback runs, so a callback
    // that asks again starts a new request and cannot change the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& callback : waiting)
        if (callback)
            callback(status);
}

namespace Android {

void AndroidAdvertisingIdentifierStatusProvider::RequestStatus() {
    // With no plug-in nothing is reported here, and the request ends through the timeout.
    auto* plugin = NativePlugins::PluginBridges::Get<NativePlugins::INativeAdvertisements>();
    if (plugin == nullptr)
        return;
    auto& instance = plugin->getInstance();
    // The listener goes in before the plug-in is asked, or a quick answer could be missed.
    instance.setEngineProxyListener(std::make_shared<AndroidAdvertisementsNativeProxy>(
        [this, alive = AliveToken()](std::shared_ptr<const IAdvertisingIdentifierStatus> status) {
            if (!alive.expired())
                OnStatusReceived(std::move(status));
        }));
    instance.determineAdvertisingInfo();
}

void AndroidAdvertisementsNativeProxy::onAdvertisingIdentifierStatusReceived(const std::string& adId,
                                                                             const std::string& errorMessage,
                                                                             bool /*isLimitTrackingEnabled*/) {
    Log::InfoFormat("{0}::onAdvertisingIdentifierStatusReceived adId: {1} errorMessage: {2}",
                    std::string("AndroidAdvertisementsNativeProxy"), Diagnostics::Redaction::Redact(adId),
                    errorMessage);
    // The receiver is copied, so the queued call does not need the listener to live on. `true` is
    // passed even with an error message, so callers have to read ErrorMessage as well.
    Utility::ThreadUtility::ExecuteOnMainThread(
        [receiver = receiver_, status = std::make_shared<AdvertisingIdentifierStatus>(true, adId, errorMessage)] {
            receiver(status);
        });
}

} // namespace Android

AdvertisementsService::AdvertisementsService() : AdvertisementsService(TypeRegistry::Global()) {}

AdvertisementsService::AdvertisementsService(const TypeRegistry& types) {
    const TypeInfo* base = types.Find<AdvertisingIdentifierStatusProvider>();
    const auto candidates = base != nullptr ? types.GetInheritingTypes(*base) : std::vector<const TypeInfo*>{};
    if (candidates.empty()) {
        Log::Error("Unable to create AdvertisingIdentifierStatusProvider. Implementation not found.");
        return;
    }
    const auto instance = types.CreateInstance(candidates.front());
    // A base part may lie at another address than the whole object, and a cast from void* cannot
    // adjust for that, so Upcast finds the address first.
    void* provider = instance ? TypeRegistry::Upcast(instance.object.get(), *instance.type, *base) : nullptr;
    if (provider == nullptr) {
        Log::ErrorFormat("Failed to create AdvertisingIdentifierStatusProvider. Could not create instance of type {0}.",
                         candidates.front()->FullName());
        return;
    }
    // Shares ownership with `instance.object` while pointing at its base part, so the whole object
    // is released with the last reference.
    advertisingIdentifierStatusProvider_ = std::shared_ptr<AdvertisingIdentifierStatusProvider>(
        instance.object, static_cast<AdvertisingIdentifierStatusProvider*>(provider));
}

void AdvertisementsService::OnInitialize() {
    if (!advertisingIdentifierStatusProvider_)
        return;
    // Without a configuration or an "ads" node the provider keeps its own 5 seconds.
    if (const auto& config = Core::Config())
        if (const auto node = config->GetDeserializedPropertyTree<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey))
            advertisingIdentifierStatusProvider_->SetFetchTimeout(node->fetchTimeout);
}

void AdvertisementsService::GetAdvertisingIdentifierStatusAsync(AdvertisingIdentifierStatusCallback callback) {
    if (!advertisingIdentifierStatusProvider_) {
        Log::Error("Cannot perform GetAdvertisingIdentifierStatusAsync. Advertising identifier status provider does "
                   "not exist.");
        if (callback)
            callback(nullptr);
        return;
    }
    advertisingIdentifierStatusProvider_->GetAdvertisingIdentifierStatusAsync(std::move(callback));
}

} // namespace Velmora::Advertisements
