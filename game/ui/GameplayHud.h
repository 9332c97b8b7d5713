#pragma once

#include "game/IGameplayHud.h"
#include "game/TimeScaleArbiter.h"
#include "game/records/GameEnums.h"
#include "game/ui/UIWindow.h"
#include "runtime/objects/Ref.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Image.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Runtime {
class Camera;
class Transform;
}
namespace Runtime::UI {
class Canvas;
class CanvasGroup;
class RectTransform;
class Slider;
class Text;
}
namespace Velmora::Localization {
class Label;
}

namespace Game {
class DestroyablePart;
class Gunner;
class PlayerConfig;
class SaveData;
}

namespace Game::UI {

class GameInput;
class UIBossTarget;
class UIGrenadeTarget;
class UITarget;
class WeaponSlotButton;

// What the display reads of the game and calls back, each read when it is needed (the record is
// loaded after the display is initialized). `Initialize` takes them from the controllers; a test
// sets its own.
struct GameplayHudLinks {
    std::function<Game::SaveData*()> saveData;
    std::function<void()> saveRecord;
    std::function<const Game::PlayerConfig*()> playerConfig;
    std::function<bool()> isPremium;
    std::function<void(const std::string&)> switchWeapon;
    // The enemy parts the first level's aiming hint points out.
    std::function<std::vector<Game::DestroyablePart*>()> enemyHeadForTutorial;
    std::function<void()> pause;
    std::function<std::optional<Runtime::UI::Sprite>(const std::string&)> itemIcon;
    std::function<Runtime::UI::Canvas*()> uiCamera;
    std::function<Runtime::Camera*()> gameCamera;
};

// The in-level display: title and encounter dots, the player's hit-point and armour bars and the
// opponents' bar, floating damage numbers, pop-up messages, weapon slots with the shot-delay
// ring, target markers, the first level's figure-eight finger and the three tutorials that stop
// game time (weapon switch, grenade throw-back, dodge). Each tutorial holds game time through the
// arbiter and lets go of its own hold only, so a pause or another freeze under it is untouched.
// Its parts are found by name below it when it is initialized (see the template
// "Prefabs/UI/GameplayHud").
class GameplayHud final : public Runtime::Cloneable<GameplayHud, UIWindow>, public IGameplayHud {
public:
    static constexpr glm::vec2 kHandStart{20.0f, -107.0f};
    static constexpr float kFigureEightLap = 2.0f;
    static constexpr int kFigureEightResolution = 10;
    static constexpr const char* kWorldLevelFormat = "worldLevelFormat";
    static constexpr const char* kBonusLevel = "bonusLevel";

    GameplayHud();
    // A copy holds no game time and shares no animation.
    GameplayHud(const GameplayHud& other);
    ~GameplayHud() override;

    // Scene values.
    float minimumDelayTimeToShow = 0.5f;
    std::vector<std::string> randomMessages;
    glm::vec3 damageLabelOffset{0.0f, 1.2f, 0.0f};
    // Canvas units per unit of the damage numbers' offsets.
    float interfaceUnit = 100.0f;
    // Pending encounter, finished fight, finished shop, finished steal, and the dots' tints.
    std::vector<Runtime::UI::Sprite> levelSpites;
    std::vector<glm::vec4> levelSpriteColours;

    GameplayHudLinks links;

    // Parts, found by `Bind`.
    GameInput* input = nullptr;
    Runtime::Ref<Runtime::UI::Slider> playerHpSlider, playerArmorSlider, opponentHpSlider;
    Runtime::Ref<Velmora::Localization::Label> levelLabel, messageLabel;
    Runtime::Ref<Runtime::UI::Text> playerHpLabel, playerArmorLabel, opponentHpLabel;
    Runtime::Ref<UIGrenadeTarget> uiGrenadeTarget;
    std::vector<Runtime::Ref<UITarget>> uiTargets;
    Runtime::Ref<UIBossTarget> bossTarget;
    Runtime::Ref<Runtime::GameObject> bossLabel;
    std::vector<Runtime::Ref<Runtime::UI::Image>> levelProgress;
    Runtime::Ref<Runtime::GameObject> tutorialPanel;
    Runtime::Ref<Runtime::UI::CanvasGroup> handIndicatorPanel;
    Runtime::Ref<Runtime::UI::RectTransform> tutorialHandTransform;
    std::vector<Runtime::Ref<Velmora::Localization::Label>> damageLabelPool;
    Runtime::Ref<Runtime::GameObject> dodgeTutorialPanel;
    Runtime::Ref<Runtime::GameObject> weaponSlotsObject;
    std::vector<Runtime::Ref<WeaponSlotButton>> weaponSlotButtons;
    Runtime::Ref<Runtime::GameObject> changeWeaponTutorialPanel;
    Runtime::Ref<Runtime::UI::RectTransform> changeWeaponTutorialHandTransform;
    Runtime::Ref<Runtime::UI::Image> weaponShotDelayIndicator;

