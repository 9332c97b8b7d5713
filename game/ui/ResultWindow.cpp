/*
 * Presents the outcome of a level: it pays the reward, makes the optional video offers and then
 * leads the player back to the menu or into the continued level. `Show` caches the result and sets
 * every part to its opening state; once the fade-in ends, `OnShown` chooses between the vehicle
 * unlock, the continue offer and the plain reward sequence. Those paths meet in
 * `ShowRewardSequence`, and leaving goes through `NextLevel` and `ProcessNextLevel`. Delayed work
 * is tied to the current result by the counter `result_` and by withdrawable answers, both voided
 * in `Withdraw`. The flags `stepTaken_` and `baseRewardPaid_` keep the exit and the base payment
 * to once per result.
 */
#include "game/ui/ResultWindow.h"

#include "core/Core.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "game/GameController.h"
#include "game/LevelRules.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/PointerMiniGame.h"
#include "game/ui/RevolverMiniGame.h"
#include "game/ui/UIController.h"
#include "game/ui/UiBuild.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/UiTweens.h"
#include "game/ui/UnlockCarPanel.h"
#include "game/ui/VehicleStats.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <cmath>
#include <string>

namespace Game::UI {
namespace {

using Wrappers::QvSdkWrapper;

constexpr float kFade = 0.2f;
constexpr float kButtonsFade = 0.25f;
// The skip button starts its fade this many seconds after the main offer, so with the 0.25 second
// fade it can be pressed after about 1.25 seconds.
constexpr float kSkipDelay = 1.0f;
constexpr float kNextStepDelay = 1.5f;

std::string Decimal(std::int64_t value) { return std::to_string(value); }

void SetActive(const Runtime::Ref<Runtime::GameObject>& object, bool active) {
    if (auto* live = object.Get())
        live->SetActive(active);
}
template <typename T> void SetActive(const Runtime::Ref<T>& part, bool active) {
    if (auto* live = part.Get())
        live->gameObject().SetActive(active);
}
// Looks only at the part's own active flag, so a part below an inactive parent still counts as
// active; an empty reference counts as inactive.
template <typename T> [[nodiscard]] bool IsActive(const Runtime::Ref<T>& part) {
    auto* live = part.Get();
    return live != nullptr && live->gameObject().activeSelf();
}

void SetGroup(Runtime::UI::CanvasGroup* group, float alpha, bool interactable) {
    if (group == nullptr)
        return;
    // A fade still running would overwrite the alpha set next, so it is stopped first.
    StopUiTweens(*group);
    group->alpha = alpha;
    group->interactable = interactable;
}

// A fade of a group, with what happens at its end; at once without a tween engine.
void Fade(Runtime::UI::CanvasGroup* group, float alpha, float duration, float delay, std::function<void()> done) {
    // A missing group counts as a fade that has already ended: the follow-up still runs, so the
    // flow does not stall on an absent part.
    if (group == nullptr) {
        if (done)
            done();
        return;
    }
    auto tween = TweenUiAlpha(*group, alpha, duration);
    if (!tween) {
        if (done)
            done();
        return;
    }
    if (delay > 0.0f)
        tween->SetDelay(delay);
    if (done)
        tween->OnComplete(std::move(done));
}

void SetAnchoredY(Runtime::UI::RectTransform& rect, float y) { rect.layout.anchoredPosition = {0.0f, y}; }

// A remote integer; a value that does not parse counts as 0.
int RemoteInt(const std::string& key, const std::string& fallback) {
    return LevelRules::ParseInt(QvSdkWrapper::GetRemoteParameter(key, fallback), 0);
}

// True for the three results; anything else is a programming error.
bool CheckResult(Result result) {
    if (result == Result::Finished || result == Result::Failed || result == Result::Canceled)
        return true;
    // The false result makes each video or interstitial callback leave before it changes any
    // state.
    Velmora::Exceptions::Throw(Velmora::ArgumentOutOfRangeException("result", "Specified argument was out of the range of valid values."));
    return false;
}

} // namespace

// Only the session counters, the hint flag and the world strip's callback are carried over. The
// other members take their default initialisers, so bound parts, pending answers and running
// timers are not taken from the source.
ResultWindow::ResultWindow(const ResultWindow& other)
    : Cloneable(other), noAdsPopupShownDuringSession(other.noAdsPopupShownDuringSession),
      rateUsPopupShownDuringSession(other.rateUsPopupShownDuringSession), setWorldProgress(other.setWorldProgress),
      wasHintShown(other.wasHintShown) {}

// Pending answers, timers and routines refer to `this`, so they have to be voided before the
// object goes.
ResultWindow::~ResultWindow() { Withdraw(); }

ResultWindow& ResultWindow::Create(Runtime::GameObject& canvas) {
    using Velmora::Engine::SceneObjectTemplates;
    const Runtime::GameObject* original = SceneObjectTemplates::Load("Prefabs/UI/ResultWindow");
    // Without the template the flow still works on an empty panel: `Bind` finds few parts, and the
    // code below tests each part before using it.
    if (original == nullptr) {
        Velmora::Log::Warning("The result window's template is missing; a bare result window stands in.");
        auto& bare = Build::WindowPanel(canvas, "ResultWindow", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.1f, 0.12f, 0.2f, 0.95f})
                         .AddComponent<ResultWindow>();
        bare.Bind();
        return bare;
    }
    Runtime::GameObject& built = Runtime::Instantiate(*original, &canvas.transform());
    built.SetName("ResultWindow");
    auto* window = built.GetComponent<ResultWindow>();
    // Its parts that other windows share come from their own templates.
    const auto place = [&built](const char* templatePath, const char* anchor, const char* name) {
        // Puts a shared template below a named anchor. If either is missing the part is skipped,
        // and `Bind` later gets an empty reference for it. The new part starts inactive; the
        // result flow turns it on when it is due.
        const Runtime::GameObject* part = SceneObjectTemplates::Load(templatePath);
        Runtime::Transform* at = built.transform().Find(anchor);
        if (part == nullptr || at == nullptr)
            return;
        Runtime::GameObject& made = Runtime::Instantiate(*part, at);
        made.SetName(name);
        made.SetActive(false);
    };
    place("Prefabs/UI/UnlockCarPanel", "UnlockCarAnchor", "UnlockCarPanel");
    auto panel = ChildPart<UnlockCarPanel>(built, "UnlockCarAnchor/UnlockCarPanel");
    // The statistics view has to be attached by hand because it is created on a child of the panel
    // placed just above.
    if (auto* stats = built.transform().Find("UnlockCarAnchor/UnlockCarPanel/Stats"); stats != nullptr && panel)
        panel->vehicleStats = VehicleStats::Create(stats->gameObject());
    place("Prefabs/UI/PointerMiniGame", "MiniGames", "PointerMiniGame");
    place("Prefabs/UI/RevolverMiniGame", "MiniGames", "RevolverMiniGame");
    // The world strip is the menu's, filled with the level just finished.
    if (auto* strip = WorldProgress::Place(built, "WorldProgress"))
        window->setWorldProgress = [strip](const WorldData& world, int currentLevel, int completedLevel,
                                           const Runtime::UI::Sprite* currentWorld, const Runtime::UI::Sprite* nextWorld) {
            strip->SetWorldProgress(world, currentLevel, completedLevel, currentWorld, nextWorld);
        };
    // Binding comes last because it looks parts up by path, and the panel, the mini-games and the
    // world strip exist only after the placing above.
    window->Bind();
    return *window;
}

