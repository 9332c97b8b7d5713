#pragma once

#include "core/time/DateTime.h"
#include "game/records/GameEnums.h"
#include "game/records/PlayerConfig.h"
#include "game/ui/UIWindow.h"
#include "game/ui/VideoTicket.h"
#include "runtime/base/Event.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Image.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Runtime {
class ParticleSystem;
}
namespace Runtime::UI {
class Text;
class Button;
class RectTransform;
class HorizontalLayoutGroup;
}
namespace Velmora::Localization {
class Label;
}
namespace Game {
class GameController;
class SaveData;
struct WorldData;
}

// The menu's screens: the home screen between levels with its upgrade buttons and world strip,
// the coin counter at the top and the screen that announces a new vehicle. Each is built from its
// template ("Prefabs/UI/MenuHud", "Prefabs/UI/TopBar", "Prefabs/UI/NewCarUnlockedHud") and finds
// its parts by name, so tests and bots reach them by path ("Canvas/MenuHud/TapToPlay").
namespace Game::UI {

class BumpAnimation;
class CustomButton;
class EmbeddedSquareAdPlayer;
class VehicleStats;
class CurrencyAnimationController;

// "Loading" over the whole screen while the game starts.
class LoadingModal final : public Runtime::Cloneable<LoadingModal, UIWindow> {};

// One upgrade of the menu: its level, its price or the free (video) offer, greyed when it cannot
// be bought. A level at the table's last row has no next row: the button hides.
class UpgradeButton final : public Runtime::Cloneable<UpgradeButton> {
public:
    UpgradeType upgradeType = UpgradeType::dmg;

    Runtime::UI::Text* upgradeCostLabel = nullptr;
    Velmora::Localization::Label* levelLabel = nullptr;
    CustomButton* customButton = nullptr;
    std::vector<Runtime::UI::Image*> buttonGraphics;
    BumpAnimation* bumpAnimation = nullptr;
    Runtime::GameObject* payPanel = nullptr;
    Runtime::GameObject* freePanel = nullptr;
    Runtime::UI::RectTransform* freeLabelRectTransform = nullptr;
    Runtime::GameObject* adIcon = nullptr;
    bool forFree = false;
    std::function<void(UpgradeType, bool)> click;

    UpgradeButton() = default;
    // The type only: a copy finds its own parts.
    UpgradeButton(const UpgradeButton& other) : Cloneable(other), upgradeType(other.upgradeType) {}

    void Bind();
    void Initialize(std::function<void(UpgradeType, bool)> onClick);
    // Shows the next row of the table; whether the button can be pressed.
    bool UpdateButton(const SaveData& saveData, const PlayerConfig& config);
    void Buy();

private:
    bool bound_ = false;
};

// One level slot of the world strip: passed or not, and a big marker on boss and shop levels.
class WorldProgressElement final : public Runtime::Cloneable<WorldProgressElement> {
public:
    static constexpr float kBlinkScale = 1.3f;

    Runtime::UI::Image* markerImage = nullptr;
    // 0 not passed, 1 passed; the colours go with them (the sprites are generated shapes).
    std::vector<Runtime::UI::Sprite> markerSprites;
    std::vector<glm::vec4> markerColours;
    Runtime::UI::Image* bigMarker = nullptr;
    Runtime::GameObject* cross = nullptr;
    // 0 boss, 1 shop.
    std::vector<Runtime::UI::Sprite> bigMarkerSprites;
    std::vector<glm::vec4> bigMarkerColours;

    WorldProgressElement();
    // Sprites and colours only: a copy finds its own parts.
    WorldProgressElement(const WorldProgressElement& other);
    ~WorldProgressElement() override;

    void Bind();
    void SetData(bool passed, LevelType levelType, bool blinkMarker);
    [[nodiscard]] bool IsBlinking() const { return static_cast<bool>(blink_); }

protected:
    void OnDisable() override;

private:
    void StopBlink();
    std::shared_ptr<Runtime::Tween> blink_;
    bool bound_ = false;
};

// The levels of the current world in a row, the marker on the current one and the icons of this
// world and the next.
class WorldProgress final : public Runtime::Cloneable<WorldProgress> {
public:
    std::vector<WorldProgressElement*> worldProgressElements;
    Runtime::UI::RectTransform* currentLevelTransform = nullptr;
    std::vector<Runtime::UI::Image*> worldImages;
    Runtime::UI::HorizontalLayoutGroup* layoutGroup = nullptr;

    WorldProgress() = default;
    WorldProgress(const WorldProgress& other) : Cloneable(other) {}

    // The strip's own template; the menu and the result window each mark where it goes.
    static constexpr const char* kTemplate = "Prefabs/UI/WorldProgress";
    // The strip from its template in place of the part at `path` below `window`, bound; null when
    // there is neither.
    static WorldProgress* Place(Runtime::GameObject& window, std::string_view path);

    void Bind();
    void SetWorldProgress(const WorldData& worldData, int currentLevel, int completedLevel,
                          const Runtime::UI::Sprite* currentWorldSprite, const Runtime::UI::Sprite* nextWorldSprite);

private:
    bool bound_ = false;
};

// The home screen between levels: tap to play, the three upgrades with their free (video) offer
// and hint, the world strip, the timer of the next vehicle, the missions badge, the no-ads button
// and the cross-promotion square.
//
// The free-upgrade offer lives in the save: none (`lastFreeUpgradeType` -1) -> pending (a type
// drawn from the run's generator, all three flags set) when the player can afford nothing; each
// type's flag clears when that type is upgraded, and the last free upgrade sets `wasFreeUpgrade`
// so no new offer comes before the end of the next level.
class MenuHud final : public Runtime::Cloneable<MenuHud, UIWindow> {
public:
    static constexpr float kPulseScale = 1.15f;
    static constexpr float kHintHandScale = 1.4f;

