#include "game/ui/UIController.h"

#include "game/GameController.h"
#include "game/ui/LevelWindows.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UiBuild.h"
#include "runtime/objects/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <algorithm>

namespace Game::UI {
namespace {

constexpr glm::vec4 kShade{0.05f, 0.07f, 0.12f, 0.85f};
constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr glm::vec4 kGold{0.98f, 0.78f, 0.18f, 1.0f};
constexpr glm::vec4 kGreen{0.2f, 0.75f, 0.3f, 1.0f};

template <typename W> W& Window(Runtime::GameObject& canvas, const std::string& name, glm::vec2 min, glm::vec2 max,
                                glm::vec4 colour) {
    return Build::Panel(canvas, name, min, max, colour).AddComponent<W>();
}

constexpr glm::vec4 kRed{0.8f, 0.25f, 0.2f, 1.0f};

GameController* FlowOf(const UIController& ui) { return ui.cachedGameController; }

// The stops of a level and its result, each handing the player's answer to the game controller.
void BuildLevelWindows(Runtime::GameObject& root, UIController& controller) {
    auto& shop = Window<ShopWindow>(root, "ShopWindow", {0.1f, 0.3f}, {0.9f, 0.7f}, kShade);
    Build::Label(Build::Panel(shop.gameObject(), "Title", {0.0f, 0.6f}, {1.0f, 1.0f}, kClear), "Label", "SHOP", 64.0f,
                 kGold);
    shop.leave = &Build::CaptionButton(shop.gameObject(), "Leave", "LEAVE", {0.25f, 0.1f}, {0.75f, 0.4f}, kGreen);
    shop.leave->onClick.Add([&shop, &controller] {
        if (!shop.isVisible)
            return;
        shop.Hide();
        if (auto* game = FlowOf(controller))
            game->BackFromShop();
    });
    controller.shopWindow = &shop;

    auto& steal = Window<StealCarWindow>(root, "StealCarWindow", {0.1f, 0.3f}, {0.9f, 0.7f}, kShade);
    Build::Label(Build::Panel(steal.gameObject(), "Title", {0.0f, 0.75f}, {1.0f, 1.0f}, kClear), "Label",
                 "TAKE THIS CAR?", 56.0f, kGold);
    steal.nameLabel = &Build::Label(Build::Panel(steal.gameObject(), "Name", {0.0f, 0.5f}, {1.0f, 0.75f}, kClear),
                                    "Label", "", 44.0f);
    steal.accept = &Build::CaptionButton(steal.gameObject(), "Accept", "TAKE", {0.05f, 0.1f}, {0.48f, 0.4f}, kGreen);
    steal.decline = &Build::CaptionButton(steal.gameObject(), "Decline", "NO THANKS", {0.52f, 0.1f}, {0.95f, 0.4f}, kRed);
    for (auto [button, take] : {std::pair{steal.accept, true}, std::pair{steal.decline, false}})
        button->onClick.Add([&steal, &controller, take] {
            if (!steal.isVisible)
                return;
            steal.Hide();
            if (auto* game = FlowOf(controller))
                game->BackFromSteal(take);
        });
    controller.stealCarWindow = &steal;

    auto& bonus = Window<BonusLevelWindow>(root, "BonusLevelWindow", {0.1f, 0.3f}, {0.9f, 0.7f}, kShade);
    Build::Label(Build::Panel(bonus.gameObject(), "Title", {0.0f, 0.75f}, {1.0f, 1.0f}, kClear), "Label",
                 "BONUS LEVEL", 56.0f, kGold);
    bonus.nameLabel = &Build::Label(Build::Panel(bonus.gameObject(), "Name", {0.0f, 0.5f}, {1.0f, 0.75f}, kClear),
                                    "Label", "", 44.0f);
    bonus.accept = &Build::CaptionButton(bonus.gameObject(), "Accept", "PLAY", {0.05f, 0.1f}, {0.48f, 0.4f}, kGreen);
    bonus.decline = &Build::CaptionButton(bonus.gameObject(), "Decline", "NO THANKS", {0.52f, 0.1f}, {0.95f, 0.4f}, kRed);
    for (auto [button, play] : {std::pair{bonus.accept, true}, std::pair{bonus.decline, false}})
        button->onClick.Add([&bonus, &controller, play] {
            if (!bonus.isVisible)
                return;
            bonus.Hide();
            if (auto* game = FlowOf(controller))
                game->RespondToBonusLevel(play);
        });
    controller.bonusLevelWindow = &bonus;

    auto& result = Window<ResultWindow>(root, "ResultWindow", {0.05f, 0.25f}, {0.95f, 0.75f}, kShade);
    result.titleLabel = &Build::Label(Build::Panel(result.gameObject(), "Title", {0.0f, 0.7f}, {1.0f, 1.0f}, kClear),
                                      "Label", "", 64.0f, kGold);
    result.rewardLabel = &Build::Label(
        Build::Panel(result.gameObject(), "Reward", {0.0f, 0.45f}, {1.0f, 0.7f}, kClear), "Label", "", 72.0f, kGold);
    result.continueButton =
        &Build::CaptionButton(result.gameObject(), "Continue", "CONTINUE", {0.05f, 0.08f}, {0.48f, 0.38f}, kGold);
    result.continueButton->onClick.Add([&result] { result.OnContinue(); });
    result.next = &Build::CaptionButton(result.gameObject(), "Next", "NEXT", {0.52f, 0.08f}, {0.95f, 0.38f}, kGreen);
    result.next->onClick.Add([&result] { result.OnNext(); });
    controller.resultWindow = &result;
}

} // namespace

UIController& UIController::Create(Runtime::World& world) {
    Runtime::GameObject& root = Runtime::UI::CreateUiObject(world, "Canvas");
    auto& canvas = root.AddComponent<Runtime::UI::Canvas>();
    canvas.scaleMode = Runtime::UI::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1080.0f, 1920.0f};
    canvas.matchWidthOrHeight = 0.5f;
    auto& controller = root.AddComponent<UIController>();