void ResultWindow::Bind() {
    // A second pass would add every click handler again, and one tap would then run its action
    // twice.
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    using Velmora::Localization::Label;
    canvasGroup = ChildPart<Runtime::UI::CanvasGroup>(root, "");
    failPanel = ChildObject(root, "FailPanel");
    worldLabel = ChildPart<Label>(root, "WorldLabel");
    resultLabel = ChildPart<Label>(root, "ResultLabel");
    worldProgress = ChildObject(root, "WorldProgress");
    hintPanel = ChildObject(root, "HintPanel");
    progressPanel = ChildObject(root, "ProgressPanel");
    rewardPanel = ChildPart<Runtime::UI::CanvasGroup>(root, "RewardPanel");
    levelRewardLabel = ChildPart<Label>(root, "RewardPanel/Label");
    currencyRewardIcon = ChildPart<Runtime::UI::RectTransform>(root, "RewardPanel/Coin");
    unlockCarPanel = ChildPart<UnlockCarPanel>(root, "UnlockCarAnchor/UnlockCarPanel");
    pointerMiniGame = ChildPart<PointerMiniGame>(root, "MiniGames/PointerMiniGame");
    revolverMiniGame = ChildPart<RevolverMiniGame>(root, "MiniGames/RevolverMiniGame");
    skullOverlayCircle = ChildPart<Runtime::UI::Image>(root, "SkullOverlay");
    fbLoginButton = ChildObject(root, "FbLoginButton");
    buttonsPanel = ChildPart<Runtime::UI::CanvasGroup>(root, "Buttons");
    multiplierButton = ChildPart<Runtime::UI::Button>(root, "Buttons/Multiplier");
    multiplierVideoIcon = ChildObject(root, "Buttons/Multiplier/VideoIcon");
    multiplierLabel = ChildPart<Label>(root, "Buttons/Multiplier/Label");
    kevlarFrame = ChildObject(root, "Buttons/Multiplier/Kevlar");
    skipButton = ChildPart<Runtime::UI::CanvasGroup>(root, "Buttons/Skip");
    skipButtonFrame = ChildObject(root, "Buttons/Skip/Frame");
    skipButtonLabel = ChildPart<Label>(root, "Buttons/Skip/Label");
    nextButton = ChildPart<Runtime::UI::Button>(root, "Buttons/Next");
    nextButtonLabel = ChildPart<Label>(root, "Buttons/Next/Label");
    retryButton = ChildPart<Runtime::UI::Button>(root, "Buttons/Retry");

    // These plain pointers are taken once from the references just bound and are null when the
    // part is absent.
    titleLabel = resultLabel ? &resultLabel->Element() : nullptr;
    rewardLabel = levelRewardLabel ? &levelRewardLabel->Element() : nullptr;
    next = nextButton.Get();
    // The continue button and the multiplier button are the same object; `MultiplyReward` decides
    // from the current state what a press means.
    continueButton = multiplierButton.Get();

    const auto bindButton = [&root](std::string_view path, std::function<void()> click) {
        auto button = ChildPart<Runtime::UI::Button>(root, path);
        if (auto* live = button.Get()) {
            // A custom button is given its own rectangle as the one to animate; a plain button is
            // used as it is.
            if (auto* custom = dynamic_cast<CustomButton*>(live))
                custom->animationTransform = ChildPart<Runtime::UI::RectTransform>(live->gameObject(), "");
            live->onClick.Add(std::move(click));
        }
    };
    bindButton("Buttons/Multiplier", [this] { MultiplyReward(); });
    bindButton("Buttons/Skip", [this] { SkipAdd(); });
    bindButton("Buttons/Next", [this] { NextLevel(); });
    // Retry and next share one handler. The difference lies in `cachedCompleted`, which is passed
    // to the game controller when the window is left.
    bindButton("Buttons/Retry", [this] { NextLevel(); });
    bindButton("FbLoginButton", [this] { FbLogin(); });
    for (auto* game : {static_cast<Runtime::Component*>(pointerMiniGame.Get()),
                       static_cast<Runtime::Component*>(revolverMiniGame.Get())})
        if (game != nullptr) {
            if (auto* pointer = dynamic_cast<PointerMiniGame*>(game))
                pointer->Bind();
            if (auto* revolver = dynamic_cast<RevolverMiniGame*>(game))
                revolver->Bind();
        }
    if (auto* panel = unlockCarPanel.Get())
        panel->Bind();
}

// --- Set-up --------------------------------------------------------------------------------------

void ResultWindow::Show(const LevelResult& result, SaveData& saveData) {
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    const WorldData* world = game != nullptr ? game->currentWorld : nullptr;
    const WorldData* nextWorld = nullptr;
    // An index outside the configured worlds, including a negative one, leaves `nextWorld` null,
    // and the strip then gets no icon for the next world.
    if (game != nullptr && game->levelsConfig && result.nextWorld >= 0 &&
        result.nextWorld < static_cast<int>(game->levelsConfig->worlds.size()))
        nextWorld = &game->levelsConfig->worlds[static_cast<std::size_t>(result.nextWorld)];
    Show(result.reward, world, saveData, result.completed, result.levelIndex, result.worldNumber, nextWorld,
         game != nullptr ? game->playerConfig.get() : nullptr, result.canContinue, result.lastProgress,
         result.progress, result.bonus);
}

