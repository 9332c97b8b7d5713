/*
 * Drives the main menu, the coin counter and the popup for an unlocked vehicle, working from the
 * save data and player config that the game controller holds. Bind looks up child objects by path,
 * and a missing child leaves a null that later code checks for. MenuHud::Show fills in the labels,
 * level strip and offers. A tap on an upgrade then runs from UpgradeButton::Buy to
 * MenuHud::Upgrade, and on to ProcessUpgrade, either directly for coins or through a video
 * callback. ProcessUpgrade saves and refreshes the buttons. Repeating tweens never end by
 * themselves, so their owners keep the handles and kill them.
 */
#include "game/ui/MenuWindows.h"

#include "core/Core.h"
#include "core/text/Format.h"
#include "game/GameController.h"
#include "game/LevelRules.h"
#include "game/actors/PlayerController.h"
#include "game/missions/MissionsController.h"
#include "game/records/DefinedStrings.h"
#include "game/records/LevelsConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CurrencyAnimation.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "game/ui/UiGeometry.h"
#include "game/ui/UiTweens.h"
#include "game/ui/VehicleStats.h"
#include "game/ui/WindowLinks.h"
#include "game/utils/TimeUtils.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/random/Random.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <array>
#include <climits>
#include <cmath>

namespace Game::UI {
namespace {

using Runtime::UI::Image;
using Runtime::UI::RectTransform;
using Wrappers::QvSdkWrapper;

// A missing or uninitialised audio service just skips the sound, so callers need no check of their
// own.
void PlayInterfaceSound(const char* key) {
    if (auto* audio = Velmora::Core::Audio(); audio != nullptr && audio->IsInitialized())
        audio->Play(key);
}

// Accepts an empty handle and always leaves an empty one, so it can be called before starting a
// new tween as well as during cleanup.
void Kill(std::shared_ptr<Runtime::Tween>& tween) {
    if (tween)
        tween->Kill();
    tween.reset();
}

template <typename T> T* Part(const Runtime::GameObject& root, std::string_view path) {
    return ChildPart<T>(root, path).Get();
}
using Links::ObjectAt;
using Links::SetActive;

// A null sprite clears the image, so an icon that cannot be found does not leave the previous one
// on screen.
void SetSprite(Image* image, const Runtime::UI::Sprite* sprite) {
    if (image == nullptr)
        return;
    if (sprite != nullptr)
        image->sprite = *sprite;
    else
        image->sprite.reset();
}

Runtime::UI::Sprite NamedSprite(const char* name) {
    Runtime::UI::Sprite sprite;
    sprite.name = name;
    return sprite;
}

// The next row of an upgrade table; none past its end (or for a saved level that cannot grow).
const Upgrade* NextRow(const PlayerConfig& config, UpgradeType type, std::int32_t level) {
    return level < INT_MAX ? config.GetUpgrade(type, level + 1) : nullptr;
}

// A missing row, meaning the upgrade is at its last level, counts as not affordable. A balance
// equal to the cost is enough: 50 coins buy a row that costs 50.
bool Affordable(const Upgrade* row, const SaveData& save) { return row != nullptr && save.currencyCount >= row->cost; }

// These strings go out as upgrade_name in the tracking events, so changing one changes what is
// reported. The empty string after the switch covers a value outside the three cases.
const char* UpgradeName(UpgradeType type) {
    switch (type) {
    case UpgradeType::hp:
        return "hp";
    case UpgradeType::dmg:
        return "dmg";
    case UpgradeType::earnings:
        return "earnings";
    }
    return "";
}

std::string Decimal(std::int64_t value) { return Velmora::Format("{0}", value); }

// Scale pulses that run until stopped: to `scale` and back, `seconds` each way.
std::shared_ptr<Runtime::Tween> Pulse(RectTransform& rect, float scale, float seconds, Runtime::Ease ease,
                                      bool unscaled = false) {
    // The yoyo swings between the scale at its start and the target, so it has to start from 1. A
    // pulse killed halfway would otherwise leave its in-between scale as the new resting size.
    rect.scale = glm::vec2(1.0f);
    auto tween = TweenUiScale(rect, glm::vec2(scale), seconds);
    // With no tween there is nothing to run, and the null goes back to the caller, whose Kill
    // accepts it.
    if (!tween)
        return nullptr;
    // A loop count of -1 repeats without end, so the caller must keep the returned handle and kill
    // it. An unscaled pulse does not follow the game's time scale.
    tween->SetEase(ease).SetLoops(-1, Runtime::LoopType::Yoyo).SetUnscaled(unscaled);
    return tween;
}

} // namespace

// --- Upgrade button ------------------------------------------------------------------------------

void UpgradeButton::Bind() {
    if (bound_)
        return;
    // Set before the listener is added below, so later calls return early. A second pass would add
    // another onClick listener, and one tap would then call Buy twice.
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    upgradeCostLabel = Part<Runtime::UI::Text>(root, "Pay/Cost");
    levelLabel = Part<Velmora::Localization::Label>(root, "Level");
    customButton = Part<CustomButton>(root, "");
    bumpAnimation = Part<BumpAnimation>(root, "");
    payPanel = ObjectAt(root, "Pay");
    freePanel = ObjectAt(root, "Free");
    freeLabelRectTransform = Part<RectTransform>(root, "Free/Label");
    adIcon = ObjectAt(root, "Free/AdIcon");
    buttonGraphics.clear();
    for (const char* path : {"", "Icon", "Pay/Coin"})
        if (auto* image = Part<Image>(root, path))
            buttonGraphics.push_back(image);
    if (customButton != nullptr) {
        customButton->animationTransform = ChildPart<RectTransform>(root, "");
        customButton->onClick.Add([this] { Buy(); });
    }
}

// The callback receives the upgrade type and whether the button was showing the free offer. Until
// it is set, Buy does nothing.
void UpgradeButton::Initialize(std::function<void(UpgradeType, bool)> onClick) {
    Bind();
    click = std::move(onClick);
}

// Redraws the button from the save and returns whether it can be pressed.
// MenuHud::UpdateUpgradeButtons uses that result to count the buttons that bump and give them
// turns.
bool UpgradeButton::UpdateButton(const SaveData& saveData, const PlayerConfig& config) {
    Bind();
    const std::int32_t level = saveData.GetUpgradeLevel(upgradeType);
    const Game::Upgrade* next = NextRow(config, upgradeType, level);
    // Past the last row there is nothing to sell, so the button is hidden. Returning false keeps
    // it out of the bump turns.
    if (next == nullptr) {
        gameObject().SetActive(false);
        return false;
    }
    gameObject().SetActive(true);
    const bool free = saveData.IsFreeUpgrade(upgradeType);
    // Saved levels count from 0 and the label from 1, so level 0 reads as 1. The sum is done in 64
    // bits because a saved INT_MAX plus one would overflow 32 bits.
    if (levelLabel != nullptr)
        levelLabel->SetParameter(0, Decimal(static_cast<std::int64_t>(level) + 1));
    if (!free && upgradeCostLabel != nullptr)
        upgradeCostLabel->text = std::to_string(next->cost);
    // A free upgrade can be pressed whatever the balance. Otherwise the coins must cover the next
    // row, and the graphics turn grey when they do not.
    const bool interactable = free || saveData.currencyCount >= next->cost;
    for (Image* graphic : buttonGraphics)
        graphic->greyscale = !interactable;
    if (customButton != nullptr)
        customButton->interactable = interactable;
    // Drops the old bump timing, since MenuHud::UpdateUpgradeButtons hands out new turns once all
    // the buttons are refreshed.
    if (bumpAnimation != nullptr)
        bumpAnimation->ClearSequences();
    SetActive(payPanel, !free);
    SetActive(freePanel, free);
    // Kept for Buy, so a tap asks for the kind of purchase the button is displaying.
    forFree = free;
    if (free) {
        // With the ad icon hidden, the label sits at x 0. With the icon shown, it moves to x 45.5
        // to leave room for it.
        if (freeLabelRectTransform != nullptr)
            freeLabelRectTransform->layout.anchoredPosition =
                saveData.noAdsIAPBought ? glm::vec2(0.0f, 4.0f) : glm::vec2(45.5f, 4.0f);
        SetActive(adIcon, !saveData.noAdsIAPBought);
    }
    return interactable;
}

void UpgradeButton::Buy() {
    if (click)
        click(upgradeType, forFree);
}

// --- World strip ---------------------------------------------------------------------------------

WorldProgressElement::WorldProgressElement()
    : markerSprites{NamedSprite("worldMarker"), NamedSprite("worldMarkerPassed")},
      markerColours{{0.35f, 0.38f, 0.45f, 1.0f}, {0.25f, 0.75f, 0.35f, 1.0f}},
      bigMarkerSprites{NamedSprite("worldMarkerBoss"), NamedSprite("worldMarkerShop")},
      bigMarkerColours{{0.9f, 0.25f, 0.2f, 1.0f}, {0.98f, 0.78f, 0.18f, 1.0f}} {}

// Copies only the sprites and colours. The child pointers and the blink tween belong to the
// original's objects, so a clone finds its own parts in Bind and its destructor does not stop the
// original's blink.
WorldProgressElement::WorldProgressElement(const WorldProgressElement& other)
    : Cloneable(other), markerSprites(other.markerSprites), markerColours(other.markerColours),
      bigMarkerSprites(other.bigMarkerSprites), bigMarkerColours(other.bigMarkerColours) {}

// The blink loops without end and works on the big marker's rect, so it must not outlive the
// element.
WorldProgressElement::~WorldProgressElement() { Kill(blink_); }

void WorldProgressElement::Bind() {
    if (bound_)
        return;
    bound_ = true;
    markerImage = Part<Image>(gameObject(), "");
    bigMarker = Part<Image>(gameObject(), "BigMarker");
    cross = ObjectAt(gameObject(), "BigMarker/Cross");
}

// Killing the tween leaves the marker at whatever size it had reached, hence the reset to 1.
void WorldProgressElement::StopBlink() {
    Kill(blink_);
    if (bigMarker != nullptr)
        Runtime::UI::RectOf(bigMarker->gameObject()).scale = glm::vec2(1.0f);
}

void WorldProgressElement::OnDisable() { StopBlink(); }

void WorldProgressElement::SetData(bool passed, LevelType levelType, bool blinkMarker) {
    Bind();
    // Index 0 is the look of a level still ahead and index 1 that of a passed one, in both the
    // sprite and the colour lists. Each list is checked for size before it is read.
    const std::size_t state = passed ? 1 : 0;
    if (markerImage != nullptr && state < markerSprites.size()) {
        markerImage->sprite = markerSprites[state];
        if (state < markerColours.size())
            markerImage->colour = markerColours[state];
    }
    // An element is reused when the strip shows other data, so a blink from the last call must end
    // before the new level type decides whether to start one.
    StopBlink();
    const bool big = levelType == LevelType::Boss || levelType == LevelType::Shop;
    if (bigMarker != nullptr) {
        bigMarker->gameObject().SetActive(big);
        // Anything other than a boss gives 1, but the value is used only when big is true, so here
        // 1 means a shop.
        const std::size_t kind = levelType == LevelType::Boss ? 0 : 1;
        if (big && kind < bigMarkerSprites.size()) {
            bigMarker->sprite = bigMarkerSprites[kind];
            if (kind < bigMarkerColours.size())
                bigMarker->colour = bigMarkerColours[kind];
        }
        // Blinking starts only on an element active in the hierarchy, since OnDisable is what
        // stops it. SetWorldProgress therefore activates the element before calling SetData.
        if (big && blinkMarker && gameObject().activeInHierarchy())
            blink_ = Pulse(Runtime::UI::RectOf(bigMarker->gameObject()), kBlinkScale, 1.0f, Runtime::Ease::InOutCubic);
    }
    SetActive(cross, passed && levelType == LevelType::Boss);
}

// Puts the strip template in place of the object at the path, then looks the strip up there. The
// replacement's own result is ignored because the lookup decides: the caller gets null if no
// WorldProgress is found.
WorldProgress* WorldProgress::Place(Runtime::GameObject& window, std::string_view path) {
    (void)Links::ReplaceWithTemplate(window, path, kTemplate);
    auto* strip = Part<WorldProgress>(window, path);
    if (strip != nullptr)
        strip->Bind();
    return strip;
}

void WorldProgress::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    layoutGroup = Part<Runtime::UI::HorizontalLayoutGroup>(root, "Levels");
    // SetWorldProgress adjusts the spacing through this group, so one is added when the Levels
    // object has none.
    if (layoutGroup == nullptr)
        if (auto* levels = ObjectAt(root, "Levels")) {
            layoutGroup = &levels->AddComponent<Runtime::UI::HorizontalLayoutGroup>();
            layoutGroup->childAlignment = Runtime::UI::TextAnchor::MiddleCenter;
        }
    worldProgressElements.clear();
    // Child order is level order: element i shows level i of the world. Children without the
    // component are skipped, so a separate Current marker among them does not shift the numbering.
    if (Runtime::Transform* levels = root.transform().Find("Levels"))
        for (Runtime::Transform* child : levels->children())
            if (auto* element = child->gameObject().GetComponent<WorldProgressElement>()) {
                element->Bind();
                worldProgressElements.push_back(element);
            }
    currentLevelTransform = Part<RectTransform>(root, "Levels/Current");
    // SetWorldProgress moves the marker into one of the elements, so when it is not directly under
    // Levels it is searched for inside them.
    if (currentLevelTransform == nullptr)
        for (auto* element : worldProgressElements)
            if (auto* marker = Part<RectTransform>(element->gameObject(), "Current")) {
                currentLevelTransform = marker;
                break;
            }
    // The order matters: SetWorldProgress puts the current world's icon in entry 0 and the next
    // world's in entry 1.
    worldImages.clear();
    for (const char* path : {"CurrentWorld", "NextWorld"})
        if (auto* image = Part<Image>(root, path))
            worldImages.push_back(image);
}

