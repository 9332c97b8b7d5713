#pragma once

#include "game/records/GameEnums.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Game {

class LevelsConfig;
class PlayerConfig;
class SaveData;
struct PlayerVehicleData;
struct Upgrade;

// The arithmetic of coins and player strength over the records alone: the game controller owns
// the state, the player and the saving; these functions only compute.
namespace Economy {

// To the nearest integer, halves to the even neighbour.
[[nodiscard]] std::int64_t RoundHalfEven(double value);

// The row an upgrade level reads for the player's stats: past the table's end the last row, below
// 0 the first; null only for an empty table (a content error).
[[nodiscard]] const Upgrade* StatRow(const std::vector<Upgrade>& table, int level);
[[nodiscard]] const Upgrade* StatRow(const PlayerConfig& config, UpgradeType type, int level);

// What the level start passes to the player.
struct PlayerStrength {
    float hitPoints = 0.0f;      // the hp row's parameter times health %, rounded half to even
    float fireRateFactor = 1.0f; // fireRate %
    float damageFactor = 1.0f;   // the dmg row's parameter times firePower %
    float randomRange = 0.0f;    // the dmg row's additional parameter
};
// Nothing when the hp or dmg table is empty.
[[nodiscard]] std::optional<PlayerStrength> GetPlayerStrength(const PlayerConfig& config, const SaveData& save,
                                                              const PlayerVehicleData& vehicle);

// The reward of a level whose destroyed enemies are worth `destroyedRewards` coins: times the loop
// factor, the earnings row's parameter (1 for an empty table) and the vehicle's extra cash plus 1
// (no vehicle: 1), in single precision, rounded half to even.
[[nodiscard]] std::int64_t LevelReward(std::int64_t destroyedRewards, const LevelsConfig& levels,
                                       const PlayerConfig& config, const SaveData& save,
                                       const PlayerVehicleData* vehicle);

// The armour a shop sells: the hp row's parameter times the armour share, rounded half to even
// (0 for an empty table).
[[nodiscard]] std::int32_t ArmorToBuy(const PlayerConfig& config, const SaveData& save);

// Armour, drone and extra weapons end with the world: the default weapon (the first) stays.
void ResetItems(SaveData& save);

// The cost that offline time is paid on: the smallest next-level cost of the three upgrades,
// the next level capped at the table's highest, a missing row counting as 30.
[[nodiscard]] std::int64_t OfflineBaseCost(const PlayerConfig& config, const SaveData& save);
// The earnings of `minutesAway` minutes away (fractional); nothing under one minute (also for a
// clock set back).
[[nodiscard]] std::optional<std::int64_t> OfflineEarnings(const PlayerConfig& config, const SaveData& save,
                                                          double minutesAway);
// The stored earnings after a new computation: replaced only by a larger value.
[[nodiscard]] std::int64_t KeepLargerOfflineEarnings(std::int64_t stored, std::optional<std::int64_t> computed);

// The coin value a chunk of missions is priced on: the largest cost, over the three upgrades, of
// the row at the current level + 1 capped at the highest level; 1000 where there is none.
[[nodiscard]] std::int64_t MissionRewardBase(const PlayerConfig& config, const SaveData& save);

} // namespace Economy
} // namespace Game
