#pragma once

#include "game/records/GameEnums.h"

#include <string>
#include <vector>

namespace Runtime {
class Transform;
}

namespace Game {

class DestroyablePart;
class Gunner;
class IGameInput;

// What the level flow, the player and the enemies ask of the in-level heads-up display. The
// display implements it; `NullGameplayHud` does nothing (tests derive from it and record what
// they look at). Code that may run before a display exists checks for null.
class IGameplayHud {
public:
    virtual ~IGameplayHud() = default;

    // The aim input the player's actor listens to; null before the display exists.
    [[nodiscard]] virtual IGameInput* Input() = 0;

    // Level and encounters.
    virtual void OnStartLevel(int world, int level, int encounters, float playerHp, int playerArmor,
                              int playerMaxArmor, LevelType levelType) = 0;
    virtual void OnStartEncounter(float totalOpponentHp, EncounterType encounterType) = 0;
    virtual void OnFinishEncounter(int encounter, EncounterType encounterType) = 0;
    virtual void OnPlayerKilled() = 0;
    virtual void Hide() = 0;

    // Bars and numbers.
    virtual void UpdateHp(float currentHp, float currentArmor, bool forOpponent, bool instant) = 0;
    virtual void UpdatePlayerHpOnVehicleSteal(float playerHp, int playerArmor) = 0;
    virtual void UpdatePlayerMaxArmor(int playerMaxArmor) = 0;
    virtual void ShowArmorBar() = 0;
    // The point is the hit point in the game camera's viewport coordinates.
    virtual void ShowDamage(float damage, float x, float y, float z) = 0;
    // A text key; empty shows one of the display's random messages.
    virtual void ShowMessage(const std::string& message) = 0;

    // Weapons.
    virtual void SetWeapons() = 0;
    virtual void HideWeaponSlots() = 0;
    virtual void OnWeaponSwitched(const std::string& weaponId, int minDmg, int maxDmg) = 0;
    // Real-time end of the start delay and its length.
    virtual void SetWeaponDelay(float delayEndsTime, float delayTime) = 0;
    virtual void RefreshWeaponButton(Gunner* gunner) = 0;

    // Markers and hints (the dodge, weapon and grenade hints stop game time while shown).
    virtual void ShowUiTargets(const std::vector<DestroyablePart*>& targets) = 0;
    virtual void ShowUiTarget(Runtime::Transform* target) = 0;
    virtual void ShowBossTarget(Runtime::Transform* target) = 0;
    virtual void HideBossTarget() = 0;
    virtual void ShowGrenadeHintMessage(Runtime::Transform* target) = 0;
    virtual void HideGrenadeHintMessage() = 0;
    virtual void ShowDodgeHint() = 0;
    virtual void HideDodgeHint() = 0;

protected:
    IGameplayHud() = default;
    IGameplayHud(const IGameplayHud&) = default;
    IGameplayHud& operator=(const IGameplayHud&) = default;
};

class NullGameplayHud : public IGameplayHud {
public:
    [[nodiscard]] IGameInput* Input() override { return nullptr; }
    void OnStartLevel(int, int, int, float, int, int, LevelType) override {}
    void OnStartEncounter(float, EncounterType) override {}
    void OnFinishEncounter(int, EncounterType) override {}
    void OnPlayerKilled() override {}
    void Hide() override {}
    void UpdateHp(float, float, bool, bool) override {}
    void UpdatePlayerHpOnVehicleSteal(float, int) override {}
    void UpdatePlayerMaxArmor(int) override {}
    void ShowArmorBar() override {}
    void ShowDamage(float, float, float, float) override {}
    void ShowMessage(const std::string&) override {}
    void SetWeapons() override {}
    void HideWeaponSlots() override {}
    void OnWeaponSwitched(const std::string&, int, int) override {}
    void SetWeaponDelay(float, float) override {}
    void RefreshWeaponButton(Gunner*) override {}
    void ShowUiTargets(const std::vector<DestroyablePart*>&) override {}
    void ShowUiTarget(Runtime::Transform*) override {}
    void ShowBossTarget(Runtime::Transform*) override {}
    void HideBossTarget() override {}
    void ShowGrenadeHintMessage(Runtime::Transform*) override {}
    void HideGrenadeHintMessage() override {}
    void ShowDodgeHint() override {}
    void HideDodgeHint() override {}
};

} // namespace Game
