/*
 * Compares two vehicles stat by stat and animates the three rows. Public calls that touch the
 * parts go through `Bind` first, so callers need not bind the panel themselves. `Set` writes only
 * fills and colours, while `SetScaleZeroOnBars` and `ShowWithAnim` write only the scale of the row
 * groups, so values can be set before or after the bars are collapsed. For the full pop-in,
 * collapse first and animate afterwards.
 */
#include "game/ui/VehicleStats.h"

#include "core/engine/SceneObjectTemplates.h"
#include "game/records/PlayerConfig.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/UiTweens.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

#include <algorithm>

namespace Game::UI {

using Runtime::UI::Image;
using Runtime::UI::RectTransform;

// `bound_` starts false and the sequence empty, so the copy searches below its own object and its
// destructor cannot kill the original's animation.
VehicleStats::VehicleStats(const VehicleStats& other)
    : Cloneable(other), positiveColor(other.positiveColor), negativeColor(other.negativeColor) {}

// Releasing the pointer alone would not stop a sequence that is still held elsewhere.
VehicleStats::~VehicleStats() {
    if (showSequence_)
        showSequence_->Kill();
}

// Also returns null if the built object carries no `VehicleStats`.
VehicleStats* VehicleStats::Create(Runtime::GameObject& parent, const std::string& name) {
    const Runtime::GameObject* original = Velmora::Engine::SceneObjectTemplates::Load(kTemplate);
    if (original == nullptr)
        return nullptr;
    Runtime::GameObject& built = Runtime::Instantiate(*original, &parent.transform());
    built.SetName(name);
    auto* stats = built.GetComponent<VehicleStats>();
    if (stats != nullptr)
        stats->Bind();
    return stats;
}

void VehicleStats::Bind() {
    if (bound_)
        return;
    // Set before the search: a part not found now is not looked for again. References that were
    // already filled in are kept.
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    // Pointers to the members let one loop fill all three rows; "Health" gives the paths
    // "Health/Bar", "Health/SecondBar" and "Health/Colored".
    struct Stat {
        const char* name;
        Runtime::Ref<RectTransform>* group;
        Runtime::Ref<Image>* bar;
        Runtime::Ref<Image>* second;
        Runtime::Ref<Image>* coloured;
    };
    for (const Stat& stat : {Stat{"Health", &healthTransform, &healthBar, &healthSecondBar, &healthBarColoredImage},
                             Stat{"FirePower", &firePowerTransform, &firePowerBar, &firePowerSecondBar,
                                  &firePowerColoredImage},
                             Stat{"FireRate", &fireRateTransform, &fireRateBar, &fireRateSecondBar,
                                  &fireRateColoredImage}}) {
        const std::string at = stat.name;
        if (!*stat.group)
            *stat.group = ChildPart<RectTransform>(root, at);
        if (!*stat.bar)
            *stat.bar = ChildPart<Image>(root, at + "/Bar");
        if (!*stat.second)
            *stat.second = ChildPart<Image>(root, at + "/SecondBar");
        // The second bar is the coloured one unless the panel names another.
        if (!*stat.coloured)
            *stat.coloured = ChildPart<Image>(root, at + "/Colored");
        if (!*stat.coloured)
            *stat.coloured = *stat.second;
    }
}

// The smaller value, mapped from 50..150 to 0..1. Shown 120 against current 90 gives (90 - 50) /
// 100 = 0.4 here and 0.7 in `SecondFill`. Values outside the range are clamped: 30 gives 0, 180
// gives 1.
float VehicleStats::FirstFill(int shown, int current) {
    return std::clamp((static_cast<float>(std::min(current, shown)) - 50.0f) / 100.0f, 0.0f, 1.0f);
}

float VehicleStats::SecondFill(int shown, int current) {
    return std::clamp((static_cast<float>(std::max(current, shown)) - 50.0f) / 100.0f, 0.0f, 1.0f);
}

void VehicleStats::Set(const PlayerVehicleData& carToShow, const PlayerVehicleData& currentPlayerCar) {
    Bind();
    struct Row {
        int shown;
        int current;
        Image* bar;
        Image* second;
        Image* coloured;
    };
    for (const Row& row :
         {Row{carToShow.health, currentPlayerCar.health, healthBar.Get(), healthSecondBar.Get(),
              healthBarColoredImage.Get()},
          Row{carToShow.firePower, currentPlayerCar.firePower, firePowerBar.Get(), firePowerSecondBar.Get(),
              firePowerColoredImage.Get()},
          Row{carToShow.fireRate, currentPlayerCar.fireRate, fireRateBar.Get(), fireRateSecondBar.Get(),
              fireRateColoredImage.Get()}}) {
        if (row.bar != nullptr)
            row.bar->SetFillAmount(FirstFill(row.shown, row.current));
        if (row.second != nullptr)
            row.second->SetFillAmount(SecondFill(row.shown, row.current));
        // Swapping the two vehicles leaves both fills unchanged, so the colour alone carries the
        // direction. The test is strict: equal values take `negativeColor`.
        if (row.coloured != nullptr)
            row.coloured->colour = row.current < row.shown ? positiveColor : negativeColor;
    }
}

void VehicleStats::SetScaleZeroOnBars() {
    Bind();
    for (auto* group : {healthTransform.Get(), firePowerTransform.Get(), fireRateTransform.Get()})
        if (group != nullptr)
            group->scale = glm::vec2(0.0f);
}

void VehicleStats::ShowWithAnim() {
    Bind();
    // Two running sequences would both write the scale of the same groups.
    if (showSequence_)
        showSequence_->Kill();
    showSequence_.reset();
    auto* engine = Runtime::TweenEngine::TryCurrent();
    // Without an engine the rows jump to full size, otherwise they would stay collapsed after
    // `SetScaleZeroOnBars`.
    if (engine == nullptr) {
        for (auto* group : {healthTransform.Get(), firePowerTransform.Get(), fireRateTransform.Get()})
            if (group != nullptr)
                group->scale = glm::vec2(1.0f);
        return;
    }
    showSequence_ = engine->CreateSequence();
    for (auto* group : {healthTransform.Get(), firePowerTransform.Get(), fireRateTransform.Get()}) {
        if (group == nullptr)
            continue;
        // The growth starts from the group's present scale. Appended steps run one after another:
        // a row takes 0.25 + 0.1 = 0.35 s, so with all three present the third starts at 0.7 s and
        // ends at 1.05 s. `OutBack` briefly overshoots each end value.
        auto grow = TweenUiScale(*group, glm::vec2(1.2f), 0.25f);
        auto settle = TweenUiScale(*group, glm::vec2(1.0f), 0.1f);
        grow->SetEase(Runtime::Ease::OutBack);
        settle->SetEase(Runtime::Ease::OutBack);
        showSequence_->Append(grow).Append(settle);
    }
    showSequence_->SetTarget(gameObject());
}

} // namespace Game::UI
