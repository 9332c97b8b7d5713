// The economy and vehicle-ownership operations of the game controller: the controller's share
// (stored properties, the player, the interface, saving); the arithmetic lives with the records.
#include "game/GameController.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/records/DefinedStrings.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "game/IGameplayHud.h"
#include "game/economy/Economy.h"
#include "game/missions/MissionsController.h"
#include "game/vehicles/VehicleOwnership.h"
#include "runtime/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Velmora::Core;
using Velmora::DateTime;
using Velmora::TimeSpan;

} // namespace

// --- Economy ------------------------------------------------------------------------------------

void GameController::SetStats() {
    // Needs a spawned player, the configuration and a current vehicle record; until all three are
    // there the call does nothing and logs nothing.
    auto* player = Player();
    if (player == nullptr || !playerConfig || currentPlayerVehicleData == nullptr)
        return;
    const auto strength = Economy::GetPlayerStrength(*playerConfig, *saveData, *currentPlayerVehicleData);
    if (!strength) {
        Velmora::Log::Error("The upgrade tables are empty; the player keeps its stats.");
        return;
    }
    player->SetStats(strength->hitPoints, strength->fireRateFactor, strength->damageFactor, playerConfig->playerWeapons,
                     strength->randomRange);
}

std::int64_t GameController::GetLastLevelReward() const {
    // Adds up the destroyed enemies of every encounter, not just the current one. An enemy whose
    // object is gone is skipped, so ask for the reward while the level's enemies are still held.
    std::int64_t sum = 0;
    for (const auto& encounter : enemies)
        for (const auto& enemy : encounter)
            if (const auto* held = enemy.Get(); held != nullptr && held->isDestroyed)
                sum += held->currencyReward;
    if (!levelsConfig || !playerConfig)
        return sum;
    return Economy::LevelReward(sum, *levelsConfig, *playerConfig, *saveData, currentPlayerVehicleData);
}

void GameController::AddBaseLevelReward() {
    // The reward is worked out anew at each call and nothing marks it as paid, so this belongs
    // once to a level's end.
    saveData->currencyCount += GetLastLevelReward();
    SaveData();
}

void GameController::BuyArmor() {
    if (!playerConfig || playerConfig->armorUpgrades.empty())
        return;
    // RefillArmor makes the same check itself; the one above also keeps the mission from counting
    // when there is nothing to buy.
    RefillArmor();
    if (missionsController)
        missionsController->ReportMissionProgress(MissionType::EquipKevlar, 1);
}

void GameController::RefillArmor() {
    if (!playerConfig || playerConfig->armorUpgrades.empty())
        return;
    const std::int32_t armor = Economy::ArmorToBuy(*playerConfig, *saveData);
    // Current and maximum get the same value, so the bar starts full. The record changes before
    // the player is looked up, so without a vehicle the armour still waits in it for
    // ApplyPlayerStats. Nothing is saved here; that is left to the caller.
    saveData->currentArmor = armor;
    saveData->maxArmor = armor;
    auto* player = Player();
    if (player == nullptr)
        return;
    player->SetArmor(armor);
    if (auto* hud = uiController != nullptr ? uiController->gameplayHud : nullptr) {
        const VehicleController* first = player->FirstVehicle();
        hud->UpdatePlayerMaxArmor(armor);
        hud->ShowArmorBar();
        hud->UpdateHp(first != nullptr ? first->currentHp : 0.0f, static_cast<float>(armor), false, true);
    }
}

void GameController::BuyDrone() {
    // Set in the record first, so that a vehicle spawned later gets its drone through
    // ApplyPlayerStats even when there is no player now.
    saveData->hasDroneUpgrade = true;
    if (auto* player = Player())
        player->SetDrone(true);
}

void GameController::ResetItems() {
    Economy::ResetItems(*saveData);
}

