#pragma once

#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"

#include <cstdint>
#include <string>

namespace Velmora::Firebase {
class IFirebaseService;
}

namespace Tarnwick::Oxbrel {

enum class AdType : std::int32_t { interstitial = 0, rewarded = 1, banner = 2 };
[[nodiscard]] const char* ToString(AdType type);

// Turns the SDK's advert milestones into analytics events ("ad", "ad_video", "ad_fill", "ad_fail",
// "no_tablet"); banners are not reported, and nothing is sent without an analytics service. A
// failure is reported only after a GET of the connectivity probe answered below 400, so failures
// while offline are not counted; the probe gives up after `probeTimeoutSeconds` (a network error).
// Main thread.
class AnalyticsTracker final : public Runtime::Cloneable<AnalyticsTracker> {
public:
    // A well-known public page over HTTPS; a setting, so tests point it at a loopback server.
    std::string connectivityProbeUrl = "https://www.google.com/generate_204";
    float probeTimeoutSeconds = 10.0f;
    // The analytics service to report to; none: the framework's, when installed.
    Velmora::Firebase::IFirebaseService* analyticsService = nullptr;

    void TrackDisplay(AdType adType, const std::string& placement);
    void TrackFill(AdType adType);
    void TrackAdFail(AdType adType, const std::string& placement);
    void TrackNoTablet();

    // A diagonal of 7.0 inches or more, from the pixel size and dots per inch; a dpi of 0 or less
    // says nothing, so that device is not a tablet.
    [[nodiscard]] static bool IsTablet(int widthPixels, int heightPixels, float xdpi, float ydpi);
    // The test on this device: the screen's pixels over the default display's densities.
    [[nodiscard]] static bool IsTabletDevice();

private:
    [[nodiscard]] Velmora::Firebase::IFirebaseService* Analytics() const;
    Runtime::Routine ReportFailure(AdType adType, std::string placement);
};

} // namespace Tarnwick::Oxbrel
