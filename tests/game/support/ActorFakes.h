/*
 * Turns the calls an actor makes on the game flow, the display and its gunner into short text
 * lines that a test can compare. The test owns the CallLog and gives the same one to each fake, so
 * it must outlive them. The controller's queries answer from public fields that the test sets, and
 * add no line. Aiming and shooting are also kept out of the log: the gunner stores the last target
 * and counts the shots.
 */
#pragma once

#include "game/IGameController.h"
#include "game/IGameplayHud.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/weapons/Gunner.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"

#include <glm/vec3.hpp>

#include <string>
#include <utility>
#include <vector>

// Stand-ins for what actors talk to, each writing what it is asked into one shared log, so a test
// reads the order of everything that happened.
namespace GameTesting {

using CallLog = std::vector<std::string>;

// to_string writes six decimals; the trailing zeros go first, then a bare point. 1.5 passes
// through "1.500000" to "1.5", and 100 through "100." to "100", because the point stops the cut
// before the whole part's zeros.
inline std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

inline std::string Vector(glm::vec3 value) {
    return "(" + Number(value.x) + ", " + Number(value.y) + ", " + Number(value.z) + ")";
}

// The game flow an actor reports to: state, save record, tuning data, heads-up display.
class FakeGameController final : public Game::IGameController {
public:
    explicit FakeGameController(CallLog& log) : log_(log) {}

    Game::GameState state = Game::GameState::Playing;
    // Handed out by address, so what an actor changes in the record can be read here. The class
    // has a method of the same name, which is why the type is written with its namespace.
    Game::SaveData save;
    Game::PlayerConfig config;
    // Not owned, and null until a test sets it; GetGameplayHud passes that null on.
    Game::IGameplayHud* hud = nullptr;
    Game::CameraType cameraType = Game::CameraType::Back;

    [[nodiscard]] Game::GameState GetCurrentGameState() const override { return state; }
    void ActorVehicleDestroyed(Game::ActorController& /*actor*/, Game::VehicleController& /*vehicle*/) override {
        log_.push_back("flow vehicle destroyed");
    }
    void SkipEncounter() override { log_.push_back("flow skip encounter"); }
    [[nodiscard]] Game::SaveData* GetSaveData() override { return &save; }
    // Notes the request only; nothing is stored.
    void SaveData() override { log_.push_back("flow save"); }
    [[nodiscard]] const Game::PlayerConfig* GetPlayerConfig() const override { return &config; }
    // The type is written as its enumeration number, so a type of value 2 with progress 1 reads
    // "mission 2 +1". Reordering the enumeration would change the expected lines.
    void ReportMissionProgress(Game::MissionType missionType, int progressAmount) override {
        log_.push_back("mission " + std::to_string(static_cast<int>(missionType)) + " +" +
                       std::to_string(progressAmount));
    }
    // The same line with the weapon added at the end, as in "mission 2 +1 uzi".
    void ReportMissionWeaponProgress(Game::MissionType missionType, int progressAmount,
                                     std::string_view weapon) override {
        log_.push_back("mission " + std::to_string(static_cast<int>(missionType)) + " +" +
                       std::to_string(progressAmount) + " " + std::string(weapon));
    }
    [[nodiscard]] Game::IGameplayHud* GetGameplayHud() override { return hud; }
    [[nodiscard]] Game::CameraType GetCurrentCameraType() const override { return cameraType; }

private:
    CallLog& log_;
};

// A heads-up display that writes the calls actors make.
class RecordingHud final : public Game::NullGameplayHud {
public:
    // Calls not overridden below go to NullGameplayHud and add no line here.
    explicit RecordingHud(CallLog& log) : log_(log) {}

    void ShowMessage(const std::string& message) override { log_.push_back("hud message " + message); }
    void ShowDodgeHint() override { log_.push_back("hud show dodge hint"); }
    void HideDodgeHint() override { log_.push_back("hud hide dodge hint"); }
    // Both damage bounds share one line, as in "hud weapon uzi 5..10".
    void OnWeaponSwitched(const std::string& weaponId, int minDmg, int maxDmg) override {
        log_.push_back("hud weapon " + weaponId + " " + std::to_string(minDmg) + ".." + std::to_string(maxDmg));
    }
    void SetWeaponDelay(float delayEndsTime, float delayTime) override {
        log_.push_back("hud delay " + Number(delayEndsTime) + " " + Number(delayTime));
    }
    // A null gunner is a valid argument and is written as "none".
    void RefreshWeaponButton(Game::Gunner* gunner) override {
        log_.push_back("hud refresh " + (gunner != nullptr ? gunner->weaponData.weaponId : std::string("none")));
    }

private:
    CallLog& log_;
};

// A gunner that writes what its actor asks of it and fires nothing.
class RecordingGunner final : public Runtime::Cloneable<RecordingGunner, Game::Gunner> {
public:
    RecordingGunner() = default;
    // A clone writes to the same log as its source, but its target and shot count start afresh
    // because they are not copied.
    RecordingGunner(const RecordingGunner& other) : Cloneable(other), log(other.log) {}

    // May stay null, in which case the gunner works without writing.
    CallLog* log = nullptr;
    // Where the last aim went, and at which node.
    glm::vec3 lastTarget{0.0f};
    Runtime::Transform* lastTargetNode = nullptr;
    int shots = 0;

    // The real Gunner's step runs first here, as in the reset and disable overrides, so its state
    // is kept up and the line is written once that step is done.
    void Initialize() override {
        Gunner::Initialize();
        Write("initialize");
    }
    void ResetDelayTime() override {
        Gunner::ResetDelayTime();
        Write("reset delay");
    }
    // The base class is not called, so input is noted and sets nothing off.
    void OnInputChanged(bool input) override { Write(input ? "finger down" : "finger up"); }
    void RotateBodyToTarget(glm::vec3 target) override { lastTarget = target; }
    // Replaces the shot entirely: the target is stored and the call counted, while the layer mask
    // and random offset are ignored.
    void TryShot(std::uint32_t /*layerMask*/, Runtime::Transform* target, glm::vec3 targetPosition,
                 glm::vec3 /*randomOffset*/) override {
        lastTargetNode = target;
        lastTarget = targetPosition;
        ++shots;
    }
    void DisableGunner() override {
        Gunner::DisableGunner();
        Write("disable");
    }

private:
    // Puts the weapon's id in front, as in "uzi disable", so several gunners can share a log and
    // still be told apart.
    void Write(const std::string& what) const {
        if (log != nullptr)
            log->push_back(weaponData.weaponId + " " + what);
    }
};

} // namespace GameTesting
