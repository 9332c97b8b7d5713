#include "game/ui/Modals.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "game/GameController.h"
#include "game/iap/IAPController.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/UIController.h"
#include "game/ui/UiBuild.h"
#include "game/ui/UiTweens.h"
#include "game/ui/WindowLinks.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Game::UI {
namespace {

using Wrappers::QvSdkWrapper;

// Start of the chain the helpers below share: a null controller gives null, so callers test only
// the final pointer. A non-null save or game therefore also proves that the controller is there.
GameController* Game(UIController* controller) {
    return controller != nullptr ? controller->cachedGameController : nullptr;
}

QvSdkWrapper* Wrapper(UIController* controller) {
    auto* game = Game(controller);
    return game != nullptr ? game->qvSdkWrapper.get() : nullptr;
}

SaveData* Save(UIController* controller) {
    auto* game = Game(controller);
    return game != nullptr ? game->saveData.get() : nullptr;
}

IAP::IAPController* Purchases(UIController* controller) {
    auto* game = Game(controller);
    return game != nullptr ? game->iapController : nullptr;
}

void SetActive(Runtime::GameObject* object, bool active) {
    if (object != nullptr)
        object->SetActive(active);
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

// A payment's coins fly from `start` to the top bar; the menu's upgrades follow the new purse.
void FlyCoins(UIController* controller, const Runtime::UI::RectTransform* start, std::int64_t amount) {
    // Without a start part the coins come from the world origin; the payment is still shown.
    const glm::vec2 from = start != nullptr ? start->WorldCenter() : glm::vec2(0.0f);
    Links::ShowPayment(controller, glm::vec3(from, 0.0f), amount);
}

} // namespace

// --- Offline earnings ----------------------------------------------------------------------------

OfflineEarningsModal::OfflineEarningsModal(const OfflineEarningsModal& other)
    : Cloneable(other), multipliedCurrencyPosition(other.multipliedCurrencyPosition),
      normalCurrencyPosition(other.normalCurrencyPosition), glowImage(other.glowImage) {}

IMiniGame& OfflineEarningsModal::MiniGame() { return revolverMiniGame != nullptr ? *revolverMiniGame : standIn_; }

// Ignores an empty reward and a window already open, so the amount on screen cannot change under
// the player.
void OfflineEarningsModal::TryShow(std::int64_t reward) {
    if (reward <= 0 || isVisible)
        return;
    // Stored before the queue decision, because Show takes no amount and reads it from here when
    // the window's turn comes.
    cachedReward = reward;
    auto* game = Game(cachedUiController);
    const bool blocked = canBeBlocked && cachedUiController != nullptr && cachedUiController->IsPopupsBlocked();
    if (blocked || (game != nullptr && game->currentGameState != GameState::Menu)) {
        if (cachedUiController != nullptr)
            cachedUiController->AddWindowToQueue(this);
        return;
    }
    Show();
}

void OfflineEarningsModal::Show() {
    // Every showing starts unpaid and undrawn, and requests of an earlier one are dropped before
    // the new mini-game starts.
    multiplierDrawn = false;
    paid_ = false;
    video_.Withdraw();
    completion_.Withdraw();
    MiniGame().StartGame(cachedReward);
    if (auto* glow = glowImage.Get()) {
        // The old spin is stopped first, or each showing would add another one to the same image.
        // Linear ease and incremental loops join the turns without a slowdown or a jump back.
        StopUiTweens(*glow);
        if (auto spin = TweenUiRotation(*glow, 360.0f, 12.0f))
            spin->SetEase(Runtime::Ease::Linear).SetLoops(-1, Runtime::LoopType::Incremental);
    }
    if (rewardLabel != nullptr)
        rewardLabel->SetTextDirectly(Decimal(cachedReward));
    const auto* save = Save(cachedUiController);
    const bool noAds = save != nullptr && save->noAdsIAPBought;
    // Owners of the no-ads purchase multiply without a video, so they see the free panel and no
    // separate plain claim.
    SetActive(freePanel, noAds);
    SetActive(adPanel, !noAds);
    SetActive(claimButton, !noAds);
    // Multiply locks the buttons until the mini-game completes, so a showing that ended in between
    // must not leave them locked.
    if (buttonsPanel != nullptr)
        buttonsPanel->interactable = true;
    UIWindow::Show();
}

void OfflineEarningsModal::Hide() {
    video_.Withdraw();
    completion_.Withdraw();
    UIWindow::Hide();
    if (auto* glow = glowImage.Get())
        StopUiTweens(*glow);
}

// The first press stops the mini-game and fixes the multiplier; the video offer follows once the
// prize has been presented. Later presses only offer the video again with the same multiplier, so
// it cannot be drawn twice in one showing.
void OfflineEarningsModal::Multiply() {
    if (paid_)
        return;
    if (multiplierDrawn) {
        ShowVideoForMultiplier();
        return;
    }
    // Locked while the prize is being presented, which keeps a second press from stopping the
    // mini-game again.
    if (buttonsPanel != nullptr)
        buttonsPanel->interactable = false;
    // A mini-game may present its prize inside `StopGame`; the completion then waits until the
    // drawn multiplier is known.
    auto returned = std::make_shared<bool>(false);
    // Both flags are shared with the callback, which may run after this method has returned and
    // its locals are gone.
    auto early = std::make_shared<bool>(false);
    auto complete = completion_.Ask<>("offline_earnings", [this] {
        if (buttonsPanel != nullptr)
            buttonsPanel->interactable = true;
        multiplierDrawn = true;
        ShowVideoForMultiplier();
    });
    // If the callback runs inside StopGame, `randomMultiplier` still has its old value, so only
    // `early` is set and the completion runs below. If it runs later, `returned` is true and it
    // completes directly. For a draw of 3, both ways reach ShowVideoForMultiplier with 3 stored.
    randomMultiplier = MiniGame().StopGame([returned, early, complete] {
        if (*returned)
            complete();
        else
            *early = true;
    });
    *returned = true;
    if (*early)
        complete();
}

void OfflineEarningsModal::ShowVideoForMultiplier() {
    const auto* save = Save(cachedUiController);
    auto* wrapper = Wrapper(cachedUiController);
    // With the no-ads purchase, no wrapper or no video ready, the full multiplier is paid at once;
    // the player does not lose the prize because no video can be played.
    if ((save != nullptr && save->noAdsIAPBought) || wrapper == nullptr ||
        !QvSdkWrapper::IsVideoAvailable("offline_earnings")) {
        ClaimReward(randomMultiplier);
        return;
    }
    wrapper->ShowVideo("offline_earnings",
                       video_.Ask<Result>("offline_earnings", [this](Result result) { VideoMultiplierCallback(result); }));
}

// An unfinished video changes nothing: the window stays open, and the player can try the video
// again or take the plain reward.
void OfflineEarningsModal::VideoMultiplierCallback(Result result) {
    if (result != Result::Finished || paid_)
        return;
    const auto* save = Save(cachedUiController);
    QvSdkWrapper::TrackEvent("video_for_offline_earnings",
                             {{"level_id", std::to_string(save != nullptr ? save->currentLevelOverall : 0)},
                              {"max_level_id", std::to_string(save != nullptr ? save->maxLevelOverall - 1 : -1)},
                              {"multiplier", std::to_string(randomMultiplier)}});
    ClaimReward(randomMultiplier);
}

void OfflineEarningsModal::Claim() {
    if (paid_)
        return;
    // The multiplied offer is given up before the mini-game is stopped, so the stop does not lead
    // to a video. The number drawn by this stop is discarded and the plain reward is paid.
    completion_.Withdraw();
    (void)MiniGame().StopGame(nullptr);
    ClaimReward(1);
}

// The one place where the reward is paid, at most once per showing. A reward of 200 with
// multiplier 3 adds 600 to the purse.
void OfflineEarningsModal::ClaimReward(int multiplier) {
    if (paid_)
        return;
    // Set before anything else, so a call that comes back here during the payment returns at once.
    paid_ = true;
    video_.Withdraw();
    completion_.Withdraw();
    auto* game = Game(cachedUiController);
    if (game != nullptr && game->saveData) {
        game->saveData->currencyCount += cachedReward * multiplier;
        game->UpdateOfflineEarnings(true);
    }
    // The plain reward flies from its own label's place, and multipliers from 2 up from the
    // multiplied one.
    lastParticleStart_ = multiplier < 2 ? normalCurrencyPosition : multipliedCurrencyPosition;
    FlyCoins(cachedUiController, lastParticleStart_.Get(), cachedReward * multiplier);
    // Saved after the purse and the offline earnings have changed, so both go into the same save.
    if (game != nullptr)
        game->SaveData();
    Hide();
}

// --- Social-login offer --------------------------------------------------------------------------

std::int64_t FbLoginModal::Bribe(const PlayerConfig& config, const SaveData& save) {
    // Three times the dearest next upgrade, and at least 150. Next costs of 20, 40 and 30 give
    // 120, raised to 150; costs of 200, 500 and 300 give 1500.
    std::int64_t dearest = 0;
    for (const UpgradeType type : {UpgradeType::hp, UpgradeType::dmg, UpgradeType::earnings}) {
        // At the top level the minimum keeps `next` equal to the current level, so the test below
        // fails and the upgrade counts as 1000, as does one whose row is missing.
        const int next = std::min(save.GetUpgradeLevel(type) + 1, config.GetMaxUpgradeLevel(type));
        const Upgrade* row = config.GetUpgrade(type, next);
        dearest = std::max(dearest, row != nullptr && next > save.GetUpgradeLevel(type) ? row->cost : 1000);
    }
    return std::max<std::int64_t>(dearest * 3, 150);
}

// Only stores the settings, so they can be set ahead of time; Show without arguments,
// FbResultCallback and Hide read them later.
void FbLoginModal::SetWindowData(int variant, const std::string& placement, bool triggerNextWindowFromQueue) {
    currentVariant = variant;
    showPlacement = placement;
    triggerWindowFromQueueOnHide = triggerNextWindowFromQueue;
}

void FbLoginModal::Show(int variant, const std::string& placement, bool triggerNextWindowFromQueue) {
    SetWindowData(variant, placement, triggerNextWindowFromQueue);
    Show();
}

void FbLoginModal::Show() {
    wasLoginCanceled = false;
    // In review mode the offer does not open and no attempt is counted.
    if (QvSdkWrapper::isReviewMode)
        return;
    auto* game = Game(cachedUiController);
    auto* save = Save(cachedUiController);
    const PlayerConfig* config = game != nullptr ? game->playerConfig.get() : nullptr;
    // Variant 2 offers the vehicle; any other value offers coins.
    if (currentVariant == 2) {
        SetActive(carVariantPanel, true);
        SetActive(coinsVariantPanel, false);
        const PlayerVehicleData* vehicle = config != nullptr ? config->GetPlayerVehicle(config->fbLoginVehicle) : nullptr;
        if (vehicle != nullptr) {
            if (carNameLabel != nullptr)
                carNameLabel->SetText(vehicle->vehicleName);
            if (carImage != nullptr && cachedUiController != nullptr) {
                const auto* icon = cachedUiController->GetVehicleIcon(vehicle->iconName);
                // A missing icon clears the sprite, so the picture of an earlier vehicle does not
                // stay.
                carImage->sprite = icon != nullptr ? std::optional(*icon) : std::nullopt;
            }
        }
    } else {
        SetActive(coinsVariantPanel, true);
        SetActive(carVariantPanel, false);
        // The amount is fixed here and paid by FbResultCallback as shown, even if prices have
        // moved since. Without config or save it is the same 150 that Bribe has as its minimum.
        cachedReward = config != nullptr && save != nullptr ? Bribe(*config, *save) : 150;
        if (coinsRewardLabel != nullptr)
            coinsRewardLabel->SetTextDirectly(Decimal(cachedReward));
    }
    // Counted before the window opens, so the events sent from it carry the number of this
    // showing.
    if (save != nullptr)
        ++save->fbLoginAttempts;
    UIWindow::Show();
}

void FbLoginModal::FbLogin() {
    QvSdkWrapper::FBLogin(login_.Ask<bool>("fb_login", [this](bool success) { FbResultCallback(success); }));
}

void FbLoginModal::FbResultCallback(bool success) {
    // A failed login keeps the window open for another try; the flag makes Close report "canceled"
    // instead of "closed".
    if (!success) {
        wasLoginCanceled = true;
        return;
    }
    login_.Withdraw();
    wasLoginCanceled = false;
    auto* game = Game(cachedUiController);
    auto* save = Save(cachedUiController);
    // Past this check cachedUiController is known to be set, since the game was reached through
    // it; the code below uses it without asking again.
    if (game == nullptr || save == nullptr) {
        Hide();
        return;
    }
    const std::string attempt = std::to_string(save->fbLoginAttempts);
    QvSdkWrapper::TrackEvent("fb_login_test_popup_shown", {{"attempt", attempt}, {"result", "logged"}});
    // Must come before the branches below set `wasFbBribe`, or the first rewarded login would not
    // be reported.
    if (!save->wasFbBribe)
        QvSdkWrapper::TrackEvent("fb_login_test_result", {{"attempt", attempt}});
    const PlayerConfig* config = game->playerConfig.get();
    if (currentVariant == 2 && config != nullptr) {
        save->wasFbBribe = true;
        const std::string& id = config->fbLoginVehicle;
        // A vehicle the player already owns is not added a second time.
        if (std::find(save->unlockedVehicles.begin(), save->unlockedVehicles.end(), id) == save->unlockedVehicles.end())
            save->unlockedVehicles.push_back(id);
        // From the result screen the vehicle is announced in its own window, filled first and then
        // queued; from elsewhere it becomes the driven one at once.
        if (showPlacement == "result") {
            if (auto* hud = cachedUiController->newCarUnlockedHud) {
                if (const auto* vehicle = config->GetPlayerVehicle(id))
                    hud->SetVehicleDataToShow(*vehicle);
                cachedUiController->AddWindowToQueue(hud);
            }
        } else {
            (void)game->SetPlayerVehicle(id);
        }
        game->SaveData();
    } else if (currentVariant != 2 && !save->wasFbBribe) {
        // Coins are paid once per save: after this flag is set, another login gives none.
        save->wasFbBribe = true;
        save->currencyCount += cachedReward;
        FlyCoins(cachedUiController, currencyIconTransform.Get(), cachedReward);
        game->SaveData();
    }
    // Done after the save has changed, so the result screen's button is refreshed from the new
    // state.
    if (showPlacement == "result" && cachedUiController->resultWindow != nullptr)
        cachedUiController->resultWindow->UpdateFbButton();
    Hide();
}

void FbLoginModal::Close() {
    login_.Withdraw();
    const auto* save = Save(cachedUiController);
    // Sent only when the player dismisses the offer; a successful login ends in Hide directly and
    // has sent its own "logged" event.
    QvSdkWrapper::TrackEvent("fb_login_test_popup_shown",
                             {{"show_counter", std::to_string(save != nullptr ? save->fbLoginAttempts : 0)},
                              {"result", wasLoginCanceled ? "canceled" : "closed"}});
    Hide();
}

void FbLoginModal::Hide() {
    login_.Withdraw();
    UIWindow::Hide();
    // Opened from the settings, the offer returns there. The queue is asked afterwards, and only
    // if the caller wanted that.
    if (showPlacement == "settings" && cachedUiController != nullptr && cachedUiController->settingsWindow != nullptr)
        cachedUiController->settingsWindow->Show();
    if (triggerWindowFromQueueOnHide && cachedUiController != nullptr)
        cachedUiController->TryShowWindowFromQueue();
}

// --- No-ads offer --------------------------------------------------------------------------------

void NoAdsModal::Show(bool showInterstitial) {
    cachedShowInterstitial = showInterstitial;
    auto* purchases = Purchases(cachedUiController);
    const auto price = purchases != nullptr ? purchases->GetProductPrice("no_ads") : std::nullopt;
    // A known shop price is shown as it is; without one the caption falls back to the text key
    // "buy".
    if (iapPriceLabel != nullptr) {
        if (price)
            iapPriceLabel->SetTextDirectly(*price);
        else
            iapPriceLabel->SetText("buy");
    }
    UIWindow::Show();
}

// The window closes first. An interstitial follows only if Show asked for one, and Callback then
// moves the window queue on.
void NoAdsModal::LikeAdsButton() {
    Hide();
    if (!cachedShowInterstitial)
        return;
    if (auto* wrapper = Wrapper(cachedUiController))
        wrapper->ShowInterstitial("noAdsPopup", false, [this](Result result) { Callback(result); });
}

void NoAdsModal::BuyButton() {
    if (auto* purchases = Purchases(cachedUiController))
        purchases->BuyProductId("no_ads");
}

// The result does not matter: the queue goes on whether or not the interstitial was shown.
void NoAdsModal::Callback(Result /*result*/) {
    if (cachedUiController != nullptr)
        cachedUiController->TryShowWindowFromQueue();
}

// --- Substitute interstitial ---------------------------------------------------------------------

void FakeInterstitialModal::Initialize(UIController* uiController) {
    UIWindow::Initialize(uiController);
    // The old connection is dropped first, so initializing again leaves at most one subscription,
    // and none when there is no wrapper.
    requested_ = {};
    if (auto* wrapper = Wrapper(uiController))
        requested_ = wrapper->FakeInterstialRequested.Add([this](std::function<void()> callback) {
            Show(std::move(callback));
        });
}

void FakeInterstitialModal::Show(std::function<void()> callback) {
    // Kept until Hide, which tells the requester that the interstitial is over.
    interstitialClosed = std::move(callback);
    if (iapPriceLabel != nullptr)
        iapPriceLabel->SetText("buy");
    UIWindow::Show();
}

void FakeInterstitialModal::LikeAdsButton() { Hide(); }

// The buy button sells what its caption offers: the no-ads purchase.
void FakeInterstitialModal::BuyButton() {
    if (auto* purchases = Purchases(cachedUiController))
        purchases->BuyProductId("no_ads");
}

void FakeInterstitialModal::Hide() {
    UIWindow::Hide();
    // The member is emptied before the call, so each stored callback runs once even if it shows or
    // hides this window again. It runs after the base Hide, when the window is already closed.
    if (auto closed = std::exchange(interstitialClosed, {}))
        closed();
}

// --- Rate-us ---------------------------------------------------------------------------------------

void RateUsModal::Show() {
    // The normal version needs the remote value to be exactly "TRUE"; a missing value, another
    // spelling or review mode gives the other one.
    const bool normal =
        !QvSdkWrapper::isReviewMode && QvSdkWrapper::GetRemoteParameter("rate_us_normal", "FALSE") == "TRUE";
    SetActive(normalVersion, normal);
    SetActive(safeVersion, !normal);
    UIWindow::Show();
}

void RateUsModal::RateUsButton() {
    QvSdkWrapper::DisplayAppReviewPage();
    if (auto* save = Save(cachedUiController)) {
        // Set as soon as the rating page has been requested, whatever the player does there.
        // LaterButton leaves it unset.
        save->wasRateUs = true;
        Game(cachedUiController)->SaveData();
    }
    Hide();
}

void RateUsModal::LaterButton() { Hide(); }

// --- Pause -----------------------------------------------------------------------------------------

void PauseModal::Show() {
    UIWindow::Show();
    UpdateButtonState();
}

// The switches are redrawn from the stored state after each toggle, so they show what was really
// set.
void PauseModal::UpdateButtonState() { ShowSwitchStates(Save(cachedUiController)); }

void PauseModal::Sound() {
    ToggleSound();
    UpdateButtonState();
}

void PauseModal::Music() {
    ToggleMusic();
    UpdateButtonState();
}

void PauseModal::Vibrations() {
    ToggleVibrations(Save(cachedUiController));
    UpdateButtonState();
}

// The window does not hide itself; leaving the pause is the controller's work.
void PauseModal::Unpause() {
    if (cachedUiController != nullptr)
        cachedUiController->Unpause();
}

// --- Free rewarded video, message, advertising identifier ------------------------------------------

void FreeRewardedVideoModal::ThanksButton() {
    // The success callback is triggered before the window closes, which lets the reward go through
    // without a real video.
    if (auto* wrapper = Wrapper(cachedUiController))
        wrapper->TriggerVideoSuccessCallback();
    Hide();
}

void MessageModal::Show(const std::string& upperText, const std::string& lowerText) {
    // The keys are kept beside the labels, so they are recorded even when a label is missing.
    upperKey_ = upperText;
    lowerKey_ = lowerText;
    if (upperLabel != nullptr)
        upperLabel->SetText(upperText);
    if (lowerLabel != nullptr)
        lowerLabel->SetText(lowerText);
    Show();
}

void IdfaModal::Next() {
    // Closed before the request, so this window is no longer up when the identifier is asked for.
    Hide();
    if (auto* game = Game(cachedUiController))
        game->AskForAdvertisingIdentifier();
}

} // namespace Game::UI