void ResultWindow::Show(std::int64_t reward, const WorldData* worldData, SaveData& saveData, bool isCompleted,
                        int currentLevel, int currentWorld, const WorldData* nextWorld, const PlayerConfig* config,
                        bool continueEnabled, int lastUnlockProgress, int unlockProgress, bool bonusLevel) {
    // Binding must come before `Withdraw`, which stops fades on bound parts, and before the part
    // updates below.
    Bind();
    // Answers still due to the result shown before are voided before its state is overwritten.
    // `Withdraw` also stops the old mini-game, so it has to run while `currentMinigame` is still
    // set.
    Withdraw();
    saveData_ = &saveData;
    stepTaken_ = false;
    baseRewardPaid_ = false;
    continueActive = false;
    // The neutral factor holds until a mini-game has been stopped for this result.
    randomMultiplier = 1;
    currentMinigame = nullptr;

    // 1. The result's values.
    cachedReward = reward;
    cachedLastUnlockProgress = lastUnlockProgress;
    cachedUnlockProgress = unlockProgress;
    carUnlocked.reset();
    watchedAd = false;
    multiplierDrawn = false;
    // A bonus level never offers a continue, whatever the caller passes.
    cachedContinueEnabled = continueEnabled && !bonusLevel;
    cachedBonusLevel = bonusLevel;
    UpdateFbButton();

    // 2. A lost regular level goes back to its checkpoint unless it is continued.
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    // A bonus level counts as completed and leaves the stored checkpoint flag alone. For a regular
    // level the flag follows the outcome, and a loss is saved right away, so closing the game on
    // this window does not lose it.
    if (!bonusLevel) {
        saveData.shouldRestoreToCheckpoint = !isCompleted;
        cachedCompleted = isCompleted;
        if (!isCompleted && game != nullptr)
            game->SaveData();
    } else {
        cachedCompleted = true;
    }
    completed = cachedCompleted;
    canContinue = !cachedCompleted && cachedContinueEnabled;
    bonus = bonusLevel;

    // 3, 4. World, fail panel, the next level vehicle.
    if (auto* label = worldLabel.Get())
        label->SetText("worldFormat", Decimal(currentWorld + 1));
    SetActive(failPanel, !Success());
    // The vehicle is copied into the window, so the panel and the tracking events work with the
    // same vehicle for as long as this result is shown.
    nextVehicle_.reset();
    if (game != nullptr)
        if (const auto* vehicle = game->GetNextLevelVehicle())
            nextVehicle_ = *vehicle;
    // The plain progress panel and the vehicle unlock bar exclude each other: this one appears
    // after a success only when no further vehicle is waiting.
    SetActive(progressPanel, Success() && !HasNextVehicle());

    // 5. The skip button's plain form.
    if (auto* label = skipButtonLabel.Get())
        label->SetText("noThanks");
    SetActive(skipButtonFrame, false);
    SetActive(kevlarFrame, false);

    // 6. The unlock bar at its old value.
    if (auto* panel = unlockCarPanel.Get()) {
        if (HasNextVehicle()) {
            // The bar appears only when it has something to fill. Going from 40 to 60 shows it;
            // staying at 60 keeps it hidden, though its values are still set.
            panel->gameObject().SetActive(Success() && lastUnlockProgress < unlockProgress);
            panel->SetInitialState(lastUnlockProgress, unlockProgress, &*nextVehicle_, cachedUiController);
        } else {
            panel->gameObject().SetActive(false);
        }
    }

    // 7. Buttons.
    ResetButtons();

    // 8, 9. Titles, the continue offer and the upgrade hint.
    const int completedLevel = currentLevel + 1;
    // `completedLevel` is both the number shown for the finished level and the zero-based index of
    // the level after it. Index 4 is shown as level 5, and index 5 is then the next one. Without
    // world data the count is 0.
    const int levelCount = worldData != nullptr ? static_cast<int>(worldData->levels.size()) : 0;
    // An index outside the world is simply no boss, so asking about the level after the last one
    // is allowed.
    const auto isBoss = [worldData](int index) {
        return worldData != nullptr && index >= 0 && index < static_cast<int>(worldData->levels.size()) &&
               worldData->levels[static_cast<std::size_t>(index)].levelType == LevelType::Boss;
    };
    if (Success()) {
        if (!bonusLevel) {
            if (auto* label = resultLabel.Get()) {
                if (isBoss(currentLevel))
                    label->SetText("bossDefeated");
                else
                    label->SetText("levelCompletedFormat", Decimal(completedLevel));
            }
            if (setWorldProgress && worldData != nullptr && cachedUiController != nullptr)
                setWorldProgress(*worldData, currentLevel, completedLevel, cachedUiController->GeWorldIcon(worldData->icon),
                                 nextWorld != nullptr ? cachedUiController->GeWorldIcon(nextWorld->icon) : nullptr);
            if (auto* label = nextButtonLabel.Get()) {
                // With ten levels, finishing index 9 gives a completed level of 10, which reaches
                // the count, so the button announces the next world instead of the next level.
                if (completedLevel >= levelCount)
                    label->SetText("toWorldFormat");
                else
                    label->SetText(isBoss(completedLevel) ? "bossFight" : "next");
            }
        } else {
            if (auto* label = resultLabel.Get())
                label->SetText("bonusLevelCompleted");
            if (auto* label = nextButtonLabel.Get())
                label->SetText("next");
        }
        // The parameter is set after the text key. World index 0 is shown as world 1, so the world
        // to come is 0 + 2 = 2.
        if (completedLevel >= levelCount)
            if (auto* label = nextButtonLabel.Get())
                label->SetParameter(0, Decimal(currentWorld + 2));
    } else {
        // The multiplier and skip buttons are relabelled here as continue and restart;
        // `DeclineContinue` puts the skip button back to its plain form.
        if (continueEnabled) {
            continueActive = true;
            LayoutMultiplierLabel("continue");
            if (auto* label = skipButtonLabel.Get())
                label->SetText("restartCheckpoint");
            SetActive(skipButtonFrame, true);
            SetActive(kevlarFrame, true);
        }
        if (auto* label = resultLabel.Get())
            label->SetText("levelFailedFormat", Decimal(completedLevel));
        bool hint = false;
        // The hint is used up only when it is really shown: if nothing is affordable, the flag
        // stays false and the next loss checks again.
        if (!wasHintShown && config != nullptr) {
            for (const UpgradeType type : {UpgradeType::dmg, UpgradeType::hp, UpgradeType::earnings}) {
                // The price that counts is that of the level above the owned one. With level 3
                // owned, the entry for level 4 is compared with the currency; a null entry is
                // passed over.
                const Upgrade* upgrade = config->GetUpgrade(type, saveData.GetUpgradeLevel(type) + 1);
                if (upgrade != nullptr && saveData.currencyCount >= upgrade->cost)
                    hint = true;
            }
            wasHintShown = hint;
        }
        SetActive(hintPanel, hint);
    }
    // Replaces the earlier estimate with what was actually offered, so the two flags agree from
    // here on.
    canContinue = continueActive;

    // 10.
    UIWindow::Show();
}

