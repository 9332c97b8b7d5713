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
#include "runtime/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Velmora::Core;
using Velmora::DateTime;
using Velmora::TimeSpan;

bool Owns(const SaveData& save, const std::string& id) {
    return std::find(save.unlockedVehicles.begin(), save.unlockedVehicles.end(), id) != save.unlockedVehicles.end();
}

} // namespace

// --- Economy ------------------------------------------------------------------------------------

void GameController::SetStats() {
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
    saveData->currencyCount += GetLastLevelReward();
    SaveData();
}

void GameController::BuyArmor() {
    if (!playerConfig || playerConfig->armorUpgrades.empty())
        return;
    RefillArmor();
    if (missionsController)
        missionsController->ReportMissionProgress(MissionType::EquipKevlar, 1);
}

void GameController::RefillArmor() {
    if (!playerConfig || playerConfig->armorUpgrades.empty())
        return;
    const std::int32_t armor = Economy::ArmorToBuy(*playerConfig, *saveData);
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
        const double minutes =
            static_cast<double>(Now().ticks - lastOnlineTime->Value().ticks) / static_cast<double>(TimeSpan::TicksPerMinute);
        offlineEarnings->Value(Economy::KeepLargerOfflineEarnings(
            offlineEarnings->Value(), Economy::OfflineEarnings(*playerConfig, *saveData, minutes)));
    }
    if (auto* data = Core::Data(); data != nullptr && IsSaving())
        data->SaveProperty(DefinedStrings::offlineEarningsDataKey);
    UpdateLastOnlineTime();
}

// --- Vehicle ownership ---------------------------------------------------------------------------

const PlayerVehicleData* GameController::GetNextVehicle() const {
    if (!playerConfig)
        return nullptr;
    for (const auto& id : playerConfig->timeUnlockableVehicles) {
        if (Owns(*saveData, id) || (saveData->fbLoginVariant == 2 && id == playerConfig->fbLoginVehicle))
            continue;
        return playerConfig->GetPlayerVehicle(id);
    }
    return nullptr;
}

void GameController::StartUnlockingNextVehicle() {
    if (GetNextVehicle() == nullptr)
        return;
    saveData->nexVehicleUnlockDate.ticks =
        Now().ticks + static_cast<std::int64_t>(static_cast<double>(playerConfig->unlockingNewCarTime) * TimeSpan::TicksPerHour);
}

TimeSpan GameController::TimeToUnlockNextVehicle() const {
    return {saveData ? saveData->nexVehicleUnlockDate.ticks - Now().ticks : 0};
}

void GameController::CheckForNewVehicle() {
    const PlayerVehicleData* next = GetNextVehicle();
    if (next == nullptr || TimeToUnlockNextVehicle().ticks >= TimeSpan::TicksPerSecond)
        return;
    saveData->unlockedVehicles.push_back(next->vehicleId);
    StartUnlockingNextVehicle();
    SaveData();
    if (uiController != nullptr) {
        uiController->newCarUnlockedHud->TryShow(*next);
        uiController->menuHud->SetNewVehiclePanel();
    }
}

const PlayerVehicleData* GameController::GetNextLevelVehicle() {
    if (!playerConfig)
        return nullptr;
    const auto& track = playerConfig->levelUnlockableVehicles;
    const auto qualifies = [this](const std::string& id) {
        return !Owns(*saveData, id) && !(saveData->fbLoginVariant == 2 && id == playerConfig->fbLoginVehicle);
    };
    if (std::none_of(track.begin(), track.end(), qualifies))
        return nullptr;
    const auto count = static_cast<int>(track.size());
    const auto index = [&] { return std::max(saveData->nextLevelVehicleIndex - 1, 0) % count; };
    while (!qualifies(track[static_cast<std::size_t>(index())]))
        ++saveData->nextLevelVehicleIndex;
    SaveData();
    return playerConfig->GetPlayerVehicle(track[static_cast<std::size_t>(index())]);
}

const PlayerVehicleData* GameController::UnlockNextLevelVehicle() {
    const PlayerVehicleData* vehicle = GetNextLevelVehicle();
    if (vehicle != nullptr) {
        saveData->unlockedVehicles.push_back(vehicle->vehicleId);
        SaveData();
    }
    return vehicle;
}

bool GameController::CanVehicleBeRent(const std::string& id) const {
    if (!playerConfig)
        return false;
    const auto& rentable = playerConfig->rentVehicles;
    if (std::find(rentable.begin(), rentable.end(), id) == rentable.end() || Owns(*saveData, id))
        return false;
    const auto entry = std::find_if(saveData->rents.begin(), saveData->rents.end(),
                                    [&id](const RentSaveData& rent) { return rent.vehicleId == id; });
    return entry == saveData->rents.end() || entry->nextRentTime.ticks - Now().ticks < TimeSpan::TicksPerSecond;
}

bool GameController::RentVehicle(const std::string& id) {
    const PlayerVehicleData* vehicle = playerConfig ? playerConfig->GetPlayerVehicle(id) : nullptr;
    if (vehicle == nullptr || !CanVehicleBeRent(id))
        return false;
    auto entry = std::find_if(saveData->rents.begin(), saveData->rents.end(),
                              [&id](const RentSaveData& rent) { return rent.vehicleId == id; });
    if (entry == saveData->rents.end())
        entry = saveData->rents.insert(saveData->rents.end(), RentSaveData{id, {}});
    entry->nextRentTime.ticks =
        Now().ticks + static_cast<std::int64_t>(static_cast<double>(vehicle->rentDelay) * TimeSpan::TicksPerHour);
    // A second rental keeps the vehicle to return to: else the player ends in one they do not own.
    if (saveData->resetToVehicle.empty())
        saveData->resetToVehicle = saveData->currentVehicleId;
    return SetPlayerVehicle(id);
}

void GameController::ClearRentVehicle() {
    if (saveData->resetToVehicle.empty())
        return;
    saveData->currentVehicleId = saveData->resetToVehicle;
    saveData->resetToVehicle.clear();
    SaveData();
}

bool GameController::SetPlayerVehicle(const std::string& id) {
    if (!playerConfig || playerConfig->GetPlayerVehicle(id) == nullptr) {
        Velmora::Log::Error("No vehicle record has the id '" + id + "'; the vehicle stays as it is.");
        return false;
    }
    if (missionsController)
        missionsController->ReportMissionProgress(MissionType::ChangeCar, 1);
    saveData->currentVehicleId = id;
    SaveData();
    return SpawnPlayer(false, {}, 0.0f);
}

} // namespace Game
