/*
 * Checks that RepairSaveData brings a save record into line with the level and player configs. One
 * test starts from a nearly new record and expects its missing lists and counters to be filled in.
 * The other feeds in indexes, an upgrade level, a percentage and a quality value that are out of
 * range.
 */
#include "game/records/SaveDataRepairs.h"

#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"

#include <gtest/gtest.h>

namespace {

using namespace Game;

// The worlds differ in length, with last level indexes 9 and 3, so a level clamped against the
// wrong world shows up.
LevelsConfig Levels() {
    LevelsConfig levels;
    levels.worlds.resize(2);
    levels.worlds[0].levels.resize(10);
    levels.worlds[1].levels.resize(4);
    return levels;
}

TEST(SaveDataRepairsTest, ANewRecordGetsItsListsAndCounters) {
    PlayerConfig player;
    player.playerDefaultWeapon = "ak";
    SaveData save;
    save.currentLevelOverall = 3;
    RepairSaveData(save, Levels(), player);
    EXPECT_EQ(save.freeUpgrades, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(save.currentWeapons, std::vector<std::string>{"ak"});
    // The maximum is still unset here and takes the current overall level, 3.
    EXPECT_EQ(save.maxLevelOverall, 3);
    EXPECT_EQ(save.currentWorldOverall, 0);
}

TEST(SaveDataRepairsTest, IndexesAreClampedBothWaysAndAnUnknownQualityReadsHigh) {
    struct Case {
        int world, level;
        int quality;
        int expectedWorld, expectedLevel;
        QualitySetting expectedQuality;
    };
    // The world is settled first and its size then limits the level: level 8 becomes 3 in world 1,
    // while 12 becomes 9 in world 0. Quality is not clamped to the nearest value, or -1 would read
    // Low.
    const Case cases[] = {
        {5, 8, 1, 1, 3, QualitySetting::Medium}, // past the last world: its last level
        {-2, -1, 0, 0, 0, QualitySetting::Low},
        {0, 12, 7, 0, 9, QualitySetting::High},
        {1, 2, -1, 1, 2, QualitySetting::High},
    };
    for (const Case& c : cases) {
        SaveData save;
        save.currentWorld = c.world;
        save.currentLevel = c.level;
        save.qualitySetting = static_cast<QualitySetting>(c.quality);
        save.armorUpgradeLevel = -3;
        save.unlockCarProgress = 140;
        RepairSaveData(save, Levels(), PlayerConfig{});
        EXPECT_EQ(save.currentWorld, c.expectedWorld) << c.world;
        EXPECT_EQ(save.currentLevel, c.expectedLevel) << c.level;
        EXPECT_EQ(save.qualitySetting, c.expectedQuality) << c.quality;
        EXPECT_EQ(save.armorUpgradeLevel, 0);
        EXPECT_EQ(save.unlockCarProgress, 100);
    }
}

} // namespace
