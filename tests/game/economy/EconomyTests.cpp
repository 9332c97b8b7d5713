/*
 * Tests of the arithmetic behind player strength, rewards, armour and offline earnings. Each test
 * fills small upgrade tables and a save, calls one of the economy functions and compares the
 * number, row or empty result, so no scene or frames are needed. The saved upgrade levels act as
 * row indexes and are held inside the table when they run past its end. What an empty table means
 * depends on the caller: no result, a neutral factor, zero or a fixed substitute cost.
 */
#include "game/economy/Economy.h"

#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <gtest/gtest.h>

namespace {

using namespace Game;

// Each pair is a cost and a parameter; the third field becomes a tenth of the parameter. The
// strength test relies on that, since its random range of 0.15 comes from the damage row with
// parameter 1.5.
std::vector<Upgrade> Table(std::initializer_list<std::pair<std::int64_t, float>> rows) {
    std::vector<Upgrade> table;
    for (const auto& [cost, parameter] : rows)
        table.push_back(Upgrade{cost, parameter, parameter / 10.0f});
    return table;
}

// Health, fire power and fire rate are percentages, so 90 means a factor of 0.9. Extra cash is a
// fraction added to one, so 0.5 means a factor of 1.5.
PlayerVehicleData Vehicle(int health, int firePower, int fireRate, float extraCash) {
    PlayerVehicleData vehicle;
    vehicle.vehicleId = "jeep";
    vehicle.health = health;
    vehicle.firePower = firePower;
    vehicle.fireRate = fireRate;
    vehicle.extraCash = extraCash;
    return vehicle;
}

TEST(EconomyTest, StatRowsReadTheLastRowPastTheEndAndTheFirstBelowZero) {
    const auto table = Table({{0, 100}, {50, 150}, {90, 200}});
    // Addresses are compared because the result points into the caller's table, which must
    // therefore outlive it. An empty table gives null.
    EXPECT_EQ(Economy::StatRow(table, 1), &table[1]);
    EXPECT_EQ(Economy::StatRow(table, 7), &table[2]);
    EXPECT_EQ(Economy::StatRow(table, -3), &table[0]);
    EXPECT_EQ(Economy::StatRow(std::vector<Upgrade>{}, 0), nullptr);
}

TEST(EconomyTest, PlayerStrengthFromTheUpgradeRowsAndTheVehicleFactors) {
    PlayerConfig config;
    config.armorUpgrades = Table({{0, 100}, {50, 125}});
    config.dmgUpgrades = Table({{0, 1.0f}, {60, 1.5f}});
    SaveData save;
    save.armorUpgradeLevel = 1;
    save.dmgUpgradeLevel = 9; // past the table's end: the last row
    const auto strength = Economy::GetPlayerStrength(config, save, Vehicle(90, 120, 80, 0));
    ASSERT_TRUE(strength.has_value());
    EXPECT_FLOAT_EQ(strength->hitPoints, 112.0f); // 125 x 0.9 = 112.5, halves to even
    // The last damage row's 1.5 times the vehicle's 120 % fire power.
    EXPECT_FLOAT_EQ(strength->damageFactor, 1.8f);
    EXPECT_FLOAT_EQ(strength->fireRateFactor, 0.8f);
    EXPECT_FLOAT_EQ(strength->randomRange, 0.15f);
    // One missing table withholds the whole result, even though the armour row is still there.
    config.dmgUpgrades.clear();
    EXPECT_FALSE(Economy::GetPlayerStrength(config, save, Vehicle(100, 100, 100, 0)).has_value());
}

TEST(EconomyTest, LevelRewardMultipliesLoopEarningsAndExtraCashAndRoundsHalfToEven) {
    LevelsConfig levels;
    levels.newLoopEarningsModifier = 0.5f;
    PlayerConfig config;
    config.earningsUpgrades = Table({{0, 1.0f}, {10, 1.25f}});
    SaveData save;
    save.currentLoop = 1;
    save.earningsUpgradeLevel = 1;
    const PlayerVehicleData plain = Vehicle(100, 100, 100, 0.0f);
    // One loop at 0.5 gives the factor 1.5. The tie at 37.5 goes up to the even 38, while 112.5 in
    // the strength test goes down to 112.
    EXPECT_EQ(Economy::LevelReward(20, levels, config, save, &plain), 38); // 20 x 1.5 x 1.25 = 37.5
    const PlayerVehicleData rich = Vehicle(100, 100, 100, 0.5f);
    save.currentLoop = 0;
    save.earningsUpgradeLevel = 0;
    EXPECT_EQ(Economy::LevelReward(30, levels, config, save, &rich), 45);
    EXPECT_EQ(Economy::LevelReward(0, levels, config, save, &rich), 0);
    // Without an earnings row or a vehicle both factors count as one, so the reward is paid
    // unchanged.
    config.earningsUpgrades.clear();
    EXPECT_EQ(Economy::LevelReward(25, levels, config, save, nullptr), 25);
}

TEST(EconomyTest, ArmourIsTheHitPointRowsShareAndItemsEndWithTheWorld) {
    PlayerConfig config;
    config.armorUpgrades = Table({{0, 150}});
    SaveData save;
    // The share has not been set yet, so the default applies: 30 of 150 is a fifth.
    EXPECT_EQ(Economy::ArmorToBuy(config, save), 30);
    config.armorPercentage = 0.25f;
    config.armorUpgrades = Table({{0, 10}});
    EXPECT_EQ(Economy::ArmorToBuy(config, save), 2); // 2.5 halves to even
    config.armorUpgrades.clear();
    EXPECT_EQ(Economy::ArmorToBuy(config, save), 0);

    save.currentArmor = 30;
    save.maxArmor = 30;
    save.hasDroneUpgrade = true;
    save.currentWeapons = {"ak", "uzi", "rpg"};
    // The first weapon in the list stays, the others go. The armour maximum survives although the
    // current armour is emptied.
    Economy::ResetItems(save);
    EXPECT_EQ(save.currentArmor, 0);
    EXPECT_EQ(save.maxArmor, 30);
    EXPECT_FALSE(save.hasDroneUpgrade);
    EXPECT_EQ(save.currentWeapons, std::vector<std::string>{"ak"});
}

TEST(EconomyTest, OfflineEarningsFollowTheCheapestNextUpgradeAndTheCappedWholeMinutes) {
    PlayerConfig config;
    config.armorUpgrades = Table({{0, 1}, {500, 1}});
    config.dmgUpgrades = Table({{0, 1}, {800, 1}});
    config.earningsUpgrades = Table({{0, 1}, {900, 1}});
    SaveData save;
    struct Case {
        double minutes;
        std::optional<std::int64_t> expected;
    };
    // The cheapest next cost is 500 and a minute earns 7 % of it, which is 35. 240 minutes give
    // 8400 and 600 give no more, so the cap is in force by 240. Less than one whole minute, or a
    // negative time, gives no value instead of zero.
    for (const Case& c : {Case{600.0, 8400}, Case{240.0, 8400}, Case{0.99, std::nullopt}, Case{-30.0, std::nullopt},
                          Case{1.0, 35}}) {
        EXPECT_EQ(Economy::OfflineEarnings(config, save, c.minutes), c.expected) << c.minutes;
    }
    // Base cost 100: 90.9 minutes count 90.
    config.armorUpgrades = Table({{0, 1}, {100, 1}});
    // 7 a minute for 90 minutes; the fraction is dropped before multiplying, since 90.9 minutes
    // would give about 636.
    EXPECT_EQ(Economy::OfflineEarnings(config, save, 90.9), 630);
    // At the highest levels each table's highest row is the next one: the smallest of them.
    save.armorUpgradeLevel = 1;
    // Level 5 is past the end of a two-row table and reads its last row, so the candidates are
    // 100, 800 and 900.
    save.dmgUpgradeLevel = 5;
    save.earningsUpgradeLevel = 1;
    EXPECT_EQ(Economy::OfflineBaseCost(config, save), 100);
    // A missing row counts 30.
    config.dmgUpgrades.clear();
    // The substitute takes part in the minimum and wins against 100 and 900.
    EXPECT_EQ(Economy::OfflineBaseCost(config, save), 30);
}

TEST(EconomyTest, StoredOfflineEarningsAreOnlyReplacedByLarger) {
    EXPECT_EQ(Economy::KeepLargerOfflineEarnings(420, 210), 420);
    EXPECT_EQ(Economy::KeepLargerOfflineEarnings(420, 630), 630);
    // No value is what too short an absence yields, and it must not wipe the stored sum.
    EXPECT_EQ(Economy::KeepLargerOfflineEarnings(420, std::nullopt), 420);
    EXPECT_EQ(Economy::KeepLargerOfflineEarnings(0, 0), 0);
}

TEST(EconomyTest, MissionRewardBaseIsTheLargestNextCostOrOneThousand) {
    PlayerConfig config;
    SaveData save;
    EXPECT_EQ(Economy::MissionRewardBase(config, save), 1000);
    config.armorUpgrades = Table({{0, 1}, {400, 1}});
    config.dmgUpgrades = Table({{0, 1}, {700, 1}, {1500, 1}});
    config.earningsUpgrades = Table({{0, 1}, {300, 1}});
    // At level 0 the next rows cost 400, 700 and 300. The 1500 is two levels away and does not
    // count yet.
    EXPECT_EQ(Economy::MissionRewardBase(config, save), 700);
    save.dmgUpgradeLevel = 2; // at the highest level its own row
    EXPECT_EQ(Economy::MissionRewardBase(config, save), 1500);
    // The substitute takes part in the maximum, so it beats the 400 and 300 of the tables that
    // remain.
    config.dmgUpgrades.clear(); // no row: 1000
    EXPECT_EQ(Economy::MissionRewardBase(config, save), 1000);
}

} // namespace
