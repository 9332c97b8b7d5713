/*
 * Builds the interface canvas with its windows, connects them to the game and runs the pause, the
 * touch cover and the pop-up queue. Create comes first and sets the window pointers; Initialize
 * then fills the icon lists, hands the controller to each window and subscribes to the advert
 * wrapper. The wrapper's events show or hide the fade window, or answer a failed video with a
 * modal. The pause is a hold taken from the time arbiter, and the queue moves only while
 * blockSemaphore is zero.
 */
#include "game/ui/UIController.h"

#include "core/Core.h"
#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "game/GameController.h"
#include "game/IGameplayHud.h"
#include "game/ui/GameplayHud.h"
#include "game/ui/LevelWindows.h"
#include "game/ui/ChangeCarWindow.h"
#include "game/ui/CurrencyAnimation.h"
#include "game/ui/Elements.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MissionsWindow.h"
#include "game/ui/Modals.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/SettingsWindow.h"
#include "game/ui/UiBuild.h"
#include "game/ui/WindowLinks.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/objects/World.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <algorithm>
#include <functional>
#include <set>

namespace Game::UI {
namespace {


template <typename W> W& Window(Runtime::GameObject& canvas, const std::string& name, glm::vec2 min, glm::vec2 max,
                                glm::vec4 colour) {
    return Build::WindowPanel(canvas, name, min, max, colour).AddComponent<W>();
}

using Links::TemplateWindow;

// The stops of a level and its result, each handing the player's answer to the game controller.
void BuildLevelWindows(Runtime::GameObject& root, UIController& controller) {
    // Create gives null when the template is absent. The pointer then stays null and Windows()
    // leaves it out, so code that uses shopWindow has to test it first.
    controller.shopWindow = ShopWindow::Create(root);

    controller.stealCarWindow =
        VehicleOfferWindow::Create<StealCarWindow>(root, "StealCarWindow", "steal_title", "steal_take");
    controller.bonusLevelWindow =
        VehicleOfferWindow::Create<BonusLevelWindow>(root, "BonusLevelWindow", "bonusLevel", "play");

}

// A name no list holds leaves the caller's image empty; each such name is logged once a run.
const Runtime::UI::Sprite* FindSprite(const std::vector<Runtime::UI::Sprite>& sprites, const std::string& name,
                                      const char* kind) {
    // The result points into the vector itself, so it is valid only until that list grows or is
    // replaced. Look the icon up again after Initialize instead of keeping the pointer across it.
    const auto found = std::find_if(sprites.begin(), sprites.end(),
                                    [&name](const Runtime::UI::Sprite& sprite) { return sprite.name == name; });
    if (found != sprites.end())
        return &*found;
    // The key joins kind and name, so one name absent from both the vehicle and the world list is
    // logged once for each.
    static std::set<std::string> logged;
    if (logged.insert(std::string(kind) + "/" + name).second)
        Velmora::Log::Warning("There is no " + std::string(kind) + " icon named '" + name + "'; the image stays empty.");
    return nullptr;
}

} // namespace

// Members not listed here take their defaults from the class: the window pointers and
// cachedGameController are null, isPause is false and blockSemaphore is 0. A copy therefore needs
// its own windows and its own Initialize call.
UIController::UIController(const UIController& other)
    : Cloneable(other), vehicleIcons(other.vehicleIcons), worldIcons(other.worldIcons), itemIcons(other.itemIcons),
      timeScaleArbiter(other.timeScaleArbiter) {}

UIController& UIController::Create(Runtime::World& world, bool developer) {
    world.CreateGameObject("EventSystem").AddComponent<Runtime::UI::EventSystem>();
    Runtime::GameObject& root = Runtime::UI::CreateUiObject(world, "Canvas");
    auto& canvas = root.AddComponent<Runtime::UI::Canvas>();
    canvas.scaleMode = Runtime::UI::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1080.0f, 1920.0f};
    canvas.matchWidthOrHeight = 0.5f;
    auto& scaler = root.AddComponent<GameCanvasScaler>();
    scaler.canvasScaler = &canvas;
    scaler.referenceResolution = canvas.referenceResolution;
    auto& controller = root.AddComponent<UIController>();
    controller.gameplayHud = GameplayHud::Create(root);

    auto& menu = TemplateWindow<MenuHud>(root, "MenuHud");
    menu.Bind();
    controller.menuHud = &menu;

    controller.resultWindow = &ResultWindow::Create(root);

