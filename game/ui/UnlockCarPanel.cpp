/*
 * Fills a progress bar towards the next car and reveals that car at 100 percent. `SetInitialState`
 * comes first, as it supplies the controller and the vehicle that the reveal uses. `SetProgress`
 * then stores the callbacks and starts the fill routine, which ends in `TryUnlockCar`, where one
 * of the two callbacks is called if it was given.
 */
#include "game/ui/UnlockCarPanel.h"

#include "game/GameController.h"
#include "game/ui/UIController.h"
#include "game/ui/UiGeometry.h"
#include "runtime/objects/GameObject.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

#include <algorithm>

namespace Game::UI {

// Looks up the parts by path once. References already set are kept.
void UnlockCarPanel::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    if (!progressBar)
        progressBar = ChildPart<Runtime::UI::RectTransform>(root, "ProgressBar/Fill");
    if (!unknownCarObject)
        unknownCarObject = ChildObject(root, "UnknownCar");
    if (!unlockedCarImage)
        unlockedCarImage = ChildPart<Runtime::UI::Image>(root, "UnlockedCar");
}

void UnlockCarPanel::SetBar(float width) {
    if (auto* bar = progressBar.Get())
        bar->layout.sizeDelta = {width, progressBarHeight};
}

void UnlockCarPanel::SetInitialState(int last, int next, const PlayerVehicleData* vehicle,
                                     UIController* uiController) {
    Bind();
    cachedUiController = uiController;
    // The data is copied, so the caller's vehicle need not outlive this call.
    nextVehicleData = vehicle != nullptr ? std::optional(*vehicle) : std::nullopt;
    lastProgress = static_cast<float>(last);
    newProgress = static_cast<float>(next);
    if (auto* image = unlockedCarImage.Get())
        image->gameObject().SetActive(false);
    SetBar(BarWidth(lastProgress));
    currentVehicle.reset();
    if (auto* game = uiController != nullptr ? uiController->cachedGameController : nullptr)
        if (game->currentPlayerVehicleData != nullptr)
            currentVehicle = *game->currentPlayerVehicleData;
    if (vehicleStats != nullptr && nextVehicleData) {
        // Without a current vehicle the next one is compared with itself. The bars then wait at
        // zero scale until `ShowWithAnim`.
        vehicleStats->Set(*nextVehicleData, currentVehicle.value_or(*nextVehicleData));
        vehicleStats->SetScaleZeroOnBars();
    }
}

void UnlockCarPanel::SetProgress(int last, int next, std::function<void()> unlocked,
                                 std::function<void()> unlockFailed) {
    Bind();
    lastProgress = static_cast<float>(last);
    newProgress = static_cast<float>(next);
    onCompleteUnlocked = std::move(unlocked);
    onCompleteUnlockFailed = std::move(unlockFailed);
    if (auto* image = unlockedCarImage.Get())
        image->gameObject().SetActive(false);
    if (auto* silhouette = unknownCarObject.Get())
        silhouette->SetActive(true);
    // A fill still running is stopped first, or two routines would write the same bar.
    if (fill_)
        StopRoutine(fill_);
    fill_ = {};
    // On an inactive object no fill starts, so this call leads to neither callback.
    if (gameObject().activeInHierarchy())
        fill_ = StartRoutine(FillProgress());
}

Runtime::Routine UnlockCarPanel::FillProgress() {
    // The same time is used for the pause, the fill and the closing pause, so a result comes after
    // about three times `progressAnimTime`.
    co_await Runtime::WaitForSeconds{progressAnimTime};
    float elapsed = 0.0f;
    while (elapsed < progressAnimTime) {
        co_await Runtime::EndOfFrame{};
        elapsed += Runtime::Time::deltaTime();
        // The clamp keeps a long last frame from overshooting. From 40 to 70, halfway through, the
        // bar is at 0.55 of its full size.
        const float t = std::clamp(elapsed / progressAnimTime, 0.0f, 1.0f);
        const float from = lastProgress / 100.0f;
        const float to = newProgress / 100.0f;
        SetBar((from + (to - from) * t) * progressBarFullSize);
    }
    co_await Runtime::WaitForSeconds{progressAnimTime};
    // Cleared before the callbacks run, so one that calls `SetProgress` does not stop the routine
    // it is running in.
    fill_ = {};
    TryUnlockCar();
}

void UnlockCarPanel::TryUnlockCar() {
    if (newProgress >= 100.0f) {
        if (auto* image = unlockedCarImage.Get()) {
            // If no icon is found, the image is still shown, with the sprite it already had.
            if (cachedUiController != nullptr && nextVehicleData)
                if (const auto* icon = cachedUiController->GetVehicleIcon(nextVehicleData->iconName))
                    image->sprite = *icon;
            image->gameObject().SetActive(true);
        }
        if (auto* silhouette = unknownCarObject.Get())
            silhouette->SetActive(false);
        if (vehicleStats != nullptr)
            vehicleStats->ShowWithAnim();
        if (onCompleteUnlocked)
            onCompleteUnlocked();
    } else if (onCompleteUnlockFailed) {
        onCompleteUnlockFailed();
    }
}

} // namespace Game::UI
