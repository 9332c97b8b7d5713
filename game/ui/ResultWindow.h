#pragma once

#include "core/facade/IBehaviourHostService.h"
#include "game/records/PlayerConfig.h"
#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
}
namespace Velmora::Localization {
class Label;
}

namespace Game {
class SaveData;
class PlayerConfig;
struct LevelResult;
struct WorldData;
}

namespace Game::UI {

class IMiniGame;
class PointerMiniGame;
class RevolverMiniGame;
class UnlockCarPanel;

// The window that ends every level. After its fade-in it pays the base reward (a lost level with
// a continue left first offers the paid continue for 5 s; a grown vehicle-unlock bar is animated
// first), counts the reward up and runs a reward mini-game whose drawn multiplier the player can
// take for a rewarded video; a full unlock bar offers the vehicle for a video. It leaves through
// the next-level step: the rate-us pop-up when its rule allows, the "afterGame" interstitial
// unless a video was watched or no-ads bought, the new-vehicle screen, then the menu.
//
// Its parts come from the template "Prefabs/UI/ResultWindow" and are found by name below it, see
// `Bind`; the buttons a bot presses are "Canvas/ResultWindow/Buttons/Multiplier", ".../Skip",
// ".../Next" and ".../Retry".
//
// One result at a time: every deferred answer (a video, the interstitial, the mini-game's
// completion, the unlock bar, the 1.5 s wait) is tied to the offer it belongs to. Withdrawing the
// offer (continue declined, skipped, next-level step taken, window hidden) voids it, so a late
// answer pays nothing and runs no step, and the next-level step runs once per result.
class ResultWindow : public Runtime::Cloneable<ResultWindow, UIWindow> {
public:
    using Result = Wrappers::QvSdkWrapper::AdvertisementResult;

    static constexpr float regularMultiplierButtonVerticalPos = 500.0f;
    static constexpr float minigameMultiplierButtonVerticalPos = 326.0f;
    static constexpr float regularSkipButtonVerticalPos = 288.0f;
    static constexpr float minigameSkipButtonVerticalPos = 208.0f;
    static constexpr float kContinueSeconds = 5.0f;

    // Per session; the controller resets both when the player comes back after a minute away.
    int noAdsPopupShownDuringSession = 0;
    int rateUsPopupShownDuringSession = 0;

    // The parts (set by `Bind`).
    Runtime::Ref<Runtime::UI::CanvasGroup> canvasGroup;
    Runtime::Ref<Runtime::GameObject> progressPanel;
    Runtime::Ref<Runtime::UI::CanvasGroup> buttonsPanel;
    Runtime::Ref<Runtime::GameObject> failPanel;
    Runtime::Ref<Runtime::UI::Button> nextButton;
    Runtime::Ref<Velmora::Localization::Label> nextButtonLabel;
    Runtime::Ref<Runtime::UI::Button> retryButton;
    Runtime::Ref<Runtime::UI::CanvasGroup> skipButton;
    Runtime::Ref<Velmora::Localization::Label> skipButtonLabel;
    Runtime::Ref<Runtime::GameObject> skipButtonFrame;
    Runtime::Ref<Runtime::GameObject> kevlarFrame;
    Runtime::Ref<Runtime::UI::Button> multiplierButton;
    Runtime::Ref<Runtime::GameObject> multiplierVideoIcon;
    Runtime::Ref<Velmora::Localization::Label> multiplierLabel;
    Runtime::Ref<Velmora::Localization::Label> worldLabel;
    Runtime::Ref<Velmora::Localization::Label> resultLabel;
    Runtime::Ref<Runtime::UI::CanvasGroup> rewardPanel;
    Runtime::Ref<Velmora::Localization::Label> levelRewardLabel;
    Runtime::Ref<Runtime::UI::RectTransform> currencyRewardIcon;
    Runtime::Ref<Runtime::GameObject> worldProgress;
    Runtime::Ref<Runtime::GameObject> hintPanel;
    Runtime::Ref<Runtime::UI::Image> skullOverlayCircle;
    Runtime::Ref<UnlockCarPanel> unlockCarPanel;
    Runtime::Ref<PointerMiniGame> pointerMiniGame;
    Runtime::Ref<RevolverMiniGame> revolverMiniGame;
    Runtime::Ref<Runtime::GameObject> fbLoginButton;
    // Fills the world strip (the menu's strip answers it); empty: the strip only shows and hides.
    std::function<void(const WorldData& world, int currentLevel, int completedLevel,
                       const Runtime::UI::Sprite* currentWorldSprite, const Runtime::UI::Sprite* nextWorldSprite)>
        setWorldProgress;