    auto& topBar = TemplateWindow<TopBarHud>(root, "TopBar");
    topBar.Bind();
    // The currency animation is built around the coin icon's transform, so a top bar without that
    // icon gets none.
    if (auto* coinIcon = topBar.coinIcon.Get())
        topBar.currencyParticlesController = &BuildCurrencyAnimation(root.world(), coinIcon->transform());
    // Particles already bound from the template win; those of the currency animation only fill the
    // gap.
    if (!topBar.coinsParticles && topBar.currencyParticlesController != nullptr)
        topBar.coinsParticles = topBar.currencyParticlesController->targetParticles;
    controller.topBarHud = &topBar;

    auto& settings = TemplateWindow<SettingsWindow>(root, "SettingsWindow");
    settings.Bind();
    controller.settingsWindow = &settings;
    auto& garage = TemplateWindow<ChangeCarWindow>(root, "ChangeCarWindow");
    garage.Bind();
    controller.changeCarWindow = &garage;

    auto& newCar = TemplateWindow<NewCarUnlockedHud>(root, "NewCarUnlockedHud");
    newCar.canBeBlocked = true;
    newCar.Bind();
    controller.newCarUnlockedHud = &newCar;

    auto& languages = TemplateWindow<LanguageSelectionWindow>(root, "LanguageSelectionWindow");
    languages.Bind();
    controller.languageSelectionWindow = &languages;
    controller.missionsWindow = MissionsWindow::Create(root);

    BuildLevelWindows(root, controller);
    BuildModals(root, controller);

    auto& loading = Window<LoadingModal>(root, "LoadingModal", {0.0f, 0.0f}, {1.0f, 1.0f},
                                         {0.08f, 0.1f, 0.16f, 1.0f});
    Build::Label(loading.gameObject(), "Label", "LOADING...", 64.0f);
    controller.loadingModal = &loading;

    // Over everything while a full-screen advert runs: it swallows every touch.
    controller.fadeWindow = &Window<UIWindow>(root, "FadeWindow", {0.0f, 0.0f}, {1.0f, 1.0f},
                                              {0.0f, 0.0f, 0.0f, 0.6f});
    if (developer)
        BuildDeveloperObjects(root, controller);
    return controller;
}

// The HUD is held as an IGameplayHud, hence the cast; a HUD that is no UIWindow gives null and is
// dropped like an unset slot. A new window has to be added to this list, or Initialize will not
// reach it.
std::vector<UIWindow*> UIController::Windows() const {
    std::vector<UIWindow*> windows;
    for (UIWindow* window : std::initializer_list<UIWindow*>{
             dynamic_cast<UIWindow*>(gameplayHud), menuHud, fadeWindow, resultWindow, topBarHud, loadingModal,
             settingsWindow, changeCarWindow, newCarUnlockedHud, languageSelectionWindow, messageModal, shopWindow,
             noAdsModal, fakeInterstitialModal, rateUsModal, pauseModal, freeRewardedVideoModal, idfaModal,
             offlineEarningsModal, missionsWindow, stealCarWindow, bonusLevelWindow, fbLoginModal})
        if (window != nullptr)
            windows.push_back(window);
    return windows;
}

// The icons are generated shapes named after the content's icon names, one per name.
void UIController::Initialize(GameController* gameController) {
    // Set before the windows are initialised, so they can reach the game through the controller.
    // With a null game controller the windows are still initialised, but no icons are added and no
    // events connected.
    cachedGameController = gameController;
    if (gameController != nullptr) {
        // Skips empty names and names already present: two vehicles sharing one icon name give a
        // single entry, and a second Initialize adds no duplicates.
        const auto add = [](std::vector<Runtime::UI::Sprite>& icons, const std::string& name) {
            if (!name.empty() && std::none_of(icons.begin(), icons.end(),
                                              [&name](const Runtime::UI::Sprite& icon) { return icon.name == name; }))
                icons.push_back(Runtime::UI::Sprite{name});
        };
        if (gameController->playerConfig)
            for (const auto& vehicle : gameController->playerConfig->playerVehicles)
                add(vehicleIcons, vehicle.iconName);
        if (gameController->levelsConfig)
            for (const auto& world : gameController->levelsConfig->worlds)
                add(worldIcons, world.icon);
    }
    for (UIWindow* window : Windows())
        window->Initialize(this);
    // The old connections go first, so calling Initialize again does not leave each wrapper event
    // handled twice. The handlers capture this, which is why the controller itself keeps the
    // connections.
    wrapperConnections_.clear();
    if (gameController != nullptr && gameController->qvSdkWrapper) {
        auto& wrapper = *gameController->qvSdkWrapper;
        wrapperConnections_.emplace_back(wrapper.EnableAllTouches.Add([this] { SystemOnEnableAllTouches(); }));
        wrapperConnections_.emplace_back(wrapper.DisableAllTouches.Add([this] { SystemOnDisableAllTouches(); }));
        wrapperConnections_.emplace_back(
            wrapper.VideoFailed.Add([this](bool allowFreeVideo) { QvSdkWrapperOnVideoFailed(allowFreeVideo); }));
    }
}