void WorldProgress::SetWorldProgress(const WorldData& worldData, int currentLevel, int completedLevel,
                                     const Runtime::UI::Sprite* currentWorldSprite,
                                     const Runtime::UI::Sprite* nextWorldSprite) {
    Bind();
    const int count = static_cast<int>(worldData.levels.size());
    // Long worlds get tighter spacing: 10 levels are set 15 apart, 11 levels only 4.
    if (layoutGroup != nullptr)
        layoutGroup->spacing = count > 10 ? 4.0f : 15.0f;
    // Levels outside the world count as no boss, so the lookup of currentLevel + 1 below may run
    // past the last level.
    const auto isBoss = [&](int level) {
        return level >= 0 && level < count &&
               worldData.levels[static_cast<std::size_t>(level)].levelType == LevelType::Boss;
    };
    // At most one marker blinks: the boss being faced, or the boss just ahead once the current
    // level is done. With currentLevel 3 and completedLevel 3, a boss at index 3 blinks. With
    // completedLevel 4, a boss at index 4 does. Levels are counted from 0.
    int blinking = -1;
    if (currentLevel >= completedLevel && isBoss(currentLevel))
        blinking = currentLevel;
    else if (currentLevel < completedLevel && isBoss(currentLevel + 1))
        blinking = currentLevel + 1;
    for (int i = 0; i < static_cast<int>(worldProgressElements.size()); ++i) {
        WorldProgressElement* element = worldProgressElements[static_cast<std::size_t>(i)];
        // Elements beyond the world's level count are hidden, and levels beyond the number of
        // elements are not drawn.
        element->gameObject().SetActive(i < count);
        if (i < count)
            element->SetData(i < completedLevel, worldData.levels[static_cast<std::size_t>(i)].levelType, i == blinking);
    }
    // The bound is the number of elements, not levels, because the marker needs an element to sit
    // in. For an index outside it, the marker stays where it was.
    if (currentLevelTransform != nullptr && currentLevel >= 0 &&
        currentLevel < static_cast<int>(worldProgressElements.size())) {
        auto& slot = worldProgressElements[static_cast<std::size_t>(currentLevel)]->transform();
        currentLevelTransform->transform().SetParent(&slot, false);
        // Both anchors at the middle and a zero offset centre the marker in its new slot, whatever
        // its position in the previous one.
        currentLevelTransform->layout.anchorMin = currentLevelTransform->layout.anchorMax = glm::vec2(0.5f);
        currentLevelTransform->layout.anchoredPosition = glm::vec2(0.0f);
    }
    if (!worldImages.empty())
        SetSprite(worldImages[0], currentWorldSprite);
    if (worldImages.size() > 1)
        SetSprite(worldImages[1], nextWorldSprite);
}