void ResultWindow::ResetButtons() {
    if (auto* panel = buttonsPanel.Get()) {
        // The group is set to transparent and locked before it is hidden, so the next fade starts
        // from zero and not from the state of the last offer.
        SetGroup(panel, 0.0f, false);
        panel->gameObject().SetActive(false);
    }
    SetActive(nextButton, false);
    SetActive(retryButton, false);
    if (auto* panel = rewardPanel.Get()) {
        // Without a reward the panel is hidden altogether. Otherwise it starts transparent and
        // reads "0", which is where `CountReward` begins.
        panel->gameObject().SetActive(cachedReward > 0);
        if (cachedReward > 0) {
            SetGroup(panel, 0.0f, false);
            if (auto* label = levelRewardLabel.Get())
                label->SetParameter(0, "0");
        }
    }
    // A full bar turns the multiplier button into the button that claims the vehicle, so its text
    // is needed before any mini-game has set it.
    if (Success() && cachedUnlockProgress >= 100)
        LayoutMultiplierLabel("get");
}

// The label sits beside the video mark, or in the middle when no-ads was bought.
void ResultWindow::LayoutMultiplierLabel(const char* key) {
    const bool noAds = NoAdsBought();
    if (auto* label = multiplierLabel.Get()) {
        label->SetText(key);
        label->rectTransform().layout.anchoredPosition = noAds ? glm::vec2(0.0f, 4.0f) : glm::vec2(66.0f, 4.0f);
    }
    SetActive(multiplierVideoIcon, !noAds);
}

// Before the first `Show` there is no save data, and no-ads then counts as not bought.
bool ResultWindow::NoAdsBought() const { return saveData_ != nullptr && saveData_->noAdsIAPBought; }

// --- Effects -------------------------------------------------------------------------------------

void ResultWindow::ShowEffect() {
    auto* group = canvasGroup.Get();
    // With nothing to fade, the flow goes straight on to the payment and the offers.
    if (group == nullptr) {
        OnShown();
        return;
    }
    // Input stays off during the fade, so no button below this group can act before `OnShown` has
    // prepared it.
    group->interactable = false;
    StopUiTweens(*group);
    group->alpha = 0.0f;
    // The callback keeps the counter's value and a reference that can turn empty. It acts only if
    // the window still exists, shows the same result and has not been hidden in the meantime.
    const std::uint64_t result = result_;
    const Runtime::Ref<ResultWindow> self(this);
    Fade(group, 1.0f, kFade, 0.0f, [self, result] {
        auto* window = self.Get();
        if (window == nullptr || window->result_ != result || !window->isVisible)
            return;
        if (auto* faded = window->canvasGroup.Get())
            faded->interactable = true;
        window->OnShown();
    });
}

void ResultWindow::HideEffect() {
    UIWindow::HideEffect();
    if (auto* group = canvasGroup.Get()) {
        // Input goes off at once, not at the end of the fade, so a late tap on the vanishing
        // window does nothing.
        group->interactable = false;
        StopUiTweens(*group);
        (void)TweenUiAlpha(*group, 0.0f, kFade);
    }
}

void ResultWindow::Hide() {
    // Pending work is voided before the base class hides the window, so nothing due to this result
    // can act on a hidden window.
    Withdraw();
    continueActive = false;
    UIWindow::Hide();
}

// Voids every answer still due to the current result and stops what runs for it.
void ResultWindow::Withdraw() {
    // Callbacks that captured the old value no longer match and return without acting. This covers
    // the fade-in, the unlock bar and the steps of the reward sequence.
    ++result_;
    video_.Withdraw();
    completion_.Withdraw();
    interstitial_.Withdraw();
    step_.Withdraw();
    if (countdown_)
        StopRoutine(countdown_);
    countdown_ = {};
    // The real-time timer belongs to the behaviour host and not to this window, so hiding the
    // window would not stop it.
    if (nextStepTimer_)
        if (auto* host = Velmora::Core::BehaviourHost())
            host->CancelInvokeAfter(nextStepTimer_);
    nextStepTimer_ = {};
    if (showSequence)
        showSequence->Kill();
    showSequence.reset();
    // A null callback halts the game without presenting a prize or reporting a result.
    if (currentMinigame != nullptr)
        (void)currentMinigame->StopGame(nullptr);
    // These groups have fades started outside `showSequence`, so killing the sequence is not
    // enough.
    for (const auto* group : {skipButton.Get(), buttonsPanel.Get(), rewardPanel.Get()})
        if (group != nullptr)
            StopUiTweens(*group);
}

void ResultWindow::OnShown() {
    if (Success()) {
        PayBaseReward();
        // Only real growth plays the bar, for example from 70 to 100. The reward sequence then
        // waits until the panel calls one of the two continuations given below.
        if (HasNextVehicle() && cachedLastUnlockProgress < cachedUnlockProgress) {
            SetMiniGameButtonsState(false);
            if (auto* panel = unlockCarPanel.Get()) {
                const std::uint64_t result = result_;
                panel->SetProgress(
                    cachedLastUnlockProgress, cachedUnlockProgress,
                    [this, result] {
                        // The bar's animation can outlast this result, so each continuation
                        // compares the counter before it touches the buttons.
                        if (result_ == result)
                            ShowUnlockCarButtons();
                    },
                    [this, result] {
                        if (result_ == result)
                            ShowRewardSequence();
                    });
                return;
            }
        }
    } else if (cachedContinueEnabled) {
        // The base reward is not paid yet here, because an accepted continue goes back into the
        // level. `DeclineContinue` or `NextLevel` pays it otherwise.
        ShowContinue();
        return;
    } else {
        PayBaseReward();
    }
    ShowRewardSequence();
}

// The base reward is paid once per result: after the fade-in, on a declined continue, or at the
// latest when the player leaves (a result left before its fade-in ended still pays it).
void ResultWindow::PayBaseReward() {
    if (baseRewardPaid_)
        return;
    // Set before the payment, so a path that comes back here during the call cannot pay twice.
    // `Show` clears it for the next result.
    baseRewardPaid_ = true;
    if (auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr)
        game->AddBaseLevelReward();
}

// This is only the display: the window's save data is not changed here. `PayBaseReward` and
// `VideoMultiplierCallback` do the crediting, so the coins can be left out without losing
// currency.
void ResultWindow::FlyCoins(std::int64_t amount) {
    if (cachedUiController == nullptr || cachedUiController->topBarHud == nullptr)
        return;
    const auto* start = currencyRewardIcon.Get();
    const glm::vec2 from = start != nullptr ? start->WorldCenter() : glm::vec2(0.0f);
    cachedUiController->topBarHud->PlayCurrencyParticlesAndUpdateCounter(glm::vec3(from, 0.0f), amount, 1.0f);
}

