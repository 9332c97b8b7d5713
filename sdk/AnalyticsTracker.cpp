/*
 * Reports advert displays, fills and failures to the analytics service and, once per device check,
 * that the device is no tablet. The first two go out at once. A failure runs as a routine that
 * probes the network first and sends its event only when the probe succeeds. The tablet check
 * combines the display's densities with the screen's pixel size.
 */
#include "sdk/AnalyticsTracker.h"

#include "core/Core.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/display/ActivityDisplay.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/base/Log.h"
#include "runtime/net/HttpClient.h"
#include "runtime/platform/Device.h"
#include "services/firebase/FirebaseAnalytics.h"

#include <chrono>
#include <cmath>
#include <memory>

namespace Tarnwick::Oxbrel {

using Velmora::Firebase::AnalyticsParameters;
using Velmora::Firebase::IFirebaseService;

// Looked up anew for each event, so a service registered after this component was made is still
// found.
IFirebaseService* AnalyticsTracker::Analytics() const {
    return analyticsService != nullptr ? analyticsService : Velmora::Core::GetService<IFirebaseService>();
}

const char* ToString(AdType type) {
    switch (type) {
    case AdType::interstitial:
        return "interstitial";
    case AdType::rewarded:
        return "rewarded";
    case AdType::banner:
        return "banner";
    }
    // Reached for a number outside the enumeration, which a cast can produce.
    return "interstitial";
}

void AnalyticsTracker::TrackDisplay(AdType adType, const std::string& placement) {
    if (adType == AdType::banner)
        return;
    if (auto* analytics = Analytics())
        analytics->LogEvent("ad", AnalyticsParameters{{"ad_type", std::string(ToString(adType))},
                                                      {"ad_location", placement}});
    // A rewarded display sends two events: "ad" with its type and place, then "ad_video" with the
    // place alone.
    if (adType == AdType::rewarded)
        if (auto* analytics = Analytics())
            analytics->LogEvent("ad_video", AnalyticsParameters{{"ad_location", placement}});
}

void AnalyticsTracker::TrackFill(AdType adType) {
    if (adType == AdType::banner)
        return;
    if (auto* analytics = Analytics())
        analytics->LogEvent("ad_fill", AnalyticsParameters{{"ad_type", std::string(ToString(adType))}});
}

void AnalyticsTracker::TrackAdFail(AdType adType, const std::string& placement) {
    if (adType == AdType::banner)
        return;
    StartRoutine(ReportFailure(adType, placement));
}

// `placement` is taken by value because the routine goes on after TrackAdFail has returned, when
// the caller's string may be gone.
Runtime::Routine AnalyticsTracker::ReportFailure(AdType adType, std::string placement) {
    co_await Runtime::EndOfFrame{};
    struct Probe {
        bool done = false;
        bool reachable = false;
    };
    // Shared by the routine and the network callback, so a late answer still has somewhere to
    // write if the routine has ended.
    auto probe = std::make_shared<Probe>();
    Runtime::Net::HttpRequest request;
    request.url = connectivityProbeUrl;
    // Seconds become whole milliseconds: 10.0 gives 10000.
    request.totalTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(probeTimeoutSeconds * 1000)));
    (void)Runtime::Net::HttpClient::Shared().Send(
        std::move(request), {{}, [probe](const Runtime::Net::TransferResult& result) {
                                 const bool reachable = result.status == Runtime::Net::TransferStatus::Completed &&
                                                        result.httpStatus > 0 && result.httpStatus < 400;
                                 // The result is handed to the main thread, where the routine
                                 // reads the probe, so its two flags need no lock. `done` is set
                                 // last, once `reachable` holds the answer.
                                 Velmora::Utility::ThreadUtility::ExecuteOnMainThread([probe, reachable] {
                                     probe->reachable = reachable;
                                     probe->done = true;
                                 });
                             }});
    // A named wait: GCC destroys a temporary awaited here twice.
    Runtime::WaitUntil answered{[probe] { return probe->done; }};
    co_await answered;
    if (!probe->reachable) {
        Runtime::WriteLog(Runtime::LogLevel::Warning, "No internet connection");
        co_return;
    }
    if (auto* analytics = Analytics())
        analytics->LogEvent("ad_fail", AnalyticsParameters{{"ad_type", std::string(ToString(adType))},
                                                           {"ad_location", placement}});
}

void AnalyticsTracker::TrackNoTablet() {
    if (IsTabletDevice())
        return;
    // QVSDK calls this on each pass over its providers, hence the once-only form of the event.
    if (auto* analytics = Analytics())
        analytics->LogEventOnce("no_tablet");
}

bool AnalyticsTracker::IsTabletDevice() {
    // The density comes from the activity's display; the pixel size is the screen's. A platform
    // call that throws (or no display plug-in) leaves the device counted as no tablet.
    auto* display = NativePlugins::PluginBridges::Get<NativePlugins::IActivityDisplay>();
    // Without a display plug-in the answer is false, so TrackNoTablet goes on to report the event.
    if (display == nullptr)
        return false;
    std::optional<NativePlugins::DisplayMetrics> metrics;
    try {
        metrics = display->DefaultDisplayMetrics();
    } catch (const std::exception& error) {
        Runtime::WriteLog(Runtime::LogLevel::Warning, std::string("Display metrics unavailable: ") + error.what());
    }
    if (!metrics)
        return false;
    const auto& device = Runtime::CurrentDevice();
    return IsTablet(device.screenWidth, device.screenHeight, metrics->xdpi, metrics->ydpi);
}

bool AnalyticsTracker::IsTablet(int widthPixels, int heightPixels, float xdpi, float ydpi) {
    // Written as a negation so that a NaN density is refused too.
    if (!(xdpi > 0.0f) || !(ydpi > 0.0f))
        return false;
    const double height = static_cast<float>(heightPixels) / ydpi;
    const double width = static_cast<float>(widthPixels) / xdpi;
    // The diagonal in inches. 1200 x 1920 pixels at 240 dpi are 5 x 8 inches, about 9.4, a tablet;
    // 1080 x 2400 at 400 dpi are 2.7 x 6 inches, about 6.6, not one.
    return std::sqrt(height * height + width * width) >= 7.0;
}

} // namespace Tarnwick::Oxbrel