// --- Menu ----------------------------------------------------------------------------------------

MenuHud::~MenuHud() {
    // These pulses loop without end on parts of this menu, so they are stopped along with it.
    for (auto* tween : {&tapToPlayPulse_, &bossPulse_, &handPulse_})
        Kill(*tween);
}

void MenuHud::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    levelLabel = Part<Runtime::UI::Text>(root, "Level/Label");
    worldLabel = Part<Runtime::UI::Text>(root, "Level/World");
    tapToPlay = Part<Runtime::UI::Button>(root, "TapToPlay");
    tapToPlayTransform = Part<RectTransform>(root, "TapToPlay/Label");
    disableInFirstLaunch = ObjectAt(root, "Buttons");
    upgradeButtons.clear();
    // The order is relied on later: UpdateUpgradeButtons points the hint at index 0 for damage and
    // index 1 for health.
    for (const char* path : {"Buttons/Upgrades/Damage", "Buttons/Upgrades/Health", "Buttons/Upgrades/Earnings"})
        if (auto* button = Part<UpgradeButton>(root, path)) {
            button->Bind();
            upgradeButtons.push_back(button);
        }
    upgradeTutorialPanel = Part<RectTransform>(root, "Buttons/Upgrades/Hint");
    upgradeTutorialHandTransform = Part<RectTransform>(root, "Buttons/Upgrades/Hint/Hand");
    newVehiclePanel = ObjectAt(root, "Buttons/NewVehicle");
    newVehicleIcon = Part<Image>(root, "Buttons/NewVehicle/Icon");
    newVehicleTimerLabel = Part<Runtime::UI::Text>(root, "Buttons/NewVehicle/Timer");
    worldProgress = WorldProgress::Place(gameObject(), "WorldProgress");
    bossFightLabel = Part<RectTransform>(root, "BossFight");
    noAdsButton = ObjectAt(root, "Buttons/NoAds");
    noAdsBump = Part<BumpAnimation>(root, "Buttons/NoAds");
    missionNotification = ObjectAt(root, "Buttons/Missions/Badge");
    embeddedSquareAdPlayer = Part<EmbeddedSquareAdPlayer>(root, "EmbeddedSquare");

    // Pairs each button path with its handler, so the loop below wires them all alike. TapToPlay
    // is not in the table because this class only raises its click, in StartGame, and leaves the
    // answer to whoever listens.
    const std::array<std::pair<const char*, void (MenuHud::*)()>, 4> actions{{
        {"Buttons/ChangeCar", &MenuHud::ChangeCar},
        {"Buttons/Settings", &MenuHud::OpenSettings},
        {"Buttons/NoAds", &MenuHud::BuyNoAds},
        {"Buttons/Missions", &MenuHud::ShowMissions},
    }};
    for (const auto& [path, action] : actions)
        if (auto* button = Part<Runtime::UI::Button>(root, path)) {
            if (auto* custom = dynamic_cast<CustomButton*>(button))
                custom->animationTransform = ChildPart<RectTransform>(button->gameObject(), "");
            button->onClick.Add([this, method = action] { (this->*method)(); });
        }
}

