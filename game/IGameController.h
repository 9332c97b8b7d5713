#pragma once

#include "game/records/GameEnums.h"

#include <cstdint>
#include <string_view>

namespace Game {

class ActorController;
class IGameplayHud;
class PlayerConfig;
class SaveData;
class VehicleController;

enum class GameState : std::int32_t { Menu = 0, LoadingEncounter = 1, Playing = 2, EncounterEnd = 3, LevelEnd = 4 };

// What actors (the player, the drone, the enemies) ask of the game flow. `GameController`
// implements it; tests give actors a small stand-in instead of a whole game.
class IGameController {
public:
    virtual ~IGameController() = default;

    [[nodiscard]] virtual GameState GetCurrentGameState() const = 0;
    // A vehicle of `actor` has lost its last hit point.
    virtual void ActorVehicleDestroyed(ActorController& actor, VehicleController& vehicle) = 0;
    // The player drove into an encounter's skip trigger.
    virtual void SkipEncounter() = 0;

    // The save record (null before it is loaded); every change of it ends with `SaveData()`.
    [[nodiscard]] virtual Game::SaveData* GetSaveData() = 0;
    virtual void SaveData() = 0;
    // The player's tuning data; null when none is loaded.
    [[nodiscard]] virtual const PlayerConfig* GetPlayerConfig() const = 0;

    // Mission progress from game events (nothing without missions).
    virtual void ReportMissionProgress(MissionType missionType, int progressAmount) = 0;
    virtual void ReportMissionWeaponProgress(MissionType missionType, int progressAmount, std::string_view weapon) = 0;

    // The in-level heads-up display; null before it exists.
    [[nodiscard]] virtual IGameplayHud* GetGameplayHud() = 0;
    // The game camera's current view.
    [[nodiscard]] virtual CameraType GetCurrentCameraType() const = 0;

protected:
    IGameController() = default;
    IGameController(const IGameController&) = default;
    IGameController& operator=(const IGameController&) = default;
};

} // namespace Game