    // What the first form of this window offered, kept for its callers.
    bool completed = false;
    bool canContinue = false;
    bool bonus = false;
    Runtime::UI::Text* titleLabel = nullptr;
    Runtime::UI::Text* rewardLabel = nullptr;
    Runtime::UI::Button* next = nullptr;
    Runtime::UI::Button* continueButton = nullptr;

    // State of the current result.
    std::int64_t cachedReward = 0;
    int randomMultiplier = 1;
    bool cachedCompleted = false;
    bool continueActive = false;
    bool cachedContinueEnabled = false;
    bool isPointerMiniGame = false;
    bool multiplierDrawn = false;
    int cachedLastUnlockProgress = 0;
    int cachedUnlockProgress = 0;
    std::shared_ptr<Runtime::Tween> showSequence;
    bool wasHintShown = false;
    bool watchedAd = false;
    std::optional<PlayerVehicleData> carUnlocked;
    bool cachedBonusLevel = false;
    IMiniGame* currentMinigame = nullptr;

    ResultWindow() = default;
    // Settings and parts only: a copy has no result in progress.
    ResultWindow(const ResultWindow& other);
    ~ResultWindow() override;

    // The window from its template below `canvas`, with its mini-games and unlock bar; without
    // the template, a bare window that still pays and leaves.
    static ResultWindow& Create(Runtime::GameObject& canvas);
    void Bind();

    // The level flow's call: the world data, player configuration and next vehicle come from the
    // game controller.
    void Show(const LevelResult& result, SaveData& saveData);
    void Show(std::int64_t reward, const WorldData* worldData, SaveData& saveData, bool completed, int currentLevel,
              int currentWorld, const WorldData* nextWorld, const PlayerConfig* config, bool continueEnabled,
              int lastUnlockProgress, int unlockProgress, bool bonusLevel);
    using UIWindow::Show;
    void Hide() override;
    void ShowEffect() override;
    void HideEffect() override;
    void OnShown() override;

    // Buttons.
    void MultiplyReward();
    void SkipAdd();
    void NextLevel();
    void FbLogin();
    // The first form's names for "Next" and "Continue".
    void OnNext() { NextLevel(); }
    void OnContinue() {
        if (continueActive)
            AcceptContinue();
    }

    void UpdateFbButton();
    void ShowNextButtons();
    [[nodiscard]] bool CanShowRateUs();
    [[nodiscard]] bool CanShowNoAdsPopup();

    void VideoMultiplierCallback(Result result);
    void VideoContinueCallback(Result result);
    void VideoCarUnlockCallback(Result result);
    void InterstitialCallback(Result result);

    // Steps of the flow, public for tests.
    void SetMiniGameButtonsState(bool enabled);
    void ShowRewardSequence();
    void ShowUnlockCarButtons();
    void ShowContinue();
    void AcceptContinue();
    void DeclineContinue();
    void ProcessNextLevel();

    // The next level vehicle of this result; none when every level vehicle is owned.
    [[nodiscard]] const std::optional<PlayerVehicleData>& nextVehicle() const { return nextVehicle_; }
    // The base reward of this result has been paid.
    [[nodiscard]] bool baseRewardPaid() const { return baseRewardPaid_; }

private:
    Runtime::Routine ContinueRoutine();
    void DisableContinue();
    void ResetButtons();
    void ShowOfferButtons();
    void LayoutMultiplierLabel(const char* key);
    void PayBaseReward();
    void FlyCoins(std::int64_t amount);
    void FadeInSkipButton();
    void CountReward(std::int64_t from, std::int64_t to);
    void Withdraw();
    [[nodiscard]] bool NoAdsBought() const;
    [[nodiscard]] bool Success() const { return cachedCompleted; }
    [[nodiscard]] bool HasNextVehicle() const { return nextVehicle_.has_value(); }

    SaveData* saveData_ = nullptr;
    std::optional<PlayerVehicleData> nextVehicle_;
    VideoTicket video_;
    VideoTicket completion_;
    VideoTicket interstitial_;
    VideoTicket step_;
    Runtime::RoutineHandle countdown_;
    Velmora::Engine::InvokeHandle nextStepTimer_;
    std::uint64_t result_ = 0; // counts results and withdrawals: a stale callback sees another value
    bool stepTaken_ = false;
    bool baseRewardPaid_ = false;
    bool bound_ = false;
};

} // namespace Game::UI