// Null when there is no UI controller or it has no game controller. A non-null result proves that
// cachedUiController is set, which is why some callers use it afterwards without another check.
GameController* MenuHud::Flow() const {
    return cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
}

// Connects each button to Upgrade. The hint starts hidden and is shown only by
// UpdateUpgradeButtons.
void MenuHud::Initialize(UIController* uiController) {
    UIWindow::Initialize(uiController);
    Bind();
    for (UpgradeButton* button : upgradeButtons)
        button->Initialize([this](UpgradeType type, bool forFree) { Upgrade(type, forFree); });
    if (upgradeTutorialPanel != nullptr)
        upgradeTutorialPanel->gameObject().SetActive(false);
}

// Fills in everything that depends on the world and the save, then calls the plain Show for the
// parts that it can refresh by itself. Pulses from an earlier call are killed first, so none is
// left running without a handle.
void MenuHud::Show(const WorldData& worldData, const SaveData& saveData, const WorldData* nextWorld,
                   bool firstLaunchNow) {
    Bind();
    isFirstLaunch = firstLaunch = firstLaunchNow;
    SetActive(disableInFirstLaunch, !firstLaunchNow);
    Kill(tapToPlayPulse_);
    if (tapToPlayTransform != nullptr) {
        tapToPlayTransform->scale = glm::vec2(1.0f);
        if (firstLaunchNow)
            tapToPlayPulse_ = Pulse(*tapToPlayTransform, kPulseScale, 1.0f, Runtime::Ease::InOutCubic);
    }

    const GameController* game = Flow();
    const LevelsConfig* levels = game != nullptr ? game->levelsConfig.get() : nullptr;
    // Finds the world by address, not by content, so it gives a number only for an entry of the
    // config's own list. The entry at index 1 gives WORLD 2, and a copy of it gives an empty
    // string.
    const auto worldNumber = [levels](const WorldData* world) -> std::string {
        if (levels != nullptr)
            for (std::size_t i = 0; i < levels->worlds.size(); ++i)
                if (&levels->worlds[i] == world)
                    return "WORLD " + std::to_string(i + 1);
        return {};
    };
    if (levelLabel != nullptr)
        levelLabel->text = "LEVEL " + std::to_string(static_cast<std::int64_t>(saveData.currentLevelOverall) + 1);
    if (worldLabel != nullptr) {
        const std::string current = worldNumber(&worldData);
        // The next world is named only when it is a different one from the current. Should its
        // number be empty, the label shows the current world alone.
        const std::string next = nextWorld != nullptr && nextWorld != &worldData ? worldNumber(nextWorld) : "";
        worldLabel->text = next.empty() ? current : current + "  >  " + next;
    }
    if (worldProgress != nullptr) {
        const Runtime::UI::Sprite* icon =
            cachedUiController != nullptr ? cachedUiController->GeWorldIcon(worldData.icon) : nullptr;
        const Runtime::UI::Sprite* nextIcon = cachedUiController != nullptr && nextWorld != nullptr
                                                  ? cachedUiController->GeWorldIcon(nextWorld->icon)
                                                  : nullptr;
        // The current level is passed as the completed count too, so the levels before it are
        // marked passed and a boss blinks only when it is the level about to be played.
        worldProgress->SetWorldProgress(worldData, saveData.currentLevel, saveData.currentLevel, icon, nextIcon);
    }

    Kill(bossPulse_);
    if (bossFightLabel != nullptr) {
        bossFightLabel->scale = glm::vec2(1.0f);
        const int level = saveData.currentLevel;
        const bool boss = level >= 0 && level < static_cast<int>(worldData.levels.size()) &&
                          worldData.levels[static_cast<std::size_t>(level)].levelType == LevelType::Boss;
        bossFightLabel->gameObject().SetActive(boss);
        if (boss)
            bossPulse_ = Pulse(*bossFightLabel, kPulseScale, 1.0f, Runtime::Ease::InOutCubic);
    }

    // The button needs both the remote switch, which counts as TRUE when not set, and a player who
    // has not bought the no-ads purchase.
    SetActive(noAdsButton, QvSdkWrapper::GetRemoteParameter(DefinedStrings::NoAdsButtonEnabled, "TRUE") == "TRUE" &&
                               !saveData.noAdsIAPBought);
    if (embeddedSquareAdPlayer != nullptr)
        embeddedSquareAdPlayer->Initialize(game != nullptr && game->qvSdkWrapper && game->qvSdkWrapper->IsVuxoActive());
    Show();
}

