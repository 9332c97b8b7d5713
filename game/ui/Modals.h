#pragma once

#include "game/ui/IMiniGame.h"
#include "game/ui/SoundSwitches.h"
#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/objects/Ref.h"
#include "runtime/ui/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Runtime {
class GameObject;
}
namespace Runtime::UI {
class CanvasGroup;
class RectTransform;
}
namespace Velmora::Localization {
class Label;
}
namespace Game {
class PlayerConfig;
class SaveData;
}

// The game's small windows. Each comes from its template ("Prefabs/UI/PauseModal"), placed by
// `BuildModals` below the canvas with its buttons named for tests ("Canvas/PauseModal/Panel/Resume"),
// and reaches the game through its controller.
namespace Game::UI {

class UIController;

using Result = Wrappers::QvSdkWrapper::AdvertisementResult;

// Pays the coins earned while away, times a drawn multiplier when a rewarded video is watched (or
// the player has no adverts). One showing pays once: after `ClaimReward`, that showing's video
// answers and mini-game completion do nothing, and `Claim` and `Hide` cancel the completion.
class OfflineEarningsModal final : public Runtime::Cloneable<OfflineEarningsModal, UIWindow> {
public:
    // Draws the multiplier; the stand-in when none is set.
    IMiniGame* revolverMiniGame = nullptr;
    Runtime::UI::CanvasGroup* buttonsPanel = nullptr;
    Runtime::Ref<Runtime::UI::RectTransform> multipliedCurrencyPosition;
    Runtime::Ref<Runtime::UI::RectTransform> normalCurrencyPosition;
    Runtime::Ref<Runtime::UI::RectTransform> glowImage;
    Runtime::GameObject* adPanel = nullptr;
    Runtime::GameObject* freePanel = nullptr;
    Runtime::GameObject* claimButton = nullptr;
    Velmora::Localization::Label* rewardLabel = nullptr;

    std::int64_t cachedReward = 0;
    bool multiplierDrawn = false;
    int randomMultiplier = 1;

    OfflineEarningsModal() = default;
    OfflineEarningsModal(const OfflineEarningsModal& other);

    void TryShow(std::int64_t reward);
    void Show() override;
    void Hide() override;
    void Multiply();
    void Claim();
    void ShowVideoForMultiplier();
    void VideoMultiplierCallback(Result result);
    void ClaimReward(int multiplier);

    // Where the last payment's coins started (tests).
    [[nodiscard]] Runtime::UI::RectTransform* lastParticleStart() const { return lastParticleStart_.Get(); }

private:
    IMiniGame& MiniGame();
    FixedMultiplierGame standIn_;
    VideoTicket video_;
    VideoTicket completion_;
    bool paid_ = false;
    Runtime::Ref<Runtime::UI::RectTransform> lastParticleStart_;
};

// Offers coins (variant 1) or a vehicle (variant 2) for logging in with the social network. In
// review mode it declines to appear and counts nothing.
class FbLoginModal final : public Runtime::Cloneable<FbLoginModal, UIWindow> {
public:
    Runtime::GameObject* coinsVariantPanel = nullptr;
    Runtime::GameObject* carVariantPanel = nullptr;
    Velmora::Localization::Label* coinsRewardLabel = nullptr;
    Velmora::Localization::Label* carNameLabel = nullptr;
    Runtime::UI::Image* carImage = nullptr;
    Runtime::Ref<Runtime::UI::RectTransform> currencyIconTransform;

    std::string showPlacement;
    int currentVariant = 1;
    std::int64_t cachedReward = 0;
    bool triggerWindowFromQueueOnHide = false;
    bool wasLoginCanceled = false;

    void Show(int variant, const std::string& placement, bool triggerNextWindowFromQueue);
    void SetWindowData(int variant, const std::string& placement, bool triggerNextWindowFromQueue);
    void Show() override;
    void Hide() override;
    void Close();
    void FbLogin();
    void FbResultCallback(bool success);

    // The coins offered for a login: 3 x the dearest next upgrade (a missing one counts 1000),
    // at least 150.
    [[nodiscard]] static std::int64_t Bribe(const PlayerConfig& config, const SaveData& save);

private:
    VideoTicket login_;
};

// Offers the no-ads purchase; "like ads" may show an interstitial first.
class NoAdsModal final : public Runtime::Cloneable<NoAdsModal, UIWindow> {
public:
    Velmora::Localization::Label* iapPriceLabel = nullptr;
    bool cachedShowInterstitial = true;

    void Show(bool showInterstitial);
    void Show() override { Show(true); }
    void LikeAdsButton();
    void BuyButton();
    void Callback(Result result);
};

// Stands in for an interstitial advert when none is ready; its continuation runs once on close.
class FakeInterstitialModal final : public Runtime::Cloneable<FakeInterstitialModal, UIWindow> {
public:
    Velmora::Localization::Label* iapPriceLabel = nullptr;
    std::function<void()> interstitialClosed;

    FakeInterstitialModal() = default;
    FakeInterstitialModal(const FakeInterstitialModal& other) : Cloneable(other) {}

    void Initialize(UIController* uiController) override;
    void Show(std::function<void()> callback);
    using UIWindow::Show;
    void LikeAdsButton();
    void BuyButton();
    void Hide() override;

private:
    Runtime::ScopedConnection requested_;
};

// Asks for a store review.
class RateUsModal final : public Runtime::Cloneable<RateUsModal, UIWindow> {
public:
    Runtime::GameObject* safeVersion = nullptr;
    Runtime::GameObject* normalVersion = nullptr;

    void Show() override;
    void LaterButton();
    void RateUsButton();
};

// The pause screen with its sound, music and vibration switches.
class PauseModal final : public Runtime::Cloneable<PauseModal, UIWindow>, public SoundSwitches {
public:
    void Show() override;
    void UpdateButtonState();
    void Sound();
    void Music();
    void Vibrations();
    void Unpause();
};

// Grants the pending rewarded video without one, on the first failed video of the player's life.
class FreeRewardedVideoModal final : public Runtime::Cloneable<FreeRewardedVideoModal, UIWindow> {
public:
    void ThanksButton();
};

// A message of two translated lines, closed by its button.
class MessageModal final : public Runtime::Cloneable<MessageModal, UIWindow> {
public:
    Velmora::Localization::Label* upperLabel = nullptr;
    Velmora::Localization::Label* lowerLabel = nullptr;

    void Show(const std::string& upperText, const std::string& lowerText);
    using UIWindow::Show;
    // The keys last shown (tests and logs).
    [[nodiscard]] const std::string& upperKey() const { return upperKey_; }
    [[nodiscard]] const std::string& lowerKey() const { return lowerKey_; }

private:
    std::string upperKey_;
    std::string lowerKey_;
};

// Explains the advertising-identifier request before it is made.
class IdfaModal final : public Runtime::Cloneable<IdfaModal, UIWindow> {
public:
    void Next();
};

// Every modal from its template below `canvas`, its parts found and its buttons wired, set in the
// controller's slots. A run without a modal's template gets that modal empty.
void BuildModals(Runtime::GameObject& canvas, UIController& controller);
// The developer buttons (next and previous level, coins) and the frame-rate readout.
void BuildDeveloperObjects(Runtime::GameObject& canvas, UIController& controller);

} // namespace Game::UI
