#pragma once

#include <optional>

namespace NativePlugins {

// "android.util.DisplayMetrics" as the activity's default display fills it.
struct DisplayMetrics {
    int widthPixels = 0;
    int heightPixels = 0;
    float xdpi = 0.0f;
    float ydpi = 0.0f;
};

// The current activity's window manager and default display: "getWindowManager",
// "getDefaultDisplay", then "getMetrics" into a metrics object. Any of the three may throw on a
// device; the bridge answers none then.
class IActivityDisplay {
public:
    static constexpr const char* ActivityClass = "android.app.Activity";
    static constexpr const char* WindowManagerClass = "android.view.WindowManager";
    static constexpr const char* DisplayClass = "android.view.Display";
    static constexpr const char* GetWindowManagerMethod = "getWindowManager";
    static constexpr const char* GetDefaultDisplayMethod = "getDefaultDisplay";
    static constexpr const char* GetMetricsMethod = "getMetrics";

    virtual ~IActivityDisplay() = default;
    [[nodiscard]] virtual std::optional<DisplayMetrics> DefaultDisplayMetrics() = 0;
};

// The three calls against the device facts (`--screen`, `--dpi`). A scenario answer of any of them
// with the outcome "throws" stops there; "getMetrics" values "xdpi" and "ydpi" replace the
// density (a phone's two axes may differ).
class SimulatedActivityDisplay final : public IActivityDisplay {
public:
    [[nodiscard]] std::optional<DisplayMetrics> DefaultDisplayMetrics() override;
};

} // namespace NativePlugins