// Refreshes the parts that read the save directly, and listens for mission changes only while the
// menu is up, because Hide drops the subscription.
void MenuHud::Show() {
    Bind();
    UIWindow::Show();
    SetNewVehiclePanel();
    UpdateUpgradeButtons();
    UpdateMissionsNotification();
    missionUpdated_ = {};
    if (GameController* game = Flow(); game != nullptr && game->missionsController)
        missionUpdated_ = game->missionsController->missionUpdated.Add([this] { UpdateMissionsNotification(); });
}

// Stops both pulses and puts their labels back to normal size, as a killed tween leaves them at a
// size in between.
void MenuHud::StopPulses() {
    Kill(tapToPlayPulse_);
    Kill(bossPulse_);
    if (tapToPlayTransform != nullptr)
        tapToPlayTransform->scale = glm::vec2(1.0f);
    if (bossFightLabel != nullptr)
        bossFightLabel->scale = glm::vec2(1.0f);
}

void MenuHud::Hide() {
    UIWindow::Hide();
    StopPulses();
    HideUpgradeHint();
    if (embeddedSquareAdPlayer != nullptr)
        embeddedSquareAdPlayer->Deinitialize();
    missionUpdated_ = {};
    // A video asked for here pays only while the menu that offered it is up.
    upgradeVideo_.Withdraw();
}

// The game controller answers the tap: it knows whether a level may start now.
void MenuHud::StartGame() {
    if (tapToPlay != nullptr)
        tapToPlay->onClick.Raise();
}

void MenuHud::ChangeCar() {
    if (cachedUiController != nullptr && cachedUiController->changeCarWindow != nullptr)
        cachedUiController->changeCarWindow->Show();
}

void MenuHud::OpenSettings() {
    if (cachedUiController != nullptr && cachedUiController->settingsWindow != nullptr)
        cachedUiController->settingsWindow->Show();
}

void MenuHud::BuyNoAds() {
    if (cachedUiController != nullptr && cachedUiController->noAdsModal != nullptr)
        cachedUiController->noAdsModal->Show(false);
}

void MenuHud::ShowMissions() {
    if (cachedUiController != nullptr && cachedUiController->missionsWindow != nullptr)
        cachedUiController->missionsWindow->Show();
}

void MenuHud::NextLevel() {
    if (GameController* game = Flow())
        game->DebugLevelChange(false);
}

void MenuHud::PrevLevel() {
    if (GameController* game = Flow())
        game->DebugLevelChange(true);
}

// The counter jumps straight to the new total with no animation. The buttons are refreshed last
// because the larger balance may make more of them affordable.
void MenuHud::AddCoins() {
    GameController* game = Flow();
    if (game == nullptr || !game->saveData)
        return;
    game->saveData->currencyCount += 10000;
    if (cachedUiController->topBarHud != nullptr)
        cachedUiController->topBarHud->UpdateCurrency(game->saveData->currencyCount);
    game->SaveData();
    UpdateUpgradeButtons();
}

// The refresh lets free upgrades drop their ad icon. UpdateButton reads that from noAdsIAPBought,
// so the save must be marked before this is called.
void MenuHud::SetNoAds() {
    SetActive(noAdsButton, false);
    if (embeddedSquareAdPlayer != nullptr)
        embeddedSquareAdPlayer->Deinitialize();
    UpdateUpgradeButtons();
}

// Handles a tap on an upgrade button. The type is stored first because the video result carries
// none, and the row and price are looked up afresh instead of being taken from the label.
void MenuHud::Upgrade(UpgradeType upgradeType, bool forFree) {
    lastUpgradeType = upgradeType;
    GameController* game = Flow();
    if (game == nullptr || !game->saveData || !game->playerConfig)
        return;
    SaveData& save = *game->saveData;
    const Game::Upgrade* next = NextRow(*game->playerConfig, upgradeType, save.GetUpgradeLevel(upgradeType));
    if (next == nullptr)
        return;
    // A free upgrade changes nothing yet. The level goes up in VideoUpgradeCallback, and only if
    // the video was finished.
    if (forFree) {
        if (game->qvSdkWrapper)
            game->qvSdkWrapper->ShowVideo(
                "upgrade", upgradeVideo_.Ask<QvSdkWrapper::AdvertisementResult>(
                               "upgrade", [this](QvSdkWrapper::AdvertisementResult result) { VideoUpgradeCallback(result); }));
        return;
    }
    if (save.currencyCount < next->cost)
        return;
    // Coins are taken before ProcessUpgrade because that call saves the game and refreshes the
    // buttons, and both must see the reduced balance.
    save.currencyCount -= next->cost;
    ProcessUpgrade(upgradeType, next->cost);
    if (cachedUiController != nullptr && cachedUiController->topBarHud != nullptr)
        cachedUiController->topBarHud->UpdateWithAnimation(0.0f);
}

// Any result closes the request, but only a finished video pays out. The cost of 0 tells
// ProcessUpgrade that the upgrade was paid for by video.
void MenuHud::VideoUpgradeCallback(QvSdkWrapper::AdvertisementResult result) {
    upgradeVideo_.Withdraw();
    if (result == QvSdkWrapper::AdvertisementResult::Finished)
        ProcessUpgrade(lastUpgradeType, 0);
}

