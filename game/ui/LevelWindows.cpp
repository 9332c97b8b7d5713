/*
 * Runs the end-of-level screen: it shows the outcome, adds the reward, then takes one step, either
 * back to the menu or on with a lost level after a video. The two paths compete, so they share
 * `stepTaken_`, which lets the first one through, and `offer_`, a counter that ties a video's
 * answer to the showing that started it.
 */
#include "game/ui/LevelWindows.h"

#include "game/GameController.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/UIController.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/objects/Ref.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

namespace Game::UI {
namespace {

GameController* Controller(UIController* ui) { return ui != nullptr ? ui->cachedGameController : nullptr; }

} // namespace

void ResultWindow::Show(const LevelResult& result, SaveData& saveData) {
    completed = result.completed;
    // A completed level can't be continued, even if the result allows it.
    canContinue = !result.completed && result.canContinue;
    bonus = result.bonus;
    stepTaken_ = false;
    ++offer_;
    // A lost regular level goes back to its checkpoint unless it is continued.
    if (!result.bonus)
        saveData.shouldRestoreToCheckpoint = !result.completed;
    if (titleLabel != nullptr)
        titleLabel->text = result.completed ? "LEVEL COMPLETED" : "LEVEL FAILED";
    if (rewardLabel != nullptr)
        rewardLabel->text = "+" + std::to_string(result.reward);
    if (continueButton != nullptr)
        continueButton->gameObject().SetActive(canContinue);
    UIWindow::Show();
    if (auto* controller = Controller(cachedUiController)) {
        // Called before the count is read, so the top bar gets the count left by this call.
        controller->AddBaseLevelReward();
        if (cachedUiController->topBarHud != nullptr)
            cachedUiController->topBarHud->UpdateCurrency(controller->saveData->currencyCount);
    }
}

void ResultWindow::OnNext() {
    if (stepTaken_ || !isVisible)
        return;
    stepTaken_ = true;
    ++offer_; // a video answer after this pays nothing
    Hide();
    if (auto* controller = Controller(cachedUiController))
        controller->BackToMenu(completed);
}

void ResultWindow::OnContinue() {
    auto* controller = Controller(cachedUiController);
    if (stepTaken_ || !canContinue || controller == nullptr || !controller->qvSdkWrapper)
        return;
    // If `offer_` is 5 here and the player leaves through `OnNext`, it becomes 6 and the answer
    // carrying 5 is dropped. `stepTaken_` stays false while the video runs, so an unfinished one
    // leaves both choices open.
    const std::uint64_t offer = offer_;
    controller->qvSdkWrapper->ShowVideo(
        "continue", [self = Runtime::Ref<ResultWindow>(this), offer](Wrappers::QvSdkWrapper::AdvertisementResult result) {
            auto* window = self.Get();
            if (window == nullptr || window->offer_ != offer || window->stepTaken_ ||
                result != Wrappers::QvSdkWrapper::AdvertisementResult::Finished)
                return;
            window->stepTaken_ = true;
            ++window->offer_;
            auto* game = Controller(window->cachedUiController);
            window->Hide();
            if (game == nullptr)
                return;
            // Cleared and saved before play resumes, so the record no longer asks for the
            // checkpoint.
            game->saveData->shouldRestoreToCheckpoint = false;
            game->SaveData();
            game->ContinueLevel();
        });
}

} // namespace Game::UI