// --- Mini-game and buttons -----------------------------------------------------------------------

void ResultWindow::SetMiniGameButtonsState(bool enabled) {
    // The games alternate with the parity of the current level: an odd value such as 3 picks the
    // pointer, an even one the revolver. Without save data the revolver is used.
    isPointerMiniGame = saveData_ != nullptr && saveData_->currentLevel % 2 != 0;
    // The choice is made even when the game stays hidden. The two casts are needed because the
    // branches have different pointer types.
    currentMinigame = isPointerMiniGame ? static_cast<IMiniGame*>(pointerMiniGame.Get())
                                        : static_cast<IMiniGame*>(revolverMiniGame.Get());
    SetActive(pointerMiniGame, enabled && isPointerMiniGame);
    SetActive(revolverMiniGame, enabled && !isPointerMiniGame);
    // With a mini-game on screen the two buttons move to other heights; the same call with false
    // brings them back, so each state sets its layout in full.
    if (auto* button = multiplierButton.Get())
        SetAnchoredY(button->rectTransform(),
                     enabled ? minigameMultiplierButtonVerticalPos : regularMultiplierButtonVerticalPos);
    if (auto* skip = skipButton.Get())
        SetAnchoredY(skip->rectTransform(), enabled ? minigameSkipButtonVerticalPos : regularSkipButtonVerticalPos);
    if (auto* label = multiplierLabel.Get())
        label->DefaultFontSize(enabled ? 100 : 60);
    if (enabled) {
        // Each enabling call starts a fresh round, with the base reward shown as the amount to
        // multiply.
        if (currentMinigame != nullptr)
            currentMinigame->StartGame(cachedReward);
        LayoutMultiplierLabel("get");
    }
}

void ResultWindow::CountReward(std::int64_t from, std::int64_t to) {
    // The callback holds a reference rather than a pointer, so a label destroyed during the count
    // is just no longer written to.
    const Runtime::Ref<Velmora::Localization::Label> label = levelRewardLabel;
    const auto write = [label](double value) {
        if (auto* live = label.Get())
            live->SetParameter(0, Decimal(std::llround(value)));
    };
    auto* engine = Runtime::TweenEngine::TryCurrent();
    // With no engine or no label there is nothing to animate, and the final amount is written
    // directly.
    if (engine == nullptr || label.Get() == nullptr) {
        write(static_cast<double>(to));
        return;
    }
    // The running value is shared by the getter and the setter, which both outlive this call. It
    // is a double for smooth steps and is rounded to a whole number only when written.
    auto value = std::make_shared<double>(static_cast<double>(from));
    auto tween = engine->To<double>([value] { return *value; },
                                    [value, write](const double& now) {
                                        *value = now;
                                        write(now);
                                    },
                                    static_cast<double>(to), 1.0f);
    tween->SetEase(Runtime::Ease::OutCubic).SetTarget(*label.Get());
}

void ResultWindow::FadeInSkipButton() {
    auto* skip = skipButton.Get();
    if (skip == nullptr)
        return;
    const Runtime::Ref<Runtime::UI::CanvasGroup> target(skip);
    // The button becomes usable only when its fade has ended, so an invisible skip button cannot
    // be pressed by accident.
    Fade(skip, 1.0f, kButtonsFade, kSkipDelay, [target] {
        if (auto* live = target.Get())
            live->interactable = true;
    });
}

void ResultWindow::ShowRewardSequence() {
    // 1.
    if (cachedReward == 0 && cachedContinueEnabled) {
        // With neither a reward to present nor a multiplier to offer, the window moves on at once,
        // as after a declined continue that earned nothing.
        NextLevel();
        return;
    }
    // 2.
    const bool videoOffer = cachedReward > 0;
    // Doubling needs a positive reward, so the mini-game, the multiplier button and the skip
    // button all depend on this one condition.
    SetMiniGameButtonsState(videoOffer);
    SetActive(worldProgress, Success() && !cachedBonusLevel);
    SetActive(unlockCarPanel, false);
    // 3.
    if (!videoOffer) {
        // With no offer the skip and multiplier buttons go, and exactly one of next and retry
        // stays, depending on the outcome.
        if (auto* skip = skipButton.Get()) {
            SetGroup(skip, 0.0f, false);
            skip->gameObject().SetActive(false);
        }
        SetActive(multiplierButton, false);
        SetActive(nextButton, Success());
        SetActive(retryButton, !Success());
    }
    // 4.
    const std::uint64_t result = result_;
    // Each step of the sequence asks this first, because a step may come due after the window has
    // moved to another result.
    const auto live = [this, result] { return result_ == result; };
    const auto showButtons = [this, videoOffer] {
        if (auto* skip = skipButton.Get()) {
            skip->gameObject().SetActive(videoOffer);
            SetGroup(skip, 0.0f, false);
        }
        SetActive(multiplierButton, videoOffer);
        SetActive(nextButton, !videoOffer && Success());
        SetActive(retryButton, !videoOffer && !Success());
        SetActive(buttonsPanel, true);
    };
    const auto buttonsShown = [this] {
        if (auto* panel = buttonsPanel.Get())
            panel->interactable = true;
        // With no-ads bought the skip button stays transparent and locked. The active check leaves
        // it alone when next or retry is shown in its place.
        if (!NoAdsBought() && IsActive(skipButton))
            FadeInSkipButton();
    };
    auto* engine = Runtime::TweenEngine::TryCurrent();
    // Without tweens the same steps run at once in the same order, ending with the buttons visible
    // and usable.
    if (engine == nullptr) {
        if (videoOffer) {
            CountReward(0, cachedReward);
            FlyCoins(cachedReward);
        }
        showButtons();
        if (auto* panel = buttonsPanel.Get())
            panel->alpha = 1.0f;
        buttonsShown();
        return;
    }
    auto sequence = engine->CreateSequence();
    // The timing with a reward panel is 0.25 seconds of fade, 1 second of counting and 0.5 seconds
    // of pause after the coins start. The buttons are therefore switched on after 1.75 seconds and
    // can be pressed after 2.
    if (videoOffer) {
        if (auto* panel = buttonsPanel.Get())
            SetGroup(panel, 0.0f, false);
        if (auto* panel = rewardPanel.Get())
            sequence->Append(TweenUiAlpha(*panel, 1.0f, kButtonsFade));
        sequence->AppendCallback([this, live] {
            if (!live())
                return;
            if (auto* audio = Velmora::Core::Audio())
                (void)audio->Play("coin_counter2");
            CountReward(0, cachedReward);
        });
        // Matches the one-second length of the tween in `CountReward`, so the coins fly when the
        // number has reached its end.
        sequence->AppendInterval(1.0f);
        sequence->AppendCallback([this, live] {
            if (live())
                FlyCoins(cachedReward);
        });
        sequence->AppendInterval(0.5f);
    }
    // Activates the panel before its fade is due; the fade appended next would otherwise run on an
    // inactive object.
    sequence->AppendCallback([live, showButtons] {
        if (live())
            showButtons();
    });
    if (auto* panel = buttonsPanel.Get())
        sequence->Append(TweenUiAlpha(*panel, 1.0f, kButtonsFade));
    sequence->AppendCallback([live, buttonsShown] {
        if (live())
            buttonsShown();
    });
    sequence->SetTarget(gameObject());
    // Kept so that `Withdraw` can kill the sequence when the window is hidden or shown again.
    showSequence = sequence;
}

