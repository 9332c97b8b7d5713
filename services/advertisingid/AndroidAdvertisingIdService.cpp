/*
 * Starts the identifier request on the Android plug-in and turns its answer into a record for the
 * shared service. The proxy carries a pointer to the service together with its alive token, and
 * the token is tested on the main thread before the pointer is used.
 */
#include "services/advertisingid/AndroidAdvertisingIdService.h"

#include "core/diagnostics/Redaction.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/support/PluginBridges.h"

namespace Velmora::AdvertisingId::Android {

void AndroidAdvertisingIdService::FetchAdvertisingIdInfo() {
    Log::InfoFormat("{0}::FetchAdvertisingIdInfo", TypeName());
    if (auto* plugin = NativePlugins::PluginBridges::Get<NativePlugins::IGoogleAdvertisingId>())
        plugin->fetchAdvertisingIdInfo(std::make_shared<AndroidAdvertisingIdNativeProxy>(*this, AliveToken()));
}

AdvertisingIdInfo AndroidAdvertisingIdNativeProxy::ToInfo(bool isLimitAdTrackingEnabled, const std::string& id,
                                                          const std::string& errorMessage) {
    // The error is tested first, so the limit flag counts only without one: limited with an empty
    // error gives `Denied`, limited with "failed" gives `Unknown`. The record is marked supported
    // either way.
    const auto status = !errorMessage.empty()      ? Privacy::ConsentStatus::Unknown
                        : isLimitAdTrackingEnabled ? Privacy::ConsentStatus::Denied
                                                   : Privacy::ConsentStatus::Granted;
    return {true, id, status, errorMessage};
}

void AndroidAdvertisingIdNativeProxy::AdvertisingIdInfoReceived(bool isLimitAdTrackingEnabled, const std::string& id,
                                                                const std::string& errorMessage) {
    Log::InfoFormat("{0}::AdvertisingIdInfoReceived isLimitAdTrackingEnabled: {1} id: {2} errorMessage: {3}",
                    std::string("AndroidAdvertisingIdNativeProxy"), isLimitAdTrackingEnabled,
                    Diagnostics::Redaction::Redact(id), errorMessage);
    // The record is built here and captured by value, so the queued task needs neither the proxy
    // nor the caller's strings.
    Utility::ThreadUtility::ExecuteOnMainThread(
        [service = &service_, alive = alive_, info = ToInfo(isLimitAdTrackingEnabled, id, errorMessage)] {
            if (!alive.expired())
                service->OnAdvertisingIdInfoReceived(info);
        });
}

} // namespace Velmora::AdvertisingId::Android