    // Run-time state.
    int currentDamagePoolIndex = 0;
    float minDamage = 0.0f;
    float maxDamage = 0.0f;
    bool isBossLevel = false;
    bool hideHandIndicatorPanelOnClick = false;
    int currentUiTargetsPoolIndex = 0;
    std::string currentWeapon;
    bool isChangeWeaponTutorial = false;
    float shotDelayEndTime = 0.0f;
    float totalShotDelayTime = 0.0f;
    float nextShotTime = 0.0f;
    float rateOFireTime = 0.0f;

    // The display from the template "Prefabs/UI/GameplayHud" as the first child of the interface
    // canvas, so every other screen draws over it; null in a run without that template.
    static GameplayHud* Create(Runtime::GameObject& canvas);

    // Finds the parts by name (once).
    void Bind();

    void Initialize(UIController* uiController) override;
    void Hide() override;

    [[nodiscard]] IGameInput* Input() override;
    void OnStartLevel(int world, int level, int encounters, float playerHp, int playerArmor, int playerMaxArmor,
                      LevelType levelType) override;
    void OnStartEncounter(float totalOpponentHp, EncounterType encounterType) override;
    void OnFinishEncounter(int encounter, EncounterType encounterType) override;
    void UpdateHp(float currentHp, float currentArmor, bool forOpponent, bool instant) override;
    void UpdatePlayerHpOnVehicleSteal(float playerHp, int playerArmor) override;
    void UpdatePlayerMaxArmor(int playerMaxArmor) override;
    void ShowArmorBar() override;
    void ShowDamage(float damage, float x, float y, float z) override;
    void ShowMessage(const std::string& message) override;
    void SetWeapons() override;
    // The slots and the weapon tutorial go away (a tutorial running then lets go of game time).
    void HideWeaponSlots() override;
    void OnWeaponSwitched(const std::string& weaponId, int minDmg, int maxDmg) override;
    void WeaponUsed(const std::string& weaponId);
    void SetWeaponDelay(float delayEndsTime, float delayTime) override;
    void RefreshWeaponButton(Gunner* gunner) override;
    void ShowUiTargets(const std::vector<DestroyablePart*>& targets) override;
    void ShowUiTarget(Runtime::Transform* target) override;
    void ShowBossTarget(Runtime::Transform* target) override;
    void HideBossTarget() override;
    void ShowGrenadeHintMessage(Runtime::Transform* target) override;
    void HideGrenadeHintMessage() override;
    void ShowDodgeHint() override;
    void HideDodgeHint() override;
    void OnPlayerKilled() override;
    void PauseButton();
    void UpdateDelayIndicator();

    // Whether each tutorial holds game time now.
    [[nodiscard]] bool HoldsForWeaponTutorial() const { return weaponHold_.active(); }
    [[nodiscard]] bool HoldsForGrenadeTutorial() const { return grenadeHold_.active(); }
    [[nodiscard]] bool HoldsForDodgeTutorial() const { return dodgeHold_.active(); }

protected:
    void Update() override;

private:
    void StartFigureEight();
    void StopFigureEight();
    void EndWeaponTutorial();
    void DisableAllTargets();
    [[nodiscard]] UITarget* NextTarget();
    [[nodiscard]] Runtime::UI::Canvas* UiCamera() const;
    [[nodiscard]] Runtime::Camera* GameCamera() const;
    void SaveRecord() const;
    // Fills the links not set yet from the controller and its game.
    void LinkTo(UIController& uiController);

    TimeScaleArbiter::Hold weaponHold_;
    TimeScaleArbiter::Hold grenadeHold_;
    TimeScaleArbiter::Hold dodgeHold_;
    std::shared_ptr<Runtime::Tween> messageSequence_;
    std::shared_ptr<Runtime::Tween> handPath_;
    std::shared_ptr<Runtime::Tween> weaponHandPulse_;
    bool bound_ = false;
};

} // namespace Game::UI