void ResultWindow::ShowNextButtons() {
    if (auto* skip = skipButton.Get())
        StopUiTweens(*skip);
    if (auto* panel = buttonsPanel.Get())
        SetGroup(panel, 0.0f, panel->interactable);
    SetActive(skipButton, false);
    SetActive(multiplierButton, false);
    SetActive(nextButton, Success());
    SetActive(retryButton, !Success());
    Fade(buttonsPanel.Get(), 1.0f, kButtonsFade, 0.5f, {});
}

// The vehicle and the continue offers: the multiplier button at once, the skip button a second later.
void ResultWindow::ShowOfferButtons() {
    if (auto* panel = buttonsPanel.Get()) {
        panel->gameObject().SetActive(true);
        panel->interactable = true;
    }
    SetActive(multiplierButton, true);
    Fade(buttonsPanel.Get(), 1.0f, kButtonsFade, 0.0f, {});
    // A pending offer and the retry button must not be visible together, since retry would leave
    // the window past the offer.
    SetActive(retryButton, false);
    if (auto* skip = skipButton.Get()) {
        skip->gameObject().SetActive(true);
        SetGroup(skip, 0.0f, false);
        FadeInSkipButton();
    }
}

void ResultWindow::ShowUnlockCarButtons() { ShowOfferButtons(); }

// --- Multiplier ----------------------------------------------------------------------------------

void ResultWindow::MultiplyReward() {
    // Once the exit has been taken or the window hidden, a late press must not ask for another
    // video.
    if (stepTaken_ || !isVisible)
        return;
    // The continue offer is tested first, because this same button also serves the vehicle and the
    // multiplier.
    if (continueActive) {
        AcceptContinue();
        return;
    }
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    auto* wrapper = game != nullptr ? game->qvSdkWrapper.get() : nullptr;
    if (cachedUnlockProgress >= 100 && HasNextVehicle()) {
        // Locked while the video is due; `VideoCarUnlockCallback` unlocks it again if the video
        // does not finish.
        if (auto* panel = buttonsPanel.Get())
            panel->interactable = false;
        if (wrapper != nullptr)
            wrapper->ShowVideo("unlockCar", video_.Ask<Result>("unlockCar", [this](Result r) { VideoCarUnlockCallback(r); }));
        return;
    }
    // The answer goes through `video_`, so leaving the window or taking another path can void it
    // while the video is still running.
    const auto askVideo = [this, wrapper] {
        if (wrapper != nullptr)
            wrapper->ShowVideo("double_reward",
                               video_.Ask<Result>("double_reward", [this](Result r) { VideoMultiplierCallback(r); }));
    };
    // The multiplier was drawn on an earlier press whose video did not finish. It is kept, so
    // pressing again repeats the video and not the draw.
    if (multiplierDrawn) {
        askVideo();
        return;
    }
    if (currentMinigame == nullptr) {
        multiplierDrawn = true;
        askVideo();
        return;
    }
    // Locked during the prize presentation, so a second press cannot stop the game again and skip
    // cannot interrupt it.
    if (auto* panel = buttonsPanel.Get())
        panel->interactable = false;
    // A mini-game may present its prize inside `StopGame`; the video waits until the drawn
    // multiplier is known.
    auto returned = std::make_shared<bool>(false);
    // Notes that the game called back before `StopGame` returned. `randomMultiplier` still holds
    // its old value at that moment, so the completion has to wait for the assignment.
    auto early = std::make_shared<bool>(false);
    // Wrapped as a withdrawable answer: if the window is left during the presentation, the video
    // is not asked for.
    auto complete = completion_.Ask<>("double_reward", [this, askVideo] {
        if (auto* panel = buttonsPanel.Get())
            panel->interactable = true;
        multiplierDrawn = true;
        askVideo();
    });
    // When the callback runs inside the call, `returned` is false and only `early` is set, and the
    // last test below completes the draw. When it runs later, `returned` is true and it completes
    // directly.
    randomMultiplier = currentMinigame->StopGame([returned, early, complete] {
        if (*returned)
            complete();
        else
            *early = true;
    });
    *returned = true;
    if (*early)
        complete();
}

void ResultWindow::VideoMultiplierCallback(Result result) {
    if (!CheckResult(result))
        return;
    // An unfinished video changes nothing: the buttons stay usable and the drawn multiplier is
    // kept for another try.
    if (result != Result::Finished || stepTaken_)
        return;
    // The answer is used up here, so a repeated one cannot credit the extra amount twice.
    video_.Withdraw();
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    SaveData* save = saveData_;
    QvSdkWrapper::TrackEvent("video_for_double_reward",
                             {{"level_id", Decimal(save != nullptr ? save->currentLevelOverall : 0)},
                              {"max_level_id", Decimal(save != nullptr ? save->maxLevelOverall - 1 : -1)},
                              {"multiplier", Decimal(randomMultiplier)}});
    if (auto* audio = Velmora::Core::Audio())
        (void)audio->Play("coin_counter2");
    CountReward(cachedReward, cachedReward * randomMultiplier);
    // The base part has already been paid, so only the difference is added. With a reward of 100
    // and a multiplier of 4, the label counts from 100 to 400 and 300 is credited.
    const std::int64_t extra = cachedReward * (randomMultiplier - 1);
    if (save != nullptr)
        save->currencyCount += extra;
    if (game != nullptr)
        game->SaveData();
    FlyCoins(extra);
    // `NextLevel` reads this to leave out the interstitial after a watched video.
    watchedAd = true;
    // Hidden and locked for the pause that follows, so no second offer can be taken before the
    // window leaves.
    if (auto* panel = buttonsPanel.Get())
        SetGroup(panel, 0.0f, false);
    // The next-level step follows in real time; leaving before it voids the timer.
    auto step = step_.Ask<>("double_reward", [this] {
        // The timer has fired, so its handle is dropped before `NextLevel` leads to `Withdraw`,
        // which would otherwise cancel it.
        nextStepTimer_ = {};
        NextLevel();
    });
    // Real time keeps the pause independent of the game's time scale. Without a host the step is
    // taken immediately.
    if (auto* host = Velmora::Core::BehaviourHost())
        nextStepTimer_ = host->InvokeAfterRealtime(step, kNextStepDelay);
    else
        step();
}

