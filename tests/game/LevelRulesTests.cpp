/*
 * Pins down the rules that pace and steer a run through the levels: waits between encounters,
 * chance and remote-value gates, number rounding, and the moves of the saved progress. Most tests
 * walk a table of inputs and expected results and print the failing row. The rules get their state
 * as arguments, so small hand-built records are enough. Only the progress and unlock tests carry
 * one save through several calls, and there each step starts from what the last one left.
 */
#include "game/LevelRules.h"

#include "game/records/LevelsConfig.h"
#include "game/records/SaveData.h"
#include "runtime/random/Random.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using namespace LevelRules;
using enum CameraType;

// Sets just the type, camera and vehicle name; the other fields keep their defaults, so a test
// that depends on one of them must set it itself.
EncounterData Encounter(EncounterType type, CameraType camera, std::string steal = {}) {
    EncounterData data;
    data.encounterType = type;
    data.cameraType = camera;
    data.vehicleToSteal = std::move(steal);
    return data;
}

TEST(LevelRulesTests, WaitBetweenEncountersFollowsTheCameraTable) {
    struct Case {
        CameraType now, next;
        float wait;
    };
    const Case cases[] = {{Left, Left, 1.2f},   {Right, Right, 1.2f}, {Back, Back, 4.0f},  {Left, Front, 2.0f},
                          {Right, Front, 2.0f}, {Front, Front, 1.5f}, {Front, Back, 3.0f}, {Back, Left, 3.0f},
                          {Left, Right, 3.0f},  {Menu, Front, 3.0f}};
    const EncounterData previous = Encounter(EncounterType::Normal, Front);
    // Each row is checked directly and through EncounterChangeWait, which must agree between two
    // normal encounters. The previous encounter is fixed at Front while `now` varies: Back to Back
    // must give 4.0, where reading the previous encounter's camera would give the 3.0 of Front to
    // Back. The wait therefore depends on the camera passed in.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NormalEncounterWait(c.now, c.next), c.wait) << int(c.now) << " to " << int(c.next);
        EXPECT_FLOAT_EQ(EncounterChangeWait(&previous, Encounter(EncounterType::Normal, c.next), c.now, false), c.wait);
    }
}

TEST(LevelRulesTests, WaitsOfStopsAndStaticEncounters) {
    const EncounterData normal = Encounter(EncounterType::Normal, Left);
    const EncounterData shop = Encounter(EncounterType::Shop, Left);
    const EncounterData steal = Encounter(EncounterType::Steal, Left, "truck");
    // After a stop: 1 s, none after the steal of an owned vehicle.
    EXPECT_FLOAT_EQ(EncounterChangeWait(&shop, normal, Back, false), 1.0f);
    EXPECT_FLOAT_EQ(EncounterChangeWait(&steal, normal, Back, false), 1.0f);
    // The last argument alone turns the 1 s after a steal into none.
    EXPECT_FLOAT_EQ(EncounterChangeWait(&steal, normal, Back, true), 0.0f);
    // A base waits 1 s from the front or on the same side, else not at all.
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, Encounter(EncounterType::Base, Back), Front, false), 1.0f);
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, Encounter(EncounterType::Base, Left), Left, false), 1.0f);
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, Encounter(EncounterType::Base, Right), Right, false), 1.0f);
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, Encounter(EncounterType::Base, Left), Right, false), 0.0f);
    // Back is not a side: staying at Back gives no wait, though the two cameras are equal.
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, Encounter(EncounterType::Base, Back), Back, false), 0.0f);
    // Shop and steal stops come at once.
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, shop, Left, false), 0.0f);
    EXPECT_FLOAT_EQ(EncounterChangeWait(&normal, steal, Left, false), 0.0f);
}

