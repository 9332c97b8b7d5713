#pragma once

#include "game/records/GameEnums.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {
class Random;
}

namespace Game {

// One player vehicle. Percentages apply to the upgrade parameters; `extraCash` is added to 1 as a
// reward factor; `rentDelay` is in hours.
struct PlayerVehicleData {
    std::string vehicleId;
    std::string vehicleName;   // text key
    std::string templatePath;  // resource path of the vehicle template
    std::string iconName;
    std::int32_t health = 100;
    std::int32_t firePower = 100;
    std::int32_t fireRate = 100;
    float extraCash = 0.0f;
    std::string extraLabelText; // text key, empty for none
    std::string iapKey;         // product key when sold for money
    float rentDelay = 0.0f;
};

// One row of an upgrade table: the cost of reaching it and the level's value.
struct Upgrade {
    std::int64_t cost = 0;
    float parameter = 1.0f;
    float additionalParameter = 0.0f;
};

struct ItemData {
    ItemType itemType = ItemType::weapon;
    std::string ID; // weapon id of a weapon item
};

struct WeaponData {
    std::string weaponId;
    float rateOfFire = 0.0f;
    std::int32_t damage = 0;
    bool applyRandom = false;
    std::int32_t bullets = 0;
    std::int32_t bulletsPerShot = 1;
    float coolDownTime = 0.0f;
    glm::vec4 frameColor{0.0f, 0.0f, 0.0f, 0.0f};
    float randomRange = 0.0f;
    float damageModifier = 0.0f;
    float fireRateModifier = 1.0f;

    // `damage` times `damageModifier`, drawn between that times `randomRange` and that when
    // `applyRandom`; rounded half to even and at least 1.
    [[nodiscard]] std::int32_t GetDamage(Runtime::Random& random) const;
    [[nodiscard]] std::int32_t GetDamage() const;
    // `rateOfFire` / `fireRateModifier`; a modifier of 0 or less, or not finite, counts as 1.
    [[nodiscard]] float GetRateOfFire() const;
};

// The player's tuning data: vehicles and their tracks, weapons, upgrade tables and shop stock.
class PlayerConfig {
public:
    std::string upgradesGoogleSheetUrl;
    std::string upgradesGoogleSheetName;
    std::vector<PlayerVehicleData> playerVehicles; // the first is the starting vehicle
    std::vector<std::string> timeUnlockableVehicles;
    std::vector<std::string> levelUnlockableVehicles;
    std::vector<std::string> iapUnlockableVehicles;
    std::vector<std::string> rentVehicles;
    std::string fbLoginVehicle;
    float unlockingNewCarTime = 0.0f; // hours between timed unlocks
    std::vector<Upgrade> dmgUpgrades;
    std::vector<Upgrade> armorUpgrades;
    std::vector<Upgrade> earningsUpgrades;
    std::string playerDefaultWeapon;
    std::vector<WeaponData> playerWeapons;
    std::vector<ItemData> shopItems;
    std::vector<ItemData> firstShopEnterItems;
    float armorPercentage = 0.2f;
    float offlineEarningsPerMinute = 0.07f;
    std::int32_t maxOfflineTime = 240; // minutes

    // Rows by level; null at or past the table's end (and below 0): the maximum is reached.
    [[nodiscard]] const Upgrade* GetDmgUpgrade(int lvl) const;
    [[nodiscard]] const Upgrade* GetArmorUpgrade(int lvl) const;
    [[nodiscard]] const Upgrade* GetEarningsUpgrade(int lvl) const;
    // `hp` reads the armour table. A type outside the enumeration is an argument-out-of-range
    // error naming "type" (null, and -1 for the maximum, when errors are only logged).
    [[nodiscard]] const Upgrade* GetUpgrade(UpgradeType type, int lvl) const;
    [[nodiscard]] int GetMaxUpgradeLevel(UpgradeType type) const;
    [[nodiscard]] const std::vector<Upgrade>* GetUpgradeTable(UpgradeType type) const;

    [[nodiscard]] const PlayerVehicleData* GetPlayerVehicle(std::string_view id) const;
    [[nodiscard]] const WeaponData* GetPlayerWeapon(std::string_view id) const;
};

} // namespace Game
