#pragma once

#include "game/TimeScaleArbiter.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Component.h"
#include "runtime/ui/Image.h"

#include <string>
#include <vector>

namespace Runtime {
class Camera;
class World;
}

namespace Game {
class GameController;
class IGameplayHud;
}

namespace Game::UI {

class UIWindow;
class LoadingModal;
class MenuHud;
class TopBarHud;
class ResultWindow;
class NewCarUnlockedHud;
class MessageModal;
class NoAdsModal;
class FakeInterstitialModal;
class RateUsModal;
class PauseModal;
class FreeRewardedVideoModal;
class IdfaModal;
class OfflineEarningsModal;
class FbLoginModal;
class ShopWindow;
class StealCarWindow;
class BonusLevelWindow;

// Owns every screen of the game and its pop-up queue, pauses and resumes the game, covers the
// screen while a full-screen advert runs and answers a failed rewarded video. `Create` builds the
// interface canvas ("Canvas") with every screen, each named for tests ("Canvas/PauseModal/Resume").
//
// Pop-up queue: a window that may be blocked, asked to appear while a blocking window is open or
// other pop-ups wait, joins the end of the queue once; a direct `Show` always shows. The queue is
// drained one window per `TryShowWindowFromQueue`, only while nothing blocks; the head leaves the
// queue before it is shown (a window whose `Show` hides it at once would otherwise be shown again
// and again), and a window that declines to appear is passed over for the next one.
class UIController final : public Runtime::Cloneable<UIController> {
public:
    // The canvas and its screens, with the controller on the canvas object. With `developer` the
    // developer buttons and the frame-rate readout are made too.
    static UIController& Create(Runtime::World& world, bool developer = false);

    Runtime::Camera* uiCamera = nullptr;
    IGameplayHud* gameplayHud = nullptr;
    MenuHud* menuHud = nullptr;
    UIWindow* fadeWindow = nullptr;
    ResultWindow* resultWindow = nullptr;
    TopBarHud* topBarHud = nullptr;
    LoadingModal* loadingModal = nullptr;
    UIWindow* settingsWindow = nullptr;
    UIWindow* changeCarWindow = nullptr;
    NewCarUnlockedHud* newCarUnlockedHud = nullptr;
    UIWindow* languageSelectionWindow = nullptr;
    MessageModal* messageModal = nullptr;
    NoAdsModal* noAdsModal = nullptr;
    FakeInterstitialModal* fakeInterstitialModal = nullptr;
    ShopWindow* shopWindow = nullptr;
    RateUsModal* rateUsModal = nullptr;
    PauseModal* pauseModal = nullptr;
    FreeRewardedVideoModal* freeRewardedVideoModal = nullptr;
    IdfaModal* idfaModal = nullptr;
    OfflineEarningsModal* offlineEarningsModal = nullptr;
    UIWindow* missionsWindow = nullptr;
    StealCarWindow* stealCarWindow = nullptr;
    BonusLevelWindow* bonusLevelWindow = nullptr;
    FbLoginModal* fbLoginModal = nullptr;

    std::vector<Runtime::UI::Sprite> vehicleIcons;
    std::vector<Runtime::UI::Sprite> worldIcons;
    std::vector<Runtime::UI::Sprite> itemIcons;

    GameController* cachedGameController = nullptr;
    // The arbiter the pause freezes; null: the game's.
    TimeScaleArbiter* timeScaleArbiter = nullptr;

    float pauseTime = 0.0f;
    float lastTimeScale = 1.0f;
    bool isPause = false;
    int blockSemaphore = 0;

    UIController() = default;
    // Settings only: a copy has no queue, no pause and no subscriptions.
    UIController(const UIController& other);

    void Initialize(GameController* gameController);

    void SystemOnDisableAllTouches();
    void SystemOnEnableAllTouches();
    void QvSdkWrapperOnVideoFailed(bool allowFreeVideo);

    void Pause();
    void Unpause();

    void AddWindowToQueue(UIWindow* window);
    void TryShowWindowFromQueue();
    void BlockPopups() { ++blockSemaphore; }
    void ReleasePopups() { --blockSemaphore; }
    [[nodiscard]] bool IsPopupsBlocked() const { return blockSemaphore > 0 || !windowQueue_.empty(); }
    [[nodiscard]] const std::vector<UIWindow*>& windowQueue() const { return windowQueue_; }

    // The first icon of that exact name, or null (the caller's image stays without a sprite).
    [[nodiscard]] const Runtime::UI::Sprite* GetVehicleIcon(const std::string& spriteName) const;
    [[nodiscard]] const Runtime::UI::Sprite* GeWorldIcon(const std::string& spriteName) const;
    [[nodiscard]] const Runtime::UI::Sprite* GeItemIcon(const std::string& spriteName) const;

    // Every window in `Initialize` order (the slots that are set).
    [[nodiscard]] std::vector<UIWindow*> Windows() const;

protected:
    void OnApplicationPause(bool paused) override;

private:
    friend class UIWindow;
    [[nodiscard]] TimeScaleArbiter& Arbiter() const;

    // Counts every window that appeared, so the queue tells a shown window from one that declined.
    int windowsShown_ = 0;

    std::vector<UIWindow*> windowQueue_;
    TimeScaleArbiter::Hold pauseHold_;
    std::vector<Runtime::ScopedConnection> wrapperConnections_;
};

} // namespace Game::UI
