/*
 * Computes weapon damage and firing interval, and looks up upgrade rows, vehicles and weapons in
 * the player's tuning data. Upgrade lookups by type first choose a table through
 * `GetUpgradeTable`, then share the bounds check in `Row` with the fixed-table getters. Returned
 * pointers refer to elements of the configuration's vectors, so they must not outlive a change to
 * them.
 */
#include "game/records/PlayerConfig.h"

#include "core/diagnostics/Exceptions.h"
#include "runtime/random/Random.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {
const Upgrade* Row(const std::vector<Upgrade>& table, int lvl) {
    if (lvl < 0 || static_cast<std::size_t>(lvl) >= table.size())
        return nullptr;
    return &table[static_cast<std::size_t>(lvl)];
}

// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. A value of 0.4 rounds to 0 and
// is raised to 1, so a hit costs at least one point.
std::int32_t RoundedDamage(float value) {
    return std::max(1, static_cast<std::int32_t>(std::nearbyint(value)));
}
} // namespace

std::int32_t WeaponData::GetDamage(Runtime::Random& random) const {
    const float value = static_cast<float>(damage) * damageModifier;
    if (!applyRandom)
        return RoundedDamage(value);
    // `randomRange` may lie on either side of 1, so the bounds are put in order first: a value of
    // 10 draws between 8 and 10 with 0.8, and between 10 and 12 with 1.2.
    return RoundedDamage(random.Range(std::min(value * randomRange, value), std::max(value * randomRange, value)));
}

std::int32_t WeaponData::GetDamage() const {
    return GetDamage(Runtime::Random::Global());
}

// A modifier of 0, below 0 or not a number would stop the weapon or make it fire every step: it
// counts as 1, whoever set it (records, stats, a truck's respawned gunners).
float WeaponData::GetRateOfFire() const {
    const bool usable = std::isfinite(fireRateModifier) && fireRateModifier > 0.0f;
    // Division makes a larger modifier shorten the result: 0.5 with a modifier of 2 gives 0.25.
    return rateOfFire / (usable ? fireRateModifier : 1.0f);
}

const Upgrade* PlayerConfig::GetDmgUpgrade(int lvl) const {
    return Row(dmgUpgrades, lvl);
}
const Upgrade* PlayerConfig::GetArmorUpgrade(int lvl) const {
    return Row(armorUpgrades, lvl);
}
const Upgrade* PlayerConfig::GetEarningsUpgrade(int lvl) const {
    return Row(earningsUpgrades, lvl);
}

const std::vector<Upgrade>* PlayerConfig::GetUpgradeTable(UpgradeType type) const {
    switch (type) {
    case UpgradeType::hp:
        return &armorUpgrades;
    case UpgradeType::dmg:
        return &dmgUpgrades;
    case UpgradeType::earnings:
        return &earningsUpgrades;
    }
    Velmora::Exceptions::Throw(
        Velmora::ArgumentOutOfRangeException("type", "Specified argument was out of the range of valid values."));
    return nullptr;
}

const Upgrade* PlayerConfig::GetUpgrade(UpgradeType type, int lvl) const {
    const std::vector<Upgrade>* table = GetUpgradeTable(type);
    return table != nullptr ? Row(*table, lvl) : nullptr;
}

int PlayerConfig::GetMaxUpgradeLevel(UpgradeType type) const {
    const std::vector<Upgrade>* table = GetUpgradeTable(type);
    // Levels start at 0, so a table of 5 rows has maximum 4 and an empty table gives -1.
    return table != nullptr ? static_cast<int>(table->size()) - 1 : -1;
}

const PlayerVehicleData* PlayerConfig::GetPlayerVehicle(std::string_view id) const {
    const auto found = std::find_if(playerVehicles.begin(), playerVehicles.end(),
                                    [&](const PlayerVehicleData& vehicle) { return vehicle.vehicleId == id; });
    return found != playerVehicles.end() ? &*found : nullptr;
}

const WeaponData* PlayerConfig::GetPlayerWeapon(std::string_view id) const {
    const auto found = std::find_if(playerWeapons.begin(), playerWeapons.end(),
                                    [&](const WeaponData& weapon) { return weapon.weaponId == id; });
    return found != playerWeapons.end() ? &*found : nullptr;
}

} // namespace Game
