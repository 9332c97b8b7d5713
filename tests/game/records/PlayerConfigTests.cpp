/*
 * Checks the tuning tables, the weapon arithmetic and the level and mission catalogues on configs
 * filled by hand. Tables() supplies the upgrade rows, vehicles and weapons for the lookup tests,
 * while the arithmetic tests set up a bare WeaponData. Successful table, world and level lookups
 * are compared by address with the config's own entries, so a lookup that answered with a copy
 * would fail. A miss is expected to give null or an empty list, while an upgrade type outside the
 * enumeration is expected to throw.
 */
#include "game/records/PlayerConfig.h"

#include "core/diagnostics/CoreException.h"
#include "game/missions/MissionsConfig.h"
#include "game/records/LevelsConfig.h"
#include "runtime/random/Random.h"
#include "tests/game/support/GameTestTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace Game;

PlayerVehicleData Vehicle(std::string id, int health = 100) {
    PlayerVehicleData vehicle;
    vehicle.vehicleId = std::move(id);
    vehicle.health = health;
    return vehicle;
}

WeaponData Weapon(std::string id) {
    WeaponData weapon;
    weapon.weaponId = std::move(id);
    return weapon;
}

// A row's index is its upgrade level. The armour table ends at level 1, the damage table at level
// 2, and the earnings table stays empty on purpose. "jeep" is listed twice so that a lookup has
// two candidates to choose from.
PlayerConfig Tables() {
    PlayerConfig config;
    config.armorUpgrades = {{0, 100.0f, 0.0f}, {50, 150.0f, 0.0f}};
    config.dmgUpgrades = {{0, 1.0f, 0.1f}, {60, 1.2f, 0.2f}, {90, 1.5f, 0.3f}};
    config.playerVehicles = {Vehicle("jeep"), Vehicle("tank"), Vehicle("jeep", 5)};
    config.playerWeapons = {Weapon("ak"), Weapon("uzi")};
    return config;
}

TEST(PlayerConfigTest, UpgradeRowsByTypeAndLevelWithNothingPastEitherEnd) {
    GameTesting::GameTypes registry;
    const PlayerConfig config = Tables();
    EXPECT_EQ(config.GetUpgrade(UpgradeType::hp, 1), &config.armorUpgrades[1]); // hp reads the armour table
    EXPECT_EQ(config.GetArmorUpgrade(1), &config.armorUpgrades[1]);
    EXPECT_EQ(config.GetUpgrade(UpgradeType::dmg, 2), &config.dmgUpgrades[2]);
    // Three damage rows end at level 2, so 3 is the first level past the end.
    EXPECT_EQ(config.GetDmgUpgrade(3), nullptr);
    EXPECT_EQ(config.GetArmorUpgrade(-1), nullptr);
    EXPECT_EQ(config.GetEarningsUpgrade(0), nullptr);
    // The highest level is the last row's index, not the row count: two armour rows give 1.
    EXPECT_EQ(config.GetMaxUpgradeLevel(UpgradeType::hp), 1);
    EXPECT_EQ(config.GetMaxUpgradeLevel(UpgradeType::dmg), 2);
    EXPECT_EQ(config.GetMaxUpgradeLevel(UpgradeType::earnings), -1); // empty table
    // A bad level is an ordinary miss, but a bad type is a caller's error. Level 0 is passed here
    // so that only the type can be at fault.
    EXPECT_THROW((void)config.GetUpgrade(static_cast<UpgradeType>(7), 0), Velmora::ArgumentOutOfRangeException);
    EXPECT_THROW((void)config.GetMaxUpgradeLevel(static_cast<UpgradeType>(3)), Velmora::ArgumentOutOfRangeException);
}

TEST(PlayerConfigTest, LookupsByIdGiveTheFirstMatchOrNothing) {
    const PlayerConfig config = Tables();
    EXPECT_EQ(config.GetPlayerVehicle("jeep"), &config.playerVehicles[0]);
    EXPECT_EQ(config.GetPlayerVehicle("bike"), nullptr);
    EXPECT_EQ(config.GetPlayerVehicle(""), nullptr);
    EXPECT_EQ(config.GetPlayerWeapon("uzi"), &config.playerWeapons[1]);
    EXPECT_EQ(config.GetPlayerWeapon("rpg"), nullptr);
}

TEST(PlayerConfigTest, WeaponDamageRoundsHalvesToEvenAndIsAtLeastOne) {
    struct Case {
        int damage;
        float modifier;
        int expected;
    };
    // 10 x 1.25 is 12.5 and goes down to the even 12, while 14 x 0.25 is 3.5 and goes up to the
    // even 4. Products of 0 and 0.3 would both round to 0 and are raised to 1.
    for (const Case& c : {Case{10, 1.25f, 12}, Case{14, 0.25f, 4}, Case{10, 1.35f, 14}, Case{0, 1.0f, 1},
                          Case{3, 0.1f, 1}}) {
        WeaponData weapon;
        weapon.damage = c.damage;
        weapon.damageModifier = c.modifier;
        EXPECT_EQ(weapon.GetDamage(), c.expected) << c.damage << " x " << c.modifier;
    }
}

