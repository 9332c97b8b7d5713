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
#include "game/missions/MissionsController.h"
#include "runtime/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Velmora::Core;
using Velmora::DateTime;
using Velmora::TimeSpan;

// To the nearest integer, halves to the even neighbour.
std::int64_t RoundHalfEven(float value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// The row of a level; past the table's end the last row (an empty table has none).
const Upgrade* StatRow(const std::vector<Upgrade>& table, int level) {
    if (table.empty())
        return nullptr;
    return &table[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(table.size()) - 1))];
}

bool Owns(const SaveData& save, const std::string& id) {
    return std::find(save.unlockedVehicles.begin(), save.unlockedVehicles.end(), id) != save.unlockedVehicles.end();
}

} // namespace

// --- Economy ------------------------------------------------------------------------------------

void GameController::SetStats() {
    auto* player = Player();
    if (player == nullptr || !playerConfig || currentPlayerVehicleData == nullptr)
        return;
    const Upgrade* hpRow = StatRow(playerConfig->armorUpgrades, saveData->armorUpgradeLevel);
    const Upgrade* dmgRow = StatRow(playerConfig->dmgUpgrades, saveData->dmgUpgradeLevel);
    if (hpRow == nullptr || dmgRow == nullptr) {
        Velmora::Log::Error("The upgrade tables are empty; the player keeps its stats.");
        return;
    }
    const auto& vehicle = *currentPlayerVehicleData;
    player->SetStats(static_cast<float>(RoundHalfEven(hpRow->parameter * static_cast<float>(vehicle.health) / 100.0f)),
                     static_cast<float>(vehicle.fireRate) / 100.0f,
                     dmgRow->parameter * static_cast<float>(vehicle.firePower) / 100.0f, dmgRow->additionalParameter);
}

std::int64_t GameController::GetLastLevelReward() const {
    std::int64_t sum = 0;
    for (const auto& encounter : enemies)
        for (const auto& enemy : encounter)
            if (const auto* held = enemy.Get(); held != nullptr && held->isDestroyed)
                sum += held->currencyReward;
    const float loopFactor =
        (levelsConfig ? levelsConfig->newLoopEarningsModifier : 0.0f) * static_cast<float>(saveData->currentLoop) + 1.0f;
    const Upgrade* row = playerConfig ? StatRow(playerConfig->earningsUpgrades, saveData->earningsUpgradeLevel) : nullptr;
    const float earnings = row != nullptr ? row->parameter : 1.0f;
    const float extraCash = currentPlayerVehicleData != nullptr ? currentPlayerVehicleData->extraCash : 0.0f;
    return RoundHalfEven(static_cast<float>(sum) * loopFactor * earnings * (extraCash + 1.0f));
}

void GameController::AddBaseLevelReward() {
    saveData->currencyCount += GetLastLevelReward();
    SaveData();
}

void GameController::BuyArmor() {
    const Upgrade* hpRow = playerConfig ? StatRow(playerConfig->armorUpgrades, saveData->armorUpgradeLevel) : nullptr;
    if (hpRow == nullptr)
        return;
    const auto armor = static_cast<std::int32_t>(RoundHalfEven(hpRow->parameter * playerConfig->armorPercentage));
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
    if (missionsController)
        missionsController->ReportMissionProgress(MissionType::EquipKevlar, 1);
}

void GameController::BuyDrone() {
    saveData->hasDroneUpgrade = true;
    if (auto* player = Player())
        player->SetDrone(true);
}

void GameController::ResetItems() {
    saveData->currentArmor = 0;
    saveData->hasDroneUpgrade = false;
    if (saveData->currentWeapons.size() > 1)
        saveData->currentWeapons.resize(1);
}

void GameController::UpdateOfflineEarnings(bool clear) {
    if (!offlineEarnings || !lastOnlineTime)
        return;
    if (clear) {
        offlineEarnings->Value(0);
    } else if (playerConfig) {
        const double minutes =
            static_cast<double>(Now().ticks - lastOnlineTime->Value().ticks) / static_cast<double>(TimeSpan::TicksPerMinute);
        if (minutes >= 1.0) {
            const auto counted = static_cast<float>(std::min<double>(playerConfig->maxOfflineTime, std::floor(minutes)));
            float baseCost = 0.0f;
            bool first = true;
            for (int type = 0; type < UpgradeTypeCount; ++type) {
                const auto upgrade = static_cast<UpgradeType>(type);
                const int next = std::min(saveData->GetUpgradeLevel(upgrade) + 1, playerConfig->GetMaxUpgradeLevel(upgrade));
                const Upgrade* row = playerConfig->GetUpgrade(upgrade, next);
                const float cost = row != nullptr ? static_cast<float>(row->cost) : 30.0f;
                baseCost = first ? cost : std::min(baseCost, cost);
                first = false;
            }
            const std::int64_t earned = RoundHalfEven(playerConfig->offlineEarningsPerMinute * counted * baseCost);
            if (earned > offlineEarnings->Value())
                offlineEarnings->Value(earned);
        }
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
    if (uiController != nullptr)
        uiController->newCarUnlockedHud->TryShow(next->vehicleName);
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
