#pragma once

#include "game/records/PlayerConfig.h"
#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"

#include <functional>
#include <optional>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class Image;
class RectTransform;
}

namespace Game::UI {

class UIController;

// What the unlock bar asks of the three stat bars that compare the vehicle being unlocked with the
// player's one; the vehicle-stats panel answers it.
class IVehicleStatsView {
public:
    virtual ~IVehicleStatsView() = default;
    virtual void Set(const PlayerVehicleData& carToShow, const PlayerVehicleData& currentPlayerCar) = 0;
    virtual void SetScaleZeroOnBars() = 0;
    virtual void ShowWithAnim() = 0;
};

// The vehicle-unlock bar: it grows from the old to the new percentage after a short wait and,
// at 100, reveals the vehicle in place of its silhouette. Its parts are found by name below it
// ("ProgressBar", "UnknownCar", "UnlockedCar"), see `Bind`; the stats are set by the builder.
// One fill runs at a time: a new `SetProgress` replaces the running one.
class UnlockCarPanel final : public Runtime::Cloneable<UnlockCarPanel> {
public:
    static constexpr float progressBarFullSize = 270.0f;
    static constexpr float progressBarHeight = 40.0f;
    static constexpr float progressAnimTime = 0.5f;

    Runtime::Ref<Runtime::UI::RectTransform> progressBar;
    Runtime::Ref<Runtime::GameObject> unknownCarObject;
    Runtime::Ref<Runtime::UI::Image> unlockedCarImage;
    // Not owned; null: the panel shows no stats.
    IVehicleStatsView* vehicleStats = nullptr;

    float lastProgress = 0.0f;
    float newProgress = 0.0f;
    UIController* cachedUiController = nullptr;
    std::optional<PlayerVehicleData> nextVehicleData;
    std::optional<PlayerVehicleData> currentVehicle;
    std::function<void()> onCompleteUnlocked;
    std::function<void()> onCompleteUnlockFailed;

    UnlockCarPanel() = default;
    // A copy runs no fill of its original and finds its own parts.
    UnlockCarPanel(const UnlockCarPanel& other) : Cloneable(other) {}

    void Bind();
    void SetInitialState(int last, int next, const PlayerVehicleData* vehicle, UIController* uiController);
    void SetProgress(int last, int next, std::function<void()> unlocked, std::function<void()> unlockFailed);
    Runtime::Routine FillProgress();
    void TryUnlockCar();

    // The bar's width for a percentage.
    [[nodiscard]] static float BarWidth(float percent) { return percent / 100.0f * progressBarFullSize; }

private:
    void SetBar(float width);

    Runtime::RoutineHandle fill_;
    bool bound_ = false;
};

} // namespace Game::UI
