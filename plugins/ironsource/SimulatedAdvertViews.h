#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <functional>
#include <optional>
#include <string>

namespace Runtime {
class GameObject;
namespace UI {
class Text;
}
} // namespace Runtime

namespace NativePlugins {

// What the simulated mediation SDK puts on screen, so that a person sees and answers every advert:
// a full-screen panel above the game (its kind, placement, a countdown of the scripted time and a
// close button) and a banner strip along the bottom. Nothing is drawn without a world.
class SimulatedAdvertViews {
public:
    static constexpr const char* AdvertObjectName = "SimulatedAdvert";
    static constexpr const char* BannerObjectName = "SimulatedBanner";
    static constexpr int AdvertSortingOrder = 30200;
    static constexpr int BannerSortingOrder = 29900;

    // Shows the panel for `seconds` (none: no countdown); `closed` runs when the person closes it.
    void ShowAdvert(const std::string& kind, const std::string& placement, std::optional<double> seconds,
                    std::function<void()> closed);
    void HideAdvert();
    [[nodiscard]] bool AdvertShown() const;

    void ShowBanner();
    void HideBanner();
    [[nodiscard]] bool BannerShown() const;

private:
    Runtime::Ref<Runtime::GameObject> advert_;
    Runtime::Ref<Runtime::GameObject> banner_;
};

// The panel's countdown, in whole seconds of unscaled time.
class AdvertCountdown final : public Runtime::Cloneable<AdvertCountdown> {
public:
    double remaining = 0.0;
    Runtime::Ref<Runtime::UI::Text> label;
    void Update() override;
};

} // namespace NativePlugins