// The shared end of both ways to pay: raises the level, reports the mission, saves, refreshes and
// tracks. It does not touch the balance, which Upgrade has already charged.
void MenuHud::ProcessUpgrade(UpgradeType upgradeType, std::int64_t cost) {
    GameController* game = Flow();
    if (game == nullptr || !game->saveData)
        return;
    SaveData& save = *game->saveData;
    const std::string name = UpgradeName(upgradeType);
    save.SetFreeUpgrade(upgradeType, false);
    // Once the last of the three free upgrades is used, lastFreeUpgradeType returns to -1 and
    // wasFreeUpgrade is set. That flag keeps UpdateUpgradeButtons from making the free offer
    // again.
    if (cost <= 0) {
        if (!save.IsFreeUpgrade(UpgradeType::hp) && !save.IsFreeUpgrade(UpgradeType::dmg) &&
            !save.IsFreeUpgrade(UpgradeType::earnings)) {
            save.lastFreeUpgradeType = -1;
            save.wasFreeUpgrade = true;
        }
        QvSdkWrapper::TrackEvent("video_for_upgrade", {{"level_id", Decimal(save.currentLevelOverall)},
                                                       {"max_level_id", Decimal(save.maxLevelOverall)},
                                                       {"upgrade_name", name}});
        if (isFirstLaunch)
            QvSdkWrapper::TrackEvent("firstrvwatch", {{"upgrade_name", name}});
    }
    save.IncreaseUpgradeLevel(upgradeType);
    // The hint is hidden before the refresh below, because UpdateUpgradeButtons may decide to show
    // it again.
    HideUpgradeHint();
    if (game->missionsController)
        (void)game->missionsController->ReportMissionProgress(MissionType::MakeUpgrades, 1);
    game->SaveData();
    UpdateUpgradeButtons();
    PlayInterfaceSound("weapon_upgrade-unlock");
    if (PlayerController* player = game->Player()) {
        Runtime::Ref<Runtime::ParticleSystem>* particles = upgradeType == UpgradeType::hp ? &player->hpUpgradeParticles
                                                           : upgradeType == UpgradeType::dmg
                                                               ? &player->dmgUpgradeParticles
                                                               : &player->earningsUpgradeParticles;
        if (auto* effect = particles->Get())
            effect->Play();
    }
    QvSdkWrapper::TrackEvent("upgrade", {{"level_id", Decimal(save.currentLevelOverall)},
                                         {"max_level_id", Decimal(save.maxLevelOverall)},
                                         {"upgrade_name", name},
                                         {"upgrade_currency", cost < 1 ? "ad" : "soft"},
                                         {"upgrade_cost", Decimal(cost)}});
}

// Makes the free offer if it is due, refreshes each button, sets the bump turns and decides on the
// hint. It may change the save, so it is more than a redraw.
void MenuHud::UpdateUpgradeButtons() {
    GameController* game = Flow();
    if (game == nullptr || !game->saveData || !game->playerConfig)
        return;
    SaveData& save = *game->saveData;
    const PlayerConfig& config = *game->playerConfig;
    const Game::Upgrade* damage = NextRow(config, UpgradeType::dmg, save.dmgUpgradeLevel);
    const Game::Upgrade* armour = NextRow(config, UpgradeType::hp, save.armorUpgradeLevel);
    const Game::Upgrade* earnings = NextRow(config, UpgradeType::earnings, save.earningsUpgradeLevel);
    const bool damageAffordable = Affordable(damage, save);
    const bool armourAffordable = Affordable(armour, save);

    // The offer is made when nothing can be bought, none is open and none has been used up. All
    // three types become free, and lastFreeUpgradeType leaves -1, which stops a repeat on the next
    // refresh. This must come before UpdateButton, which reads the free flags.
    if (!save.wasFreeUpgrade && save.lastFreeUpgradeType == -1 && !damageAffordable && !armourAffordable &&
        !Affordable(earnings, save)) {
        save.lastFreeUpgradeType = Runtime::Random::Global().Range(0, 3);
        for (UpgradeType type : {UpgradeType::hp, UpgradeType::dmg, UpgradeType::earnings})
            save.SetFreeUpgrade(type, true);
        game->SaveData();
    }

    // Holds one entry per button in the same order, so the bump loop below can use a single index
    // for both lists.
    std::vector<bool> interactable;
    for (UpgradeButton* button : upgradeButtons)
        interactable.push_back(button->UpdateButton(save, config));
    const auto n = static_cast<float>(std::count(interactable.begin(), interactable.end(), true));

    if (noAdsBump != nullptr) {
        noAdsBump->startDelay = 0.0f;
        noAdsBump->interval = 0.0f;
        if (noAdsBump->gameObject().activeInHierarchy())
            noAdsBump->StartAnimation();
    }
    float turn = 0.0f;
    for (std::size_t i = 0; i < upgradeButtons.size(); ++i) {
        UpgradeButton* button = upgradeButtons[i];
        if (!interactable[i] || !button->gameObject().activeSelf() || button->bumpAnimation == nullptr)
            continue;
        // The buttons bump in turn: with three to bump, the delays are 0, 1 and 2 and the interval
        // is 2. Skipped buttons take no turn, so there is no gap between those that follow.
        button->bumpAnimation->startDelay = turn;
        button->bumpAnimation->interval = n - 1.0f;
        button->bumpAnimation->StartAnimation();
        turn += 1.0f;
    }

    const int hintAfter =
        LevelRules::ParseInt(QvSdkWrapper::GetRemoteParameter(DefinedStrings::UpgradeHintAfterLoses, "3"), 0);
    // The hint needs enough losses and an affordable damage or armour upgrade. Earnings alone does
    // not bring it up.
    if ((damageAffordable || armourAffordable) && save.lostCountForHint >= hintAfter &&
        upgradeTutorialPanel != nullptr) {
        // Damage wins when both are affordable. The indexes follow the order in which Bind
        // collected the buttons.
        const std::size_t target = damageAffordable ? 0 : 1;
        if (target < upgradeButtons.size()) {
            const auto& place = Runtime::UI::RectOf(upgradeButtons[target]->gameObject()).layout;
            // Copying the anchors and offset lands the hint on the button because both are
            // children of the same Upgrades object.
            upgradeTutorialPanel->layout.anchorMin = place.anchorMin;
            upgradeTutorialPanel->layout.anchorMax = place.anchorMax;
            upgradeTutorialPanel->layout.anchoredPosition = place.anchoredPosition;
        }
        // The count of losses starts over, so the hint waits for that many again.
        save.lostCountForHint = 0;
        upgradeTutorialPanel->gameObject().SetActive(true);
        Kill(handPulse_);
        if (upgradeTutorialHandTransform != nullptr)
            handPulse_ = Pulse(*upgradeTutorialHandTransform, kHintHandScale, 0.5f, Runtime::Ease::Linear, true);
    }
}

