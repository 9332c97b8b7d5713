#pragma once

#include "game/ui/UnlockCarPanel.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Tween.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace Runtime::UI {
class Image;
class RectTransform;
}
namespace Game {
struct PlayerVehicleData;
}

namespace Game::UI {

// Three bars (health, fire power, fire rate) comparing a vehicle with the one the player drives:
// the first bar shows the smaller of the two values, the second the larger, and the second bar's
// colour tells whether the shown vehicle is the better one. A stat of 50 reads as an empty bar,
// 150 as a full one. Its parts are found by name below it ("Health", "Health/Bar",
// "Health/SecondBar", the same for "FirePower" and "FireRate"; see "Prefabs/UI/VehicleStats").
class VehicleStats final : public Runtime::Cloneable<VehicleStats>, public IVehicleStatsView {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/VehicleStats";

    glm::vec4 positiveColor{0.25f, 0.8f, 0.3f, 1.0f};
    glm::vec4 negativeColor{0.9f, 0.3f, 0.25f, 1.0f};

    Runtime::Ref<Runtime::UI::RectTransform> healthTransform, firePowerTransform, fireRateTransform;
    Runtime::Ref<Runtime::UI::Image> healthBar, firePowerBar, fireRateBar;
    Runtime::Ref<Runtime::UI::Image> healthSecondBar, firePowerSecondBar, fireRateSecondBar;
    Runtime::Ref<Runtime::UI::Image> healthBarColoredImage, firePowerColoredImage, fireRateColoredImage;

    VehicleStats() = default;
    // Colours only: a copy finds its own parts.
    VehicleStats(const VehicleStats& other);
    ~VehicleStats() override;

    // The panel from its template below `parent` (named `name`); null without the template.
    static VehicleStats* Create(Runtime::GameObject& parent, const std::string& name = "VehicleStats");

    void Set(const PlayerVehicleData& carToShow, const PlayerVehicleData& currentPlayerCar) override;
    void SetScaleZeroOnBars() override;
    // Each stat in turn pops up to 1.2 and settles at 1.
    void ShowWithAnim() override;

    // Finds the parts by name (once; `Set` does it when needed).
    void Bind();

    // The fills of one stat for a shown value s and a current value c.
    [[nodiscard]] static float FirstFill(int shown, int current);
    [[nodiscard]] static float SecondFill(int shown, int current);

private:
    std::shared_ptr<Runtime::Sequence> showSequence_;
    bool bound_ = false;
};

} // namespace Game::UI