// --- Vehicle unlock ------------------------------------------------------------------------------

void ResultWindow::VideoCarUnlockCallback(Result result) {
    if (!CheckResult(result))
        return;
    // Unlocks the panel that `MultiplyReward` locked, so the player can try again or skip.
    if (result != Result::Finished) {
        if (auto* panel = buttonsPanel.Get())
            panel->interactable = true;
        return;
    }
    if (stepTaken_)
        return;
    video_.Withdraw();
    const SaveData* save = saveData_;
    QvSdkWrapper::TrackEvent("video_for_car_unlock",
                             {{"level_id", Decimal(save != nullptr ? save->currentLevelOverall : 0)},
                              {"max_level_id", Decimal(save != nullptr ? save->maxLevelOverall - 1 : -1)},
                              {"vehicle_id", nextVehicle_ ? nextVehicle_->vehicleId : std::string()},
                              {"vehicle_name", nextVehicle_ ? nextVehicle_->vehicleName : std::string()}});
    if (auto* skip = skipButton.Get())
        SetGroup(skip, 0.0f, false);
    watchedAd = true;
    // Below 100 the multiplier and skip buttons stop meaning the vehicle offer and return to their
    // reward roles in the sequence that follows.
    cachedUnlockProgress = 0;
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    // Kept until the window is left, when `ProcessNextLevel` queues the window that presents the
    // new vehicle.
    if (game != nullptr)
        if (const auto* vehicle = game->UnlockNextLevelVehicle())
            carUnlocked = *vehicle;
    // The reward was held back for the vehicle offer and is presented now, with its own multiplier
    // offer if there is one.
    ShowRewardSequence();
}

// --- Continue ------------------------------------------------------------------------------------

void ResultWindow::ShowContinue() {
    // Puts the buttons at their regular heights and hides both mini-games, since the multiplier
    // button stands for the continue here.
    SetMiniGameButtonsState(false);
    SetActive(skullOverlayCircle, true);
    if (auto* overlay = skullOverlayCircle.Get())
        overlay->SetFillAmount(1.0f);
    ShowOfferButtons();
    if (countdown_)
        StopRoutine(countdown_);
    // On an inactive object no countdown runs, and the offer then stays open until a button is
    // pressed.
    countdown_ = gameObject().activeInHierarchy() ? StartRoutine(ContinueRoutine()) : Runtime::RoutineHandle{};
}

Runtime::Routine ResultWindow::ContinueRoutine() {
    float elapsed = 0.0f;
    // The ring shows the share of time left: halfway through, the fill is 0.5. The last frame can
    // overshoot the limit and give a negative share, which is why the fill is set to exactly 0
    // after the loop.
    while (elapsed < kContinueSeconds) {
        elapsed += Runtime::Time::deltaTime();
        co_await Runtime::EndOfFrame{};
        if (auto* overlay = skullOverlayCircle.Get())
            overlay->SetFillAmount((kContinueSeconds - elapsed) / kContinueSeconds);
    }
    if (auto* overlay = skullOverlayCircle.Get())
        overlay->SetFillAmount(0.0f);
    // The handle is cleared first because `DeclineContinue` stops whatever countdown is still
    // registered, which would be this running routine.
    countdown_ = {};
    DeclineContinue();
}

void ResultWindow::AcceptContinue() {
    // The countdown stops while the video is on, so it cannot decline the offer meanwhile. If the
    // video does not finish, the offer stays open without a time limit.
    if (countdown_)
        StopRoutine(countdown_);
    countdown_ = {};
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    if (game != nullptr && game->qvSdkWrapper)
        game->qvSdkWrapper->ShowVideo("continue",
                                      video_.Ask<Result>("continue", [this](Result r) { VideoContinueCallback(r); }));
}

void ResultWindow::VideoContinueCallback(Result result) {
    if (!CheckResult(result))
        return;
    // Finishing the video counts only while the offer stands. After a decline or an exit, a late
    // answer must not restart the level.
    if (result != Result::Finished || !continueActive || stepTaken_)
        return;
    const SaveData* save = saveData_;
    QvSdkWrapper::TrackEvent("video_for_continue",
                             {{"level_id", Decimal(save != nullptr ? save->currentLevelOverall : 0)},
                              {"max_level_id", Decimal(save != nullptr ? save->maxLevelOverall - 1 : -1)}});
    DisableContinue();
    watchedAd = true;
    // Blocks every other exit before the window is hidden. The base reward is not paid on this
    // path, since the level goes on.
    stepTaken_ = true;
    Hide();
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    // `Show` set this flag for the loss. It is cleared before saving, so the stored state agrees
    // with the level that is about to continue.
    if (saveData_ != nullptr)
        saveData_->shouldRestoreToCheckpoint = false;
    if (game != nullptr) {
        game->SaveData();
        game->ContinueLevel();
    }
}

void ResultWindow::DisableContinue() {
    // Works with or without a running countdown, so `NextLevel` can call it for every kind of
    // result.
    if (countdown_)
        StopRoutine(countdown_);
    countdown_ = {};
    continueActive = false;
    canContinue = false;
    SetActive(skullOverlayCircle, false);
}

void ResultWindow::DeclineContinue() {
    // A continue video still on its way pays nothing now.
    video_.Withdraw();
    if (auto* label = skipButtonLabel.Get())
        label->SetText("noThanks");
    SetActive(skipButtonFrame, false);
    SetActive(kevlarFrame, false);
    // Declining settles the loss, so the payment held back in `OnShown` falls due now.
    PayBaseReward();
    DisableContinue();
    // Runs after the continue flags are cleared and empties the button panel, so the reward
    // sequence can fade it in again from zero.
    ResetButtons();
    ShowRewardSequence();
}

// --- Skip and the next-level step ----------------------------------------------------------------