    auto& menu = Window<MenuHud>(root, "MenuHud", {0.0f, 0.0f}, {1.0f, 0.3f}, kClear);
    Runtime::GameObject& level = Build::Panel(menu.gameObject(), "Level", {0.1f, 0.72f}, {0.9f, 0.95f}, kShade);
    menu.levelLabel = &Build::Label(level, "Label", "", 56.0f, kGold);
    Runtime::GameObject& worldPanel = Build::Panel(menu.gameObject(), "World", {0.1f, 0.5f}, {0.9f, 0.7f}, kShade);
    menu.worldLabel = &Build::Label(worldPanel, "Label", "", 40.0f);
    menu.tapToPlay = &Build::CaptionButton(menu.gameObject(), "TapToPlay", "TAP TO PLAY", {0.2f, 0.1f},
                                           {0.8f, 0.4f}, kGreen);
    controller.menuHud = &menu;

    auto& topBar = Window<TopBarHud>(root, "TopBar", {0.0f, 0.93f}, {1.0f, 1.0f}, kShade);
    Runtime::GameObject& coins = Build::Panel(topBar.gameObject(), "Coins", {0.55f, 0.1f}, {0.95f, 0.9f}, kGold);
    topBar.coinsLabel = &Build::Label(coins, "Label", "0", 48.0f, {0.1f, 0.08f, 0.0f, 1.0f});
    controller.topBarHud = &topBar;

    auto& newCar = Window<NewCarUnlockedHud>(root, "NewCarUnlockedHud", {0.1f, 0.4f}, {0.9f, 0.6f}, kShade);
    newCar.canBeBlocked = true;
    Build::Label(Build::Panel(newCar.gameObject(), "Title", {0.0f, 0.6f}, {1.0f, 1.0f}, kClear), "Label",
                 "NEW CAR!", 56.0f, kGold);
    newCar.nameLabel = &Build::Label(Build::Panel(newCar.gameObject(), "Name", {0.0f, 0.0f}, {1.0f, 0.6f}, kClear),
                                     "Label", "", 40.0f);
    controller.newCarUnlockedHud = &newCar;

    auto& offline = Window<OfflineEarningsModal>(root, "OfflineEarningsModal", {0.1f, 0.35f}, {0.9f, 0.65f}, kShade);
    offline.canBeBlocked = true;
    offline.blockOtherWindows = true;
    offline.triggerNextWindowFromQueueOnHide = true;
    Build::Label(Build::Panel(offline.gameObject(), "Title", {0.0f, 0.7f}, {1.0f, 1.0f}, kClear), "Label",
                 "WHILE YOU WERE AWAY", 44.0f);
    offline.amountLabel = &Build::Label(
        Build::Panel(offline.gameObject(), "Amount", {0.0f, 0.4f}, {1.0f, 0.7f}, kClear), "Label", "", 64.0f, kGold);
    offline.collect = &Build::CaptionButton(offline.gameObject(), "Collect", "COLLECT", {0.25f, 0.05f},
                                            {0.75f, 0.35f}, kGreen);
    offline.collect->onClick.Add([&offline] {
        const auto value = offline.shownValue;
        offline.Hide();
        if (offline.collected)
            offline.collected(value);
    });
    controller.offlineEarningsModal = &offline;

    auto& fbLogin = Window<FbLoginModal>(root, "FbLoginModal", {0.1f, 0.35f}, {0.9f, 0.65f}, kShade);
    fbLogin.blockOtherWindows = true;
    fbLogin.triggerNextWindowFromQueueOnHide = true;
    Build::Label(Build::Panel(fbLogin.gameObject(), "Title", {0.0f, 0.5f}, {1.0f, 1.0f}, kClear), "Label",
                 "LOG IN FOR A FREE CAR", 44.0f);
    Build::CaptionButton(fbLogin.gameObject(), "Close", "LATER", {0.25f, 0.05f}, {0.75f, 0.4f}, kShade)
        .onClick.Add([&fbLogin] { fbLogin.Hide(); });
    controller.fbLoginModal = &fbLogin;

    BuildLevelWindows(root, controller);

    auto& loading = Window<LoadingModal>(root, "LoadingModal", {0.0f, 0.0f}, {1.0f, 1.0f},
                                         {0.08f, 0.1f, 0.16f, 1.0f});
    Build::Label(loading.gameObject(), "Label", "LOADING...", 64.0f);
    controller.loadingModal = &loading;
    return controller;
}

void UIController::Initialize(GameController* gameController) {
    cachedGameController = gameController;
    for (UIWindow* window : std::initializer_list<UIWindow*>{menuHud, topBarHud, loadingModal, newCarUnlockedHud,
                                                            offlineEarningsModal, fbLoginModal, shopWindow,
                                                            stealCarWindow, bonusLevelWindow, resultWindow})
        if (window != nullptr)
            window->Initialize(this);
}

void UIController::AddWindowToQueue(UIWindow* window) {
    if (std::find(windowQueue_.begin(), windowQueue_.end(), window) == windowQueue_.end())
        windowQueue_.push_back(window);
}

void UIController::TryShowWindowFromQueue() {
    if (blockSemaphore != 0 || windowQueue_.empty())
        return;
    UIWindow* window = windowQueue_.front();
    window->Show();
    windowQueue_.erase(std::find(windowQueue_.begin(), windowQueue_.end(), window));
}

} // namespace Game::UI