    // The first form's level and world captions, kept above the strip.
    Runtime::UI::Text* levelLabel = nullptr;
    Runtime::UI::Text* worldLabel = nullptr;
    Runtime::UI::Button* tapToPlay = nullptr;
    bool firstLaunch = false;

    std::vector<UpgradeButton*> upgradeButtons; // damage, hit points, earnings
    Runtime::GameObject* disableInFirstLaunch = nullptr;
    Runtime::UI::Text* newVehicleTimerLabel = nullptr;
    Runtime::GameObject* newVehiclePanel = nullptr;
    Runtime::UI::Image* newVehicleIcon = nullptr;
    WorldProgress* worldProgress = nullptr;
    Runtime::UI::RectTransform* bossFightLabel = nullptr;
    Runtime::GameObject* noAdsButton = nullptr;
    EmbeddedSquareAdPlayer* embeddedSquareAdPlayer = nullptr;
    Runtime::UI::RectTransform* tapToPlayTransform = nullptr;
    BumpAnimation* noAdsBump = nullptr;
    Runtime::UI::RectTransform* upgradeTutorialPanel = nullptr;
    Runtime::UI::RectTransform* upgradeTutorialHandTransform = nullptr;
    Runtime::GameObject* missionNotification = nullptr;

    bool updateNextCarTimeLeft = false;
    UpgradeType lastUpgradeType = UpgradeType::hp;
    bool isFirstLaunch = false;
    Velmora::TimeSpan oneSecondTimeSpan{Velmora::TimeSpan::TicksPerSecond};
    int lastTimeLeft = -1;

    MenuHud() = default;
    // Settings only: a copy finds its own parts and has no offer outstanding.
    MenuHud(const MenuHud& other) : Cloneable(other) {}
    ~MenuHud() override;

    void Bind();
    void Initialize(UIController* uiController) override;
    void Show(const WorldData& worldData, const SaveData& saveData, const WorldData* nextWorld, bool firstLaunch);
    void Show() override;
    void Hide() override;

    void StartGame();
    void ChangeCar();
    void OpenSettings();
    void BuyNoAds();
    void ShowMissions();
    void Upgrade(UpgradeType upgradeType, bool forFree);
    void ProcessUpgrade(UpgradeType upgradeType, std::int64_t cost);
    void VideoUpgradeCallback(Wrappers::QvSdkWrapper::AdvertisementResult result);

    void NextLevel();
    void PrevLevel();
    void AddCoins();

    void SetNoAds();
    void UpdateUpgradeButtons();
    void SetNewVehiclePanel();
    void UpdateMissionsNotification();
    void UpdateNextVehicleTimeLeft();

    // Whether the hint's hand is pulsing now.
    [[nodiscard]] bool IsHintShown() const;

protected:
    void Update() override;

private:
    void HideUpgradeHint();
    void StopPulses();
    [[nodiscard]] GameController* Flow() const;

    std::shared_ptr<Runtime::Tween> tapToPlayPulse_;
    std::shared_ptr<Runtime::Tween> bossPulse_;
    std::shared_ptr<Runtime::Tween> handPulse_;
    Runtime::ScopedConnection missionUpdated_;
    VideoTicket upgradeVideo_;
    bool bound_ = false;
};

// The coins counter at the top. A reward's coins fly to its icon, and the count starts as the
// first of them arrives.
class TopBarHud final : public Runtime::Cloneable<TopBarHud, UIWindow> {
public:
    // Shows the saved coins at once.
    void UpdateCurrency();
    void UpdateCurrency(std::int64_t coins);
    void ShowWithUpdateCurrency();
    // Counts up (or down) to the saved coins after `delay` seconds.
    void UpdateWithAnimation(float delay);
    void PlayCurrencyParticlesAndUpdateCounter(glm::vec3 startPosition, std::int64_t currencyAmount,
                                               float startScale);
    void ClearCoinsSequence();
    // The counter's sparks, at its icon.
    void PlayCoinsParticles();
    void ShowSettings() {}
    void OnDestroy() override;

    void Bind();

    Runtime::UI::Text* coinsLabel = nullptr;
    Runtime::Ref<Runtime::UI::RectTransform> coinIcon;
    Runtime::Ref<Runtime::ParticleSystem> coinsParticles;
    CurrencyAnimationController* currencyParticlesController = nullptr;
    std::int64_t lastDisplayedValue = 0;
    std::shared_ptr<Runtime::Sequence> counterSequence;
};

// "New car!" with the vehicle's icon, name and stats against the driven one, and a button that
// drives it.
class NewCarUnlockedHud final : public Runtime::Cloneable<NewCarUnlockedHud, UIWindow> {
public:
    Velmora::Localization::Label* nameLabel = nullptr;
    Runtime::UI::Image* newVehicleUnlockedIcon = nullptr;
    std::string newVehicleId;
    VehicleStats* vehicleStats = nullptr;
    PlayerVehicleData vehicle;

    NewCarUnlockedHud() = default;
    NewCarUnlockedHud(const NewCarUnlockedHud& other) : Cloneable(other) {}

    void Bind();
    void SetVehicleDataToShow(const PlayerVehicleData& vehicleData);
    // Stores the vehicle, then shows it now or queues it behind the blocking windows.
    void TryShow(const PlayerVehicleData& vehicleData);
    using UIWindow::TryShow;
    void Show() override;
    void SelectVehicle();

private:
    bool bound_ = false;
};

} // namespace Game::UI