bool MenuHud::IsHintShown() const {
    return upgradeTutorialPanel != nullptr && upgradeTutorialPanel->gameObject().activeSelf();
}

// Works whether or not the hint is showing, so Hide and ProcessUpgrade call it without asking
// first.
void MenuHud::HideUpgradeHint() {
    Kill(handPulse_);
    if (upgradeTutorialHandTransform != nullptr)
        upgradeTutorialHandTransform->scale = glm::vec2(1.0f);
    if (upgradeTutorialPanel != nullptr)
        upgradeTutorialPanel->gameObject().SetActive(false);
}

// Shows the next vehicle with its countdown. If there is no next vehicle or its time is up, it
// hides the panel, stops the countdown and lets the game controller check for an unlock.
void MenuHud::SetNewVehiclePanel() {
    GameController* game = Flow();
    if (game == nullptr || !game->saveData)
        return;
    const PlayerVehicleData* next = game->GetNextVehicle();
    if (next == nullptr || game->TimeToUnlockNextVehicle().ticks <= 0) {
        SetActive(newVehiclePanel, false);
        updateNextCarTimeLeft = false;
        game->CheckForNewVehicle();
        return;
    }
    SetActive(newVehiclePanel, true);
    updateNextCarTimeLeft = true;
    SetSprite(newVehicleIcon, cachedUiController->GetVehicleIcon(next->iconName));
    // Seconds lie between 0 and 59 here, so -1 matches none of them and the label is written at
    // once.
    lastTimeLeft = -1;
    UpdateNextVehicleTimeLeft();
}

void MenuHud::UpdateNextVehicleTimeLeft() {
    GameController* game = Flow();
    if (game == nullptr || !game->saveData)
        return;
    const Velmora::TimeSpan left = game->TimeToUnlockNextVehicle();
    // Time has run out, so control goes back to SetNewVehiclePanel, which hides the panel and
    // checks for the unlock. It returns here only while time is left, so the two do not call each
    // other in circles.
    if (left.ticks <= 0) {
        SetNewVehiclePanel();
        return;
    }
    // Only the seconds within the minute are compared, so the text is rebuilt when they change and
    // not on each update. With 125.4 seconds left the value is 125 % 60 = 5.
    const int seconds = static_cast<int>((left.ticks / Velmora::TimeSpan::TicksPerSecond) % 60);
    if (seconds == lastTimeLeft)
        return;
    lastTimeLeft = seconds;
    if (newVehicleTimerLabel != nullptr)
        newVehicleTimerLabel->text =
            TimeUtils::GetFormattedTimeLeft(Velmora::TimeSpan{left.ticks + oneSecondTimeSpan.ticks}, false);
}

void MenuHud::UpdateMissionsNotification() {
    const GameController* game = Flow();
    SetActive(missionNotification, game != nullptr && game->missionsController &&
                                       game->missionsController->IsAnyRewardToClaim());
}

// The countdown advances only while the menu is visible. Show brings it up to date again through
// SetNewVehiclePanel.
void MenuHud::Update() {
    if (updateNextCarTimeLeft && isVisible)
        UpdateNextVehicleTimeLeft();
}

// --- Coin counter --------------------------------------------------------------------------------

void TopBarHud::Bind() {
    const Runtime::GameObject& root = gameObject();
    if (coinsLabel == nullptr)
        coinsLabel = Part<Runtime::UI::Text>(root, "Coins/Label");
    if (!coinIcon)
        coinIcon = ChildPart<RectTransform>(root, "Coins/Icon");
    if (!coinsParticles)
        coinsParticles = ChildPart<Runtime::ParticleSystem>(root, "Coins/Icon/Particles");
}

void TopBarHud::PlayCoinsParticles() {
    auto* particles = coinsParticles.Get();
    if (particles == nullptr)
        return;
    // The counter's icon is where its canvas placed it last.
    if (currencyParticlesController != nullptr)
        particles->transform().SetPosition(currencyParticlesController->TargetPosition());
    particles->Play();
}

void TopBarHud::UpdateCurrency() {
    const auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    if (game != nullptr && game->saveData)
        UpdateCurrency(game->saveData->currencyCount);
}

// Sets the number at once. The value is stored even without a label, because UpdateWithAnimation
// counts from it next time.
void TopBarHud::UpdateCurrency(std::int64_t coins) {
    lastDisplayedValue = coins;
    if (coinsLabel != nullptr)
        coinsLabel->text = std::to_string(coins);
}

void TopBarHud::ShowWithUpdateCurrency() {
    UpdateCurrency();
    Show();
}

// The handle is moved out before the kill, so counterSequence is already empty while Kill runs.
void TopBarHud::ClearCoinsSequence() {
    if (auto running = std::move(counterSequence))
        running->Kill();
}

void TopBarHud::OnDestroy() { ClearCoinsSequence(); }