void UIController::SystemOnDisableAllTouches() {
    if (fadeWindow != nullptr)
        fadeWindow->Show();
}

void UIController::SystemOnEnableAllTouches() {
    if (fadeWindow != nullptr)
        fadeWindow->Hide();
}

// The flag alone picks the answer: when a free video is allowed but its modal is not set, nothing
// appears, and the message is not used instead.
void UIController::QvSdkWrapperOnVideoFailed(bool allowFreeVideo) {
    if (allowFreeVideo) {
        if (freeRewardedVideoModal != nullptr)
            freeRewardedVideoModal->Show();
    } else if (messageModal != nullptr) {
        messageModal->Show("videoAdIsCurrentlyUnavailable", "NoInternetPopupText");
    }
}

TimeScaleArbiter& UIController::Arbiter() const {
    return timeScaleArbiter != nullptr ? *timeScaleArbiter : TimeScaleArbiter::Global();
}

// The pause is a hold on game time: a pause taken while a tutorial holds time resumes frozen,
// because the tutorial's hold is still there when this one goes.
void UIController::Pause() {
    // A second call while paused would overwrite lastTimeScale with the frozen scale, so it is
    // ignored.
    if (isPause)
        return;
    isPause = true;
    // Read before the freeze, so it holds the scale the game ran at. Unpause does not write it
    // back; it only releases the hold.
    lastTimeScale = Runtime::Time::timeScale();
    pauseHold_ = Arbiter().Freeze("PauseModal");
    if (pauseModal != nullptr)
        pauseModal->Show();
}

void UIController::Unpause() {
    if (!isPause)
        return;
    isPause = false;
    pauseHold_.Release();
    if (pauseModal != nullptr)
        pauseModal->Hide();
}

// Leaving the application pauses a level in play, and coming back does not resume it: the pause
// lasts until Unpause is called.
void UIController::OnApplicationPause(bool paused) {
    const auto now = static_cast<float>(Runtime::Time::realtimeSinceStartup());
    if (paused) {
        pauseTime = now;
        if (cachedGameController != nullptr && cachedGameController->currentGameState == GameState::Playing)
            Pause();
        return;
    }
    // More than a minute away counts as a new session for the pop-up counters. Left at 100 s, a
    // return at 160 s keeps them and one at 161 s clears them.
    if (now > pauseTime + 60.0f && resultWindow != nullptr) {
        resultWindow->noAdsPopupShownDuringSession = 0;
        resultWindow->rateUsPopupShownDuringSession = 0;
    }
}

void UIController::AddWindowToQueue(UIWindow* window) {
    if (window != nullptr && std::find(windowQueue_.begin(), windowQueue_.end(), window) == windowQueue_.end())
        windowQueue_.push_back(window);
}

// With A and B queued and A declining, the count stays the same after A and rises after B, so the
// call ends with B on screen. The semaphore is tested again before each window, because showing
// one may change it.
void UIController::TryShowWindowFromQueue() {
    // The head leaves the queue first. A head that declines to appear (nothing shown, nothing
    // counted) is passed over for the next one, so one call still shows at most one window.
    while (blockSemaphore == 0 && !windowQueue_.empty()) {
        UIWindow* window = windowQueue_.front();
        windowQueue_.erase(windowQueue_.begin());
        // UIWindow is a friend of this class and can reach the counter; an unchanged value after
        // Show means that the window declined.
        const int shownBefore = windowsShown_;
        window->Show();
        if (windowsShown_ != shownBefore)
            return;
    }
}

const Runtime::UI::Sprite* UIController::GetVehicleIcon(const std::string& spriteName) const {
    return FindSprite(vehicleIcons, spriteName, "vehicle");
}
const Runtime::UI::Sprite* UIController::GeWorldIcon(const std::string& spriteName) const {
    return FindSprite(worldIcons, spriteName, "world");
}
// Initialize fills only the vehicle and world lists, so an item name is found only if itemIcons
// was filled elsewhere.
const Runtime::UI::Sprite* UIController::GeItemIcon(const std::string& spriteName) const {
    return FindSprite(itemIcons, spriteName, "item");
}

} // namespace Game::UI
