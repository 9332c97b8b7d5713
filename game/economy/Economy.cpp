/*
 * Computes player strength, rewards and prices from configuration tables and the save. Two row
 * rules feed the formulas: StatRow reads the row of the current level for stats and factors,
 * NextRow the row one level up for costs. Products are formed in float and go through
 * RoundHalfEven where a whole number is due. Only ResetItems changes the save; the other functions
 * leave their inputs untouched.
 */
#include "game/economy/Economy.h"

#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game::Economy {

namespace {

constexpr UpgradeType kUpgradeTypes[] = {UpgradeType::hp, UpgradeType::dmg, UpgradeType::earnings};

// The row of the level after the current one, the level capped at the table's highest.
const Upgrade* NextRow(const PlayerConfig& config, const SaveData& save, UpgradeType type) {
    // A negative saved level counts as 0, so -2 reads row 1. At the highest level the same row is
    // read again: level 10 of 10 gives 10.
    const int next = std::min(std::max(save.GetUpgradeLevel(type), 0) + 1, config.GetMaxUpgradeLevel(type));
    return config.GetUpgrade(type, next);
}

} // namespace

// Relies on nearbyint under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. NaN and both
// infinities give 0, while finite values beyond the range stop at its ends.
std::int64_t RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    // The largest int64 becomes 2^63 as a double, which no longer fits the type, so equality must
    // be caught too; casting it would be undefined.
    if (rounded >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

const Upgrade* StatRow(const std::vector<Upgrade>& table, int level) {
    if (table.empty())
        return nullptr;
    // With five rows, level 7 reads row 4 and level -1 row 0. The pointer leads into the caller's
    // table and lasts only as long as that table is unchanged.
    return &table[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(table.size()) - 1))];
}

const Upgrade* StatRow(const PlayerConfig& config, UpgradeType type, int level) {
    const std::vector<Upgrade>* table = config.GetUpgradeTable(type);
    return table != nullptr ? StatRow(*table, level) : nullptr;
}

std::optional<PlayerStrength> GetPlayerStrength(const PlayerConfig& config, const SaveData& save,
                                                const PlayerVehicleData& vehicle) {
    const Upgrade* hp = StatRow(config.armorUpgrades, save.armorUpgradeLevel);
    const Upgrade* dmg = StatRow(config.dmgUpgrades, save.dmgUpgradeLevel);
    if (hp == nullptr || dmg == nullptr)
        return std::nullopt;
    PlayerStrength strength;
    // Parameter 125 at health 50 is 62.5, which rounds to 62 hit points. The two factors below
    // stay unrounded.
    strength.hitPoints = static_cast<float>(
        RoundHalfEven(static_cast<double>(hp->parameter * static_cast<float>(vehicle.health) / 100.0f)));
    strength.fireRateFactor = static_cast<float>(vehicle.fireRate) / 100.0f;
    strength.damageFactor = dmg->parameter * static_cast<float>(vehicle.firePower) / 100.0f;
    strength.randomRange = dmg->additionalParameter;
    return strength;
}

std::int64_t LevelReward(std::int64_t destroyedRewards, const LevelsConfig& levels, const PlayerConfig& config,
                         const SaveData& save, const PlayerVehicleData* vehicle) {
    // Loop 0 gives a factor of 1; a modifier of 0.5 in loop 2 gives 2.
    const float loop = levels.newLoopEarningsModifier * static_cast<float>(save.currentLoop) + 1.0f;
    const Upgrade* earnings = StatRow(config.earningsUpgrades, save.earningsUpgradeLevel);
    const float factor = earnings != nullptr ? earnings->parameter : 1.0f;
    const float extraCash = vehicle != nullptr ? vehicle->extraCash : 0.0f;
    // 100 coins with loop factor 2, earnings factor 1.5 and extra cash 0.25 give 100 * 2 * 1.5 *
    // 1.25 = 375.
    const float reward = static_cast<float>(destroyedRewards) * loop * factor * (extraCash + 1.0f);
    return RoundHalfEven(static_cast<double>(reward));
}

std::int32_t ArmorToBuy(const PlayerConfig& config, const SaveData& save) {
    const Upgrade* hp = StatRow(config.armorUpgrades, save.armorUpgradeLevel);
    if (hp == nullptr)
        return 0;
    // A parameter of 75 with a share of 0.5 is 37.5, which rounds to 38.
    return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(hp->parameter * config.armorPercentage)));
}

void ResetItems(SaveData& save) {
    save.currentArmor = 0;
    save.hasDroneUpgrade = false;
    // The size test matters for an empty list, to which resize(1) would add a default entry.
    if (save.currentWeapons.size() > 1)
        save.currentWeapons.resize(1);
}

std::int64_t OfflineBaseCost(const PlayerConfig& config, const SaveData& save) {
    std::int64_t cheapest = std::numeric_limits<std::int64_t>::max();
    for (const UpgradeType type : kUpgradeTypes) {
        const Upgrade* row = NextRow(config, save, type);
        // Costs of 50 and 80 beside a missing row give 30. Every type supplies a value, so the
        // starting maximum is not returned unless a cost equals it.
        cheapest = std::min(cheapest, row != nullptr ? row->cost : std::int64_t{30});
    }
    return cheapest;
}

std::optional<std::int64_t> OfflineEarnings(const PlayerConfig& config, const SaveData& save, double minutesAway) {
    // Written as a negation so that NaN is turned away as well.
    if (!(minutesAway >= 1.0))
        return std::nullopt;
    // Limited to the int32 range before the cast below. With 90.7 minutes away and a cap of 60, 60
    // minutes count; at 0.5 per minute and a base cost of 50 that earns 1500.
    const double whole = std::floor(std::min(minutesAway, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    const auto counted = std::min(config.maxOfflineTime, static_cast<std::int32_t>(whole));
    const float earnings = config.offlineEarningsPerMinute * static_cast<float>(counted) *
                           static_cast<float>(OfflineBaseCost(config, save));
    return RoundHalfEven(static_cast<double>(earnings));
}

std::int64_t KeepLargerOfflineEarnings(std::int64_t stored, std::optional<std::int64_t> computed) {
    // An absent or equal result keeps the stored amount.
    return computed && *computed > stored ? *computed : stored;
}

std::int64_t MissionRewardBase(const PlayerConfig& config, const SaveData& save) {
    std::int64_t largest = 0;
    for (const UpgradeType type : kUpgradeTypes) {
        const Upgrade* row = NextRow(config, save, type);
        // Costs of 200 and 400 beside a missing row give 1000, as the substitute competes like a
        // real cost.
        largest = std::max(largest, row != nullptr ? row->cost : std::int64_t{1000});
    }
    return largest;
}

} // namespace Game::Economy