void GameController::UpdateOfflineEarnings(bool clear) {
    if (!offlineEarnings || !lastOnlineTime)
        return;
    if (clear) {
        offlineEarnings->Value(0);
    } else if (playerConfig) {
        // Divided as doubles so that parts of a minute count: 90 seconds away give 1.5, not 1.
        const double minutes =
            static_cast<double>(Now().ticks - lastOnlineTime->Value().ticks) / static_cast<double>(TimeSpan::TicksPerMinute);
        offlineEarnings->Value(Economy::KeepLargerOfflineEarnings(
            offlineEarnings->Value(), Economy::OfflineEarnings(*playerConfig, *saveData, minutes)));
    }
    if (auto* data = Core::Data(); data != nullptr && IsSaving())
        data->SaveProperty(DefinedStrings::offlineEarningsDataKey);
    // Comes last because the minutes above are measured from the time stored before this call.
    UpdateLastOnlineTime();
}

// --- Vehicle ownership ---------------------------------------------------------------------------
// The rules live in VehicleOwnership; the controller saves, selects and tells the interface.

const PlayerVehicleData* GameController::GetNextVehicle() const {
    return playerConfig ? VehicleOwnership::GetNextVehicle(*playerConfig, *saveData) : nullptr;
}

void GameController::StartUnlockingNextVehicle() {
    // The start of the wait goes into the record; this method does not save it.
    if (playerConfig)
        VehicleOwnership::StartUnlockingNextVehicle(*playerConfig, *saveData, Now());
}

TimeSpan GameController::TimeToUnlockNextVehicle() const {
    return saveData ? VehicleOwnership::TimeToUnlockNextVehicle(*saveData, Now()) : TimeSpan{};
}

TimeSpan GameController::NewVehicleNotificationSpan() const {
    // With no timed vehicle left the date is stale: a future one would announce a car that never comes.
    return GetNextVehicle() != nullptr ? TimeToUnlockNextVehicle() : TimeSpan{};
}

void GameController::CheckForNewVehicle() {
    if (!playerConfig)
        return;
    // Null when no vehicle is due, which makes the check cheap to repeat: the save and the
    // announcement below happen only for an unlocked vehicle.
    const PlayerVehicleData* next = VehicleOwnership::UnlockDueVehicle(*playerConfig, *saveData, Now());
    if (next == nullptr)
        return;
    SaveData();
    if (uiController != nullptr) {
        uiController->newCarUnlockedHud->TryShow(*next);
        uiController->menuHud->SetNewVehiclePanel();
    }
}

const PlayerVehicleData* GameController::GetNextLevelVehicle() {
    if (!playerConfig)
        return nullptr;
    // Reads like a query, but each call that returns a vehicle also saves, so it is not one to
    // make every frame.
    const PlayerVehicleData* vehicle = VehicleOwnership::GetNextLevelVehicle(*playerConfig, *saveData);
    if (vehicle != nullptr)
        SaveData();
    return vehicle;
}

const PlayerVehicleData* GameController::UnlockNextLevelVehicle() {
    const PlayerVehicleData* vehicle =
        playerConfig ? VehicleOwnership::UnlockNextLevelVehicle(*playerConfig, *saveData) : nullptr;
    if (vehicle != nullptr)
        SaveData();
    return vehicle;
}

bool GameController::CanVehicleBeRent(const std::string& id) const {
    return playerConfig && VehicleOwnership::CanVehicleBeRent(*playerConfig, *saveData, id, Now());
}

bool GameController::RentVehicle(const std::string& id) {
    // A refused rental leaves the selected vehicle alone. After a granted one, the save in
    // SetPlayerVehicle also commits what the rental changed in the record.
    if (!playerConfig || !VehicleOwnership::RentVehicle(*playerConfig, *saveData, id, Now()))
        return false;
    return SetPlayerVehicle(id);
}

void GameController::ClearRentVehicle() {
    // Saves only when there was a rental to clear.
    if (VehicleOwnership::ClearRentVehicle(*saveData))
        SaveData();
}

bool GameController::SetPlayerVehicle(const std::string& id) {
    // Checked before anything else, so an unknown id neither counts for the mission nor reaches
    // the record.
    if (!playerConfig || playerConfig->GetPlayerVehicle(id) == nullptr) {
        Velmora::Log::Error("No vehicle record has the id '" + id + "'; the vehicle stays as it is.");
        return false;
    }
    if (missionsController)
        missionsController->ReportMissionProgress(MissionType::ChangeCar, 1);
    // The id is stored and saved before the spawn, which gets no override. The result returned is
    // that of the spawn.
    saveData->currentVehicleId = id;
    SaveData();
    return SpawnPlayer(false, {}, 0.0f);
}

} // namespace Game