void TopBarHud::UpdateWithAnimation(float delay) {
    const auto* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    if (game == nullptr || !game->saveData)
        return;
    const std::int64_t target = game->saveData->currencyCount;
    if (target == lastDisplayedValue)
        return;
    const std::int64_t from = lastDisplayedValue;
    // Stored before the wait is over, so a second call for the same balance returns early, and a
    // call for another balance counts on from this one.
    lastDisplayedValue = target;
    auto* engine = Runtime::TweenEngine::TryCurrent();
    if (auto* icon = coinIcon.Get())
        icon->scale = glm::vec2(1.0f);
    // With no tween engine the final number is written straight away.
    if (engine == nullptr) {
        if (coinsLabel != nullptr)
            coinsLabel->text = std::to_string(target);
        return;
    }
    // The wait, then the count replaces whatever count was running; the icon pulses meanwhile.
    Runtime::Ref<TopBarHud> self(this);
    // The wait is not kept in counterSequence, so ClearCoinsSequence does not cancel it. The bar
    // may be gone by the time it ends, which is why the callback holds a Ref and checks it.
    auto sequence = engine->DelayedCall(delay, [self, from, target] {
        auto* bar = self.Get();
        if (bar == nullptr)
            return;
        bar->ClearCoinsSequence();
        auto* engine = Runtime::TweenEngine::TryCurrent();
        if (engine == nullptr)
            return;
        // Particles mark a gain only, while the sound and the count also run when coins are spent.
        if (target > from)
            bar->PlayCoinsParticles();
        PlayInterfaceSound("coin_counter2");
        auto count = engine->CreateSequence();
        // The tween runs from 0 to 1 and scales the difference, rounded to whole coins. From 100
        // to 250, a value of 0.5 shows 100 + 75 = 175. Working from the 64-bit difference in
        // double avoids pushing large balances through float.
        auto digits = engine->Value(0.0f, 1.0f, 1.0f, [self, from, target](float t) {
            if (auto* live = self.Get(); live != nullptr && live->coinsLabel != nullptr)
                live->coinsLabel->text = std::to_string(
                    from + static_cast<std::int64_t>(std::llround(static_cast<double>(target - from) * t)));
        });
        digits->SetEase(Runtime::Ease::OutCubic);
        count->Append(digits);
        if (auto* icon = bar->coinIcon.Get()) {
            float at = 0.0f;
            // Six pulses start 0.2 seconds apart, each growing for 0.1 and shrinking for 0.1. The
            // last ends at 1.2 seconds, just after the one-second count.
            for (int pulse = 0; pulse < 6; ++pulse, at += 0.2f) {
                if (auto grow = TweenUiScale(*icon, glm::vec2(1.2f), 0.1f)) {
                    grow->SetEase(Runtime::Ease::InOutCubic);
                    count->Insert(at, grow);
                }
                if (auto shrink = TweenUiScale(*icon, glm::vec2(1.0f), 0.1f)) {
                    shrink->SetEase(Runtime::Ease::InOutCubic);
                    count->Insert(at + 0.1f, shrink);
                }
            }
        }
        count->SetTarget(bar->gameObject());
        bar->counterSequence = count;
    });
    sequence->SetTarget(gameObject());
}

void TopBarHud::PlayCurrencyParticlesAndUpdateCounter(glm::vec3 startPosition, std::int64_t currencyAmount,
                                                      float startScale) {
    PlayInterfaceSound("double_coins_click");
    PlayInterfaceSound("coins_flying");
    const float flight = currencyParticlesController != nullptr
                             ? currencyParticlesController->Play(startPosition, currencyAmount, 0.0f, startScale)
                             : 0.0f;
    // The count begins 0.1 seconds before the time Play returned, so 1.2 gives a wait of 1.1.
    UpdateWithAnimation(flight - 0.1f);
}

// --- New vehicle ---------------------------------------------------------------------------------

void NewCarUnlockedHud::Bind() {
    if (bound_)
        return;
    bound_ = true;
    const Runtime::GameObject& root = gameObject();
    nameLabel = Part<Velmora::Localization::Label>(root, "Panel/Name");
    newVehicleUnlockedIcon = Part<Image>(root, "Panel/Icon");
    vehicleStats = Part<VehicleStats>(root, "Panel/Stats/VehicleStats");
    // When the layout has no stats block of its own, one is created inside the Stats object, if
    // that exists.
    if (vehicleStats == nullptr)
        if (auto* place = ObjectAt(root, "Panel/Stats"))
            vehicleStats = VehicleStats::Create(*place);
    if (auto* select = Part<Runtime::UI::Button>(root, "Panel/Select")) {
        if (auto* custom = dynamic_cast<CustomButton*>(select))
            custom->animationTransform = ChildPart<RectTransform>(select->gameObject(), "");
        select->onClick.Add([this] { SelectVehicle(); });
    }
}

// Keeps its own copy of the data, so Show can read it later without relying on the caller's
// object.
void NewCarUnlockedHud::SetVehicleDataToShow(const PlayerVehicleData& vehicleData) {
    Bind();
    vehicle = vehicleData;
    if (nameLabel != nullptr)
        nameLabel->SetText(vehicle.vehicleName);
}

// The data is stored before the base call because Show takes everything it displays from the
// stored vehicle.
void NewCarUnlockedHud::TryShow(const PlayerVehicleData& vehicleData) {
    SetVehicleDataToShow(vehicleData);
    UIWindow::TryShow();
}

void NewCarUnlockedHud::Show() {
    Bind();
    if (cachedUiController != nullptr)
        SetSprite(newVehicleUnlockedIcon, cachedUiController->GetVehicleIcon(vehicle.iconName));
    // Fixes the id at the moment of showing, so SelectVehicle picks the vehicle on screen even if
    // other data is stored afterwards.
    newVehicleId = vehicle.vehicleId;
    if (nameLabel != nullptr)
        nameLabel->SetText(vehicle.vehicleName);
    const GameController* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr;
    // The stats compare the new vehicle with the one in use, so they are left alone when the saved
    // id matches no vehicle.
    if (vehicleStats != nullptr && game != nullptr && game->playerConfig && game->saveData)
        if (const PlayerVehicleData* current = game->playerConfig->GetPlayerVehicle(game->saveData->currentVehicleId))
            vehicleStats->Set(vehicle, *current);
    UIWindow::Show();
}

void NewCarUnlockedHud::SelectVehicle() {
    // A tap that arrives while the window is not visible must not change the vehicle.
    if (!isVisible)
        return;
    if (GameController* game = cachedUiController != nullptr ? cachedUiController->cachedGameController : nullptr)
        (void)game->SetPlayerVehicle(newVehicleId);
    Hide();
}

} // namespace Game::UI