TEST(PlayerConfigTest, RandomDamageStaysInItsRangeAndRateOfFireDividesByTheModifier) {
    WeaponData weapon;
    weapon.damage = 100;
    weapon.damageModifier = 1.0f;
    weapon.applyRandom = true;
    weapon.randomRange = 0.5f;
    // A fixed seed makes the 200 draws the same in each run.
    Runtime::Random random(7);
    // Both start beyond what a draw can give, so the first value replaces both of them.
    int lowest = 1000;
    int highest = 0;
    for (int i = 0; i < 200; ++i) {
        const int value = weapon.GetDamage(random);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // With 100 damage and a range of 0.5 the random part only takes away, up to half: 50 to 100.
    EXPECT_GE(lowest, 50);
    EXPECT_LE(highest, 100);
    // A constant result would pass both bounds above, so this proves that the draws vary.
    EXPECT_LT(lowest, highest);

    weapon.rateOfFire = 0.3f;
    weapon.fireRateModifier = 1.5f;
    // The interval is divided by the modifier, 0.3 / 1.5 = 0.2, so a larger modifier fires faster.
    EXPECT_FLOAT_EQ(weapon.GetRateOfFire(), 0.2f);
}

TEST(PlayerConfigTest, AFireRateModifierThatIsNotPositiveOrNotANumberCountsAsOne) {
    struct Case {
        float modifier;
        float interval;
    };
    // Usable modifiers divide the 0.5 interval: by 2 it is 0.25, by 0.5 it is 1. The other rows
    // keep 0.5. Infinity is positive, yet it is treated like them, since dividing by it would
    // leave an interval of zero.
    const Case cases[] = {
        {2.0f, 0.25f},
        {0.5f, 1.0f},
        {0.0f, 0.5f},
        {-2.0f, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {std::numeric_limits<float>::infinity(), 0.5f},
    };
    for (const Case& each : cases) {
        WeaponData weapon;
        weapon.rateOfFire = 0.5f;
        weapon.fireRateModifier = each.modifier;
        EXPECT_FLOAT_EQ(weapon.GetRateOfFire(), each.interval) << each.modifier;
    }
}

TEST(LevelsConfigTest, WorldAndLevelLookupsGiveNothingOutsideTheLists) {
    LevelsConfig config;
    config.worlds.resize(2);
    // Only world 1 receives levels; world 0 exists but is empty.
    config.worlds[1].levels.resize(3);
    EXPECT_EQ(config.GetWorld(1), &config.worlds[1]);
    EXPECT_EQ(config.GetWorld(2), nullptr);
    EXPECT_EQ(config.GetWorld(-1), nullptr);
    EXPECT_EQ(config.GetLevel(1, 2), &config.worlds[1].levels[2]);
    EXPECT_EQ(config.GetLevel(1, 3), nullptr);
    // The world is found here and the level is not, which must still give null.
    EXPECT_EQ(config.GetLevel(0, 0), nullptr);
}

TEST(MissionsConfigTest, MissionsByTypeInCatalogueOrderAndByIdTheFirstMatch) {
    MissionsConfig config;
    // "a" appears under two types, and "c" differs from the others in its last flag, which must
    // not drop it from the list by type.
    config.missions = {{"a", MissionType::Shoot, "", 10, true},
                       {"b", MissionType::DestroyCars, "", 5, true},
                       {"c", MissionType::Shoot, "", 20, false},
                       {"a", MissionType::HeadShots, "", 1, true}};
    EXPECT_EQ(config.GetMissions(MissionType::Shoot), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(config.GetMissions(MissionType::VisitShop).empty());
    // The same lists, asked of one id: a second entry of an id counts under its own type.
    EXPECT_TRUE(config.HasMission(MissionType::HeadShots, "a"));
    EXPECT_TRUE(config.HasMission(MissionType::Shoot, "c"));
    EXPECT_FALSE(config.HasMission(MissionType::DestroyCars, "a"));
    // Stops the test on null, because the next line reads through the pointer.
    ASSERT_NE(config.GetMission("a"), nullptr);
    EXPECT_EQ(config.GetMission("a")->missionType, MissionType::Shoot);
    EXPECT_EQ(config.GetMission("z"), nullptr);
    // An untouched config pins the default values, so changing one of them has to be done here
    // too.
    const MissionsConfig defaults;
    EXPECT_EQ(defaults.missionsInChunk, 3);
    EXPECT_EQ(defaults.missionsForBonus, 6);
    EXPECT_FLOAT_EQ(defaults.missionsInterval, 12.0f);
    EXPECT_FLOAT_EQ(defaults.missionRewardPercentage, 0.2f);
}

} // namespace