TEST(LevelRulesTests, MidLevelInterstitialComesHalfWayOnlyOnAFreshRegularEncounter) {
    // An odd count rounds up: half of 5 is 2.5 and gives 3, where rounding halves to even would
    // give 2.
    EXPECT_EQ(MidLevelEncounterIndex(5), 3);
    EXPECT_EQ(MidLevelEncounterIndex(4), 2);
    EXPECT_EQ(MidLevelEncounterIndex(2), 1);
    struct Case {
        const char* what;
        MidLevelQuestion question;
        bool due;
    };
    // Each later row changes a single field of the first, so a failing row names the condition
    // that broke. A boss level still counts as regular, a bonus level does not.
    const Case cases[] = {
        {"encounter 3 of 5", {false, LevelType::Normal, 3, 5, "TRUE", false}, true},
        {"encounter 2 of 5", {false, LevelType::Normal, 2, 5, "TRUE", false}, false},
        {"a retry", {true, LevelType::Normal, 3, 5, "TRUE", false}, false},
        {"a bonus level", {false, LevelType::Bonus, 3, 5, "TRUE", false}, false},
        {"a boss level", {false, LevelType::Boss, 3, 5, "TRUE", false}, true},
        {"switched off", {false, LevelType::Normal, 3, 5, "FALSE", false}, false},
        {"lower case is not TRUE", {false, LevelType::Normal, 3, 5, "true", false}, false},
        {"no-ads bought", {false, LevelType::Normal, 3, 5, "TRUE", true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMidLevelInterstitialDue(c.question), c.due) << c.what;
}

TEST(LevelRulesTests, ExplosivesNeverInABaseAndAtMostOnePerEncounter) {
    Runtime::Random random(7);
    int given = 0;
    // Either flag alone rules the explosive out, whatever the generator holds; only the third call
    // can add to the count.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(RollExplosive(true, false, random));
        EXPECT_FALSE(RollExplosive(false, true, random));
        given += RollExplosive(false, false, random) ? 1 : 0;
    }
    // 21 in 100 from the seeded generator.
    EXPECT_GT(given, 160);
    // The expected count is 210 of 1000, and the bounds lie 50 to each side, close to four
    // standard deviations of about 13. With the fixed seed the count is the same on each run.
    EXPECT_LT(given, 260);
    // The same seed gives the same rolls; an excluded roll draws nothing.
    Runtime::Random a(3), b(3);
    (void)RollExplosive(true, false, a);
    // Generator `a` has one excluded roll behind it and `b` has none. Had that roll drawn a
    // number, `a` would run one value ahead and the two sequences would soon part.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(RollExplosive(false, false, a), RollExplosive(false, false, b));
}

TEST(LevelRulesTests, DodgeGateReadsTheRemoteLevel) {
    struct Case {
        int level;
        const char* remote;
        bool allowed;
    };
    // The level counts from 0 and the remote value from 1, so the gate opens once level + 1
    // reaches the remote value: 99998 + 1 meets 99999, and 4 + 1 stays below 6. Text that is no
    // number, or is empty, leaves dodging allowed even at level 0.
    const Case cases[] = {{0, "99999", false}, {99997, "99999", false}, {99998, "99999", true},
                          {0, "1", true},      {4, "6", false},        {5, "6", true},
                          {0, "x", true},      {0, "", true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDodgeAllowed(c.level, c.remote), c.allowed) << c.level << " / " << c.remote;
}

TEST(LevelRulesTests, RemoteCountsFallBackWhenTheyDoNotParse) {
    EXPECT_EQ(ParseInt("2", 1), 2);
    EXPECT_EQ(ParseInt("x", 1), 1);
    EXPECT_EQ(ParseInt("", 3), 3);
    // The whole text has to be a number; a valid start such as the 2 here is not taken, and the
    // fallback is returned.
    EXPECT_EQ(ParseInt("2x", 1), 1);
    EXPECT_EQ(ParseInt("-4", 0), -4);
}

TEST(LevelRulesTests, HitPointsRoundHalvesToEven) {
    // The second argument is a percentage of the first: 150 at 115 % is 172.5 and goes down to
    // 172, while 157.5 goes up to 158. Rounding halves up would give 173 for the former, so the
    // pair tells the two modes apart.
    EXPECT_EQ(PlayerHitPoints(150.0f, 100), 150);
    EXPECT_EQ(PlayerHitPoints(150.0f, 115), 172); // 172.5
    EXPECT_EQ(PlayerHitPoints(150.0f, 105), 158); // 157.5
    EXPECT_EQ(PlayerHitPoints(5.0f, 50), 2);      // 2.5
    EXPECT_EQ(PlayerHitPoints(7.0f, 50), 4);      // 3.5
    EXPECT_EQ(PlayerHitPoints(200.0f, 133), 266);
}

TEST(LevelRulesTests, LoopFactorsAndDiscretePercentages) {
    EXPECT_FLOAT_EQ(LoopFactor(0.5f, 0), 1.0f);
    // The factor grows by the same step with each loop and does not compound: 1 + 0.5 * 2 = 2.0,
    // where compounding would give 2.25.
    EXPECT_FLOAT_EQ(LoopFactor(0.5f, 2), 2.0f);
    EXPECT_FLOAT_EQ(LoopFactor(0.3f, 1), 1.3f);
    EXPECT_FLOAT_EQ(DiscretePercentage(0.0f, 100.0f), 0.0f);
    EXPECT_FLOAT_EQ(DiscretePercentage(1.0f, 100.0f), 10.0f);
    // Percentages go up to the next full ten, so 41 becomes 50 and even 1 becomes 10, while an
    // exact 0 or 100 stays.
    EXPECT_FLOAT_EQ(DiscretePercentage(41.0f, 100.0f), 50.0f);
    EXPECT_FLOAT_EQ(DiscretePercentage(100.0f, 100.0f), 100.0f);
    // A total of zero gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(DiscretePercentage(5.0f, 0.0f), 0.0f);
}

TEST(LevelRulesTests, LevelEventNamesHaveAtLeastTwoDigits) {
    // The number goes into the name as given, with no shift to counting from 1: level 0 becomes
    // `level_00`.
    EXPECT_EQ(LevelEventName(7, "start"), "level_07_start");
    EXPECT_EQ(LevelEventName(0, "completed"), "level_00_completed");
    EXPECT_EQ(LevelEventName(99, "start"), "level_99_start");
}

// Two levels per world make the second one the last. Looping back to index 1 instead of 0 lets the
// tests tell a loop from a plain restart at the first world.
LevelsConfig ThreeWorlds() {
    LevelsConfig config;
    config.worlds.resize(3);
    for (auto& world : config.worlds)
        world.levels.resize(2);
    config.loopWorldsAt = 1;
    return config;
}

TEST(LevelRulesTests, ProgressMovesThroughLevelsWorldsAndLoops) {
    const LevelsConfig config = ThreeWorlds();
    SaveData save;
    save.currentWorldOverall = 0;
    save.maxLevelOverall = 0;
    save.restoredToTemporaryShop = true;
    save.currentLevelAttempt = 4;
    // Within a world: the next level, the temporary shop is over.
    EXPECT_FALSE(AdvanceProgress(save, config));
    EXPECT_EQ(save.currentLevel, 1);
    EXPECT_FALSE(save.restoredToTemporaryShop);
    EXPECT_EQ(save.currentLevelOverall, 1);
    EXPECT_EQ(save.maxLevelOverall, 1);
    EXPECT_EQ(save.currentLevelAttempt, 0);
    // The last level of a world: the next world; the shop flag stays as it was.
    save.restoredToTemporaryShop = true;
    EXPECT_TRUE(AdvanceProgress(save, config));
    EXPECT_EQ(save.currentWorld, 1);
    EXPECT_EQ(save.currentLevel, 0);
    // The overall world count keeps rising across loops, while `currentWorld` falls back to
    // `loopWorldsAt`.
    EXPECT_EQ(save.currentWorldOverall, 1);
    EXPECT_TRUE(save.restoredToTemporaryShop);
    // The last level of the last world: a new loop at loopWorldsAt.
    save.currentWorld = 2;
    // Jumps to the end of the last world by hand; the overall counters keep their values, which is
    // why the world count below goes from 1 to 2.
    save.currentLevel = 1;
    EXPECT_TRUE(AdvanceProgress(save, config));
    EXPECT_EQ(save.currentWorld, 1);
    EXPECT_EQ(save.currentLoop, 1);
    EXPECT_EQ(save.currentWorldOverall, 2);
    // A replayed level advances but leaves the maximum where it was.
    save.maxLevelOverall = 10;
    EXPECT_FALSE(AdvanceProgress(save, config));
    EXPECT_EQ(save.maxLevelOverall, 10);
    EXPECT_EQ(NextWorldIndex(0, 3, 1), 1);
    EXPECT_EQ(NextWorldIndex(2, 3, 1), 1);
    // With no worlds there is no valid index, and -1 says so; a caller must check for it before
    // indexing.
    EXPECT_EQ(NextWorldIndex(0, 0, 1), -1);
}

TEST(LevelRulesTests, UnlockBarFillsCapsAndEmpties) {
    SaveData save;
    save.unlockCarProgress = 90;
    // 90 + 25 is 115, capped at 100. The 15 left over are lost: the save restarts at 0 and moves
    // on to the next vehicle, while the returned bar still holds the values before and after the
    // gain.
    UnlockBar bar = AddUnlockProgress(save, 25, true);
    EXPECT_EQ(bar.lastProgress, 90);
    EXPECT_EQ(bar.progress, 100);
    EXPECT_TRUE(bar.vehicleEarned);
    EXPECT_EQ(save.unlockCarProgress, 0);
    EXPECT_EQ(save.nextLevelVehicleIndex, 1);
    save.unlockCarProgress = 40;
    // With `false` nothing is added, so the later gain starts from 40 and reaches 65.
    bar = AddUnlockProgress(save, 25, false);
    EXPECT_EQ(bar.progress, 40);
    EXPECT_EQ(save.unlockCarProgress, 40);
    bar = AddUnlockProgress(save, 25, true);
    EXPECT_EQ(bar.progress, 65);
    EXPECT_FALSE(bar.vehicleEarned);
}

// One flag per level, in order: 1 makes a shop level, 0 a normal one.
std::vector<LevelData> Levels(std::initializer_list<bool> shops) {
    std::vector<LevelData> levels;
    for (bool shop : shops) {
        LevelData level;
        level.levelType = shop ? LevelType::Shop : LevelType::Normal;
        levels.push_back(level);
    }
    return levels;
}

TEST(LevelRulesTests, CheckpointWalksBackToAShopOrTheLimit) {
    struct Case {
        const char* what;
        std::vector<LevelData> levels;
        int lost, limit;
        std::optional<int> level;
        bool temporaryShop;
    };
    // The walk goes back from the lost level by at most `limit` levels and stops at the first
    // shop. Without one it ends at the limit with a temporary shop: 5 - 3 = 2. If the limit would
    // lead below level 0, as with 2 - 3, the player stays at the lost level. Losing a shop level
    // or the first level gives no checkpoint.
    const Case cases[] = {
        {"5 without shops: three back", Levels({0, 0, 0, 0, 0, 0}), 5, 3, 2, true},
        {"5 with a shop at 4", Levels({0, 0, 0, 0, 1, 0}), 5, 3, 4, false},
        {"5 with a shop at 3", Levels({0, 0, 0, 1, 0, 0}), 5, 3, 3, false},
        {"5 with a shop at 2 is past the limit", Levels({0, 0, 1, 0, 0, 0}), 5, 3, 2, false},
        {"2 without shops stays", Levels({0, 0, 0}), 2, 3, 2, true},
        {"1 without shops stays", Levels({0, 0, 0}), 1, 3, 1, true},
        {"1 after a shop at 0", Levels({1, 0, 0}), 1, 3, 0, false},
        {"a lost shop level", Levels({0, 0, 1}), 2, 3, std::nullopt, false},
        {"the first level", Levels({0, 0}), 0, 3, std::nullopt, false},
        {"limit 1 goes one back", Levels({0, 0, 0, 0}), 3, 1, 2, true},
    };
    for (const Case& c : cases) {
        const auto checkpoint = CheckpointFor(c.levels, c.lost, c.limit);
        // Must come before the values are read: once both sides agree, a present checkpoint means
        // the expected level is present too.
        ASSERT_EQ(checkpoint.has_value(), c.level.has_value()) << c.what;
        if (!checkpoint)
            continue;
        EXPECT_EQ(checkpoint->level, *c.level) << c.what;
        EXPECT_EQ(checkpoint->temporaryShop, c.temporaryShop) << c.what;
    }
}

TEST(LevelRulesTests, TemporaryShopIsInsertedOnceAtTheFront) {
    LevelData level;
    level.unlockCarPercentAdded = 25;
    level.encounters = {Encounter(EncounterType::Normal, Front), Encounter(EncounterType::Normal, Left)};
    const LevelData copy = WithTemporaryShop(level, Right, 2);
    ASSERT_EQ(copy.encounters.size(), 3u);
    EXPECT_EQ(copy.encounters[0].encounterType, EncounterType::Shop);
    EXPECT_EQ(copy.encounters[0].cameraType, Right);
    EXPECT_EQ(copy.encounters[0].cameraVariant, 2);
    EXPECT_EQ(copy.unlockCarPercentAdded, 25);
    EXPECT_EQ(level.encounters.size(), 2u); // the level data itself is untouched
    // The copy already starts with a shop, so a second call adds none and the count stays at 3.
    EXPECT_EQ(WithTemporaryShop(copy, Right, 2).encounters.size(), 3u);
}

TEST(LevelRulesTests, DummyBossesOfWorldsZeroOneAndFour) {
    struct Case {
        int world;
        bool intro, outro;
        int level;
        // Empty where no dummy boss is expected; the speed of such a row is not compared.
        std::optional<glm::vec3> offset;
        float speed;
    };
    const Case cases[] = {
        {4, false, true, 3, glm::vec3(-100, 25, -16), 0},  {4, true, true, 0, glm::vec3(-50, 25, -16), 1},
        {1, false, true, 5, glm::vec3(20, 0, 40), 1},      {0, false, true, 2, glm::vec3(-100, 20, -1.5f), 0},
        {0, true, true, 0, glm::vec3(20, 4, 1.5f), 1},     {1, true, false, 0, glm::vec3(150, 25, 0), 0},
        {2, true, true, 0, std::nullopt, 0},               {3, false, true, 0, std::nullopt, 0},
        {0, false, false, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto placement = DummyBossFor(c.world, c.intro, c.outro, c.level);
        ASSERT_EQ(placement.has_value(), c.offset.has_value()) << c.world;
        if (!placement)
            continue;
        // Exact comparison works here because a float holds each of these offsets without
        // rounding.
        EXPECT_EQ(placement->spawnOffset, *c.offset) << c.world << " level " << c.level;
        EXPECT_FLOAT_EQ(placement->moveSpeed, c.speed);
    }
    // The template follows the world: the same intro at level 0 gives a different one for worlds
    // 0, 1 and 4.
    EXPECT_EQ(DummyBossFor(0, true, false, 0)->templatePath, "Enemies/Dummy_EnemyAircraft_GunShip");
    EXPECT_EQ(DummyBossFor(1, true, false, 0)->templatePath, "Enemies/Dummy_EnemyYaht_Luxury");
    EXPECT_EQ(DummyBossFor(4, true, false, 0)->templatePath, "Enemies/Dummy_EnemyAircraft_Plane");
}

} // namespace
} // namespace Game