void ResultWindow::SkipAdd() {
    if (stepTaken_ || !isVisible)
        return;
    // Skipping the vehicle does not leave the window. The full bar is cleared in the window's own
    // copy only, and the reward sequence follows with the buttons back in their normal roles.
    if (Success() && cachedUnlockProgress >= 100 && HasNextVehicle()) {
        video_.Withdraw();
        cachedUnlockProgress = 0;
        if (auto* skip = skipButton.Get())
            SetGroup(skip, 0.0f, false);
        ShowRewardSequence();
        return;
    }
    // Here the skip button means restarting from the checkpoint, which is the same path as a
    // countdown that has run out.
    if (!Success() && continueActive) {
        DeclineContinue();
        return;
    }
    // The draw's completion is voided before the game is stopped, so a prize still being presented
    // cannot ask for a video after the player has skipped.
    completion_.Withdraw();
    if (currentMinigame != nullptr)
        (void)currentMinigame->StopGame(nullptr);
    NextLevel();
}

void ResultWindow::NextLevel() {
    if (stepTaken_ || !isVisible)
        return;
    // Set before anything else, so a double tap, or a tap just before the delayed step, takes the
    // exit once.
    stepTaken_ = true;
    // Whatever was still offered is withdrawn; the base reward is never lost by leaving early.
    video_.Withdraw();
    completion_.Withdraw();
    step_.Withdraw();
    if (countdown_)
        StopRoutine(countdown_);
    countdown_ = {};
    DisableContinue();
    PayBaseReward();
    // The order of the tests matters: `CanShowRateUs` counts a level end each time it gets that
    // far, so it is asked only after a success.
    if (Success() && CanShowRateUs() && cachedUiController != nullptr && cachedUiController->rateUsModal != nullptr)
        cachedUiController->AddWindowToQueue(cachedUiController->rateUsModal);
    auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    // Players who watched a video for this result or own no-ads go on directly. For the others,
    // leaving waits for the interstitial's answer.
    if (!watchedAd && !NoAdsBought() && game != nullptr && game->qvSdkWrapper) {
        game->qvSdkWrapper->TryShowInterstitial(
            "afterGame", true, interstitial_.Ask<Result>("afterGame", [this](Result r) { InterstitialCallback(r); }));
        return;
    }
    ProcessNextLevel();
}

void ResultWindow::InterstitialCallback(Result result) {
    if (!CheckResult(result))
        return;
    // Any of the three results leads on, so a failed or cancelled interstitial does not hold the
    // player here. Withdrawing first makes a second answer void.
    interstitial_.Withdraw();
    ProcessNextLevel();
}

void ResultWindow::ProcessNextLevel() {
    // Hiding comes first and voids pending work before the controller changes the game's state.
    // The values read below are members that `Hide` leaves in place.
    Hide();
    if (cachedUiController == nullptr)
        return;
    // Queued before the return to the menu, so the new vehicle's window is already waiting when
    // the controller takes over.
    if (carUnlocked && cachedUiController->newCarUnlockedHud != nullptr) {
        auto* hud = cachedUiController->newCarUnlockedHud;
        hud->SetVehicleDataToShow(*carUnlocked);
        cachedUiController->AddWindowToQueue(hud);
    }
    if (auto* game = cachedUiController->cachedGameController)
        game->BackToMenu(cachedCompleted);
}

// --- Pop-up rules --------------------------------------------------------------------------------

namespace {

// Both pop-ups: the first eligible level always shows it; later levels need the session's count
// not used up and the interval of level ends reached. Each call counts a level end; a shown
// pop-up resets the count and counts for the session.
bool PopupRule(std::int32_t& tries, int& shownDuringSession, int maxLevelOverall, const char* startKey,
               const char* startDefault, const char* maxKey, const char* intervalKey, const char* intervalDefault) {
    // Level ends before the start level are counted as well, so the interval may already be
    // reached when the later rule first applies.
    ++tries;
    const int start = RemoteInt(startKey, startDefault);
    if (maxLevelOverall < start)
        return false;
    // With start 5, interval 8 and one pop-up per session, level 5 shows it whatever the counts
    // are. After that the session is used up; in a later session it needs at least eight counted
    // level ends.
    if (maxLevelOverall != start) {
        if (shownDuringSession >= RemoteInt(maxKey, "1"))
            return false;
        if (tries < RemoteInt(intervalKey, intervalDefault))
            return false;
    }
    // The interval starts again from zero with every pop-up. This counter lives in the save data,
    // whereas the session count is a member of the window.
    tries = 0;
    ++shownDuringSession;
    return true;
}

} // namespace

bool ResultWindow::CanShowRateUs() {
    // The comparison is exact: any remote value other than "TRUE" switches the pop-up off, and no
    // level end is counted then.
    if (QvSdkWrapper::GetRemoteParameter("rate_us_active", "TRUE") != "TRUE")
        return false;
    SaveData* save = saveData_;
    // A player who has already rated is turned away before the counter is touched.
    if (save == nullptr || save->wasRateUs)
        return false;
    return PopupRule(save->rateUsPopupLevelEndTries, rateUsPopupShownDuringSession, save->maxLevelOverall,
                     "rate_us_popup_starts_after_level", "5", "rate_us_popup_max_per_session",
                     "rate_us_popup_interval", "8");
}

bool ResultWindow::CanShowNoAdsPopup() {
    SaveData* save = saveData_;
    // Owning no-ads ends the matter before a level end is counted.
    if (save == nullptr || save->noAdsIAPBought)
        return false;
    return PopupRule(save->noAdsPopupLevelEndTries, noAdsPopupShownDuringSession, save->maxLevelOverall,
                     "no_ads_popup_starts_after_level", "4", "no_ads_popup_max_per_session", "no_ads_popup_interval",
                     "4");
}

// --- Social login --------------------------------------------------------------------------------

void ResultWindow::UpdateFbButton() {
    const SaveData* save = saveData_;
    // All conditions must hold: no review mode, not logged in yet, save data present, the bribe
    // not yet taken, and login variant 1. Without save data the button stays hidden.
    const bool shown = !QvSdkWrapper::isReviewMode && !QvSdkWrapper::IsFBLoggedIn() && save != nullptr &&
                       !save->wasFbBribe && save->fbLoginVariant == 1;
    SetActive(fbLoginButton, shown);
}

void ResultWindow::FbLogin() {
    if (cachedUiController == nullptr || cachedUiController->fbLoginModal == nullptr || saveData_ == nullptr)
        return;
    // Passes on the saved variant, together with "result" as the place from which the login was
    // opened.
    cachedUiController->fbLoginModal->Show(saveData_->fbLoginVariant, "result", false);
}

} // namespace Game::UI
