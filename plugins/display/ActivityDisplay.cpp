/*
 * Plays the activity's walk to its display metrics as three recorded calls in a fixed order, each
 * of which the scenario can make throw. The first throw ends the walk with no metrics; otherwise
 * the device facts fill them, with scripted densities laid over.
 */
#include "plugins/display/ActivityDisplay.h"

#include "plugins/support/PluginSimulation.h"
#include "runtime/platform/Device.h"

namespace NativePlugins {
namespace {

// Records the call and tells whether the scenario makes it throw.
bool Throws(const char* className, const char* methodName, std::optional<PluginAnswer>* answerOut = nullptr) {
    // The call is recorded before the scenario is asked, so a call that throws still shows in the
    // record.
    auto& simulation = PluginSimulation::Current();
    simulation.RecordCall(className, methodName, {});
    auto answer = simulation.NextAnswer(className, methodName);
    // Taken before the answer is moved out below, since the moved-from answer must not be read
    // again.
    const bool throws = answer && answer->outcome == "throws";
    if (throws)
        simulation.RecordAnswer(className, methodName, "throws", {});
    if (answerOut)
        *answerOut = std::move(answer);
    return throws;
}

} // namespace

std::optional<DisplayMetrics> SimulatedActivityDisplay::DefaultDisplayMetrics() {
    std::optional<PluginAnswer> metricsAnswer;
    // The order matters: a throw short-circuits the rest, so if getWindowManager throws, the other
    // two are neither recorded nor asked for.
    if (Throws(ActivityClass, GetWindowManagerMethod) || Throws(WindowManagerClass, GetDefaultDisplayMethod) ||
        Throws(DisplayClass, GetMetricsMethod, &metricsAnswer))
        return std::nullopt;
    const auto& device = Runtime::CurrentDevice();
    DisplayMetrics metrics{device.screenWidth, device.screenHeight, device.dpi, device.dpi};
    // Each axis falls back by itself: with a device dpi of 420 and only "xdpi" scripted as 410,
    // the metrics hold 410 and 420.
    if (metricsAnswer) {
        metrics.xdpi = static_cast<float>(metricsAnswer->Number("xdpi", metrics.xdpi));
        metrics.ydpi = static_cast<float>(metricsAnswer->Number("ydpi", metrics.ydpi));
    }
    PluginSimulation::Current().RecordAnswer(DisplayClass, GetMetricsMethod, "success",
                                             {Plain(static_cast<std::int64_t>(metrics.widthPixels)),
                                              Plain(static_cast<std::int64_t>(metrics.heightPixels)),
                                              Plain(static_cast<double>(metrics.xdpi)),
                                              Plain(static_cast<double>(metrics.ydpi))});
    return metrics;
}

} // namespace NativePlugins
