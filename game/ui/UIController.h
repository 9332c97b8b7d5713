#pragma once

#include "runtime/objects/Component.h"

#include <vector>

namespace Runtime {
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
class OfflineEarningsModal;
class FbLoginModal;
class NewCarUnlockedHud;
class ShopWindow;
class StealCarWindow;
class BonusLevelWindow;
class ResultWindow;

// Owns every screen of the game and its pop-up queue. `Create` builds the interface canvas
// ("Canvas") with the screens of this first form, each named for tests.
class UIController final : public Runtime::Cloneable<UIController> {
public:
    // The canvas and its screens, with the controller on the canvas object.
    static UIController& Create(Runtime::World& world);

    IGameplayHud* gameplayHud = nullptr;
    MenuHud* menuHud = nullptr;
    TopBarHud* topBarHud = nullptr;
    LoadingModal* loadingModal = nullptr;
    NewCarUnlockedHud* newCarUnlockedHud = nullptr;
    OfflineEarningsModal* offlineEarningsModal = nullptr;
    FbLoginModal* fbLoginModal = nullptr;
    ShopWindow* shopWindow = nullptr;
    StealCarWindow* stealCarWindow = nullptr;
    BonusLevelWindow* bonusLevelWindow = nullptr;
    ResultWindow* resultWindow = nullptr;

    GameController* cachedGameController = nullptr;
    int blockSemaphore = 0;

    void Initialize(GameController* gameController);

    void AddWindowToQueue(UIWindow* window);
    void TryShowWindowFromQueue();
    void BlockPopups() { ++blockSemaphore; }
    void ReleasePopups() { --blockSemaphore; }
    [[nodiscard]] bool IsPopupsBlocked() const { return blockSemaphore > 0 || !windowQueue_.empty(); }
    [[nodiscard]] const std::vector<UIWindow*>& windowQueue() const { return windowQueue_; }

private:
    std::vector<UIWindow*> windowQueue_;
};

} // namespace Game::UI
