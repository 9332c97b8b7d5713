// The shipped game played headless by the bot, as a person plays it (pointer input and interface
// clicks only): the level flow from the menu through every level of the first world, what each
// level leaves in the stored record, a lost level, and the same run twice on one seed.
#include "tests/bot/support/LevelBot.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace Bot {
namespace {

TEST(LevelFlowBotTest, TheFirstLevelPlaysToItsResultAndTheRecordReadsBackAfterARestart) {
    Testing::TempDir data;
    LevelBot bot(data.Path(), 7);
    ASSERT_TRUE(bot.Boot()) << bot.failure;
    LevelPlay play;
    ASSERT_TRUE(bot.PlayLevel(play)) << bot.failure << "\n" << bot.EventLog();
    EXPECT_TRUE(play.completed) << bot.EventLog();
    ASSERT_TRUE(bot.Restart()) << bot.failure;
    const RecordFacts after = bot.Record();
    EXPECT_EQ(after.currentLevel, 1);
    EXPECT_EQ(after.currentWorld, 0);
    EXPECT_EQ(after.currentLevelOverall, 1);
    EXPECT_EQ(after.currencyCount, play.before.currencyCount + play.reward);
    EXPECT_FALSE(after.shouldRestoreToCheckpoint);
}

} // namespace
} // namespace Bot

namespace Bot {
namespace {

// The whole first world in order, each level followed by a new process that reads the record
// back: the level indexes move on by one, the coins grow by the reward paid and the vehicle bar by
// the level's share (emptied when full), and no checkpoint is pending after a won level. Level 7
// is lost once with the continue declined: the result leaves the checkpoint pending, and the
// return to the menu walks back three levels to level 4, which then starts with a shop. On the way
// the bot meets every level type and encounter type, the steal stop, the bonus-level offer and the
// shop, and ends in the next world's menu.
TEST(LevelFlowBotTest, TheWholeFirstWorldPlaysInOrderAndEachLevelLeavesItsRecord) {
    constexpr int kLost = 7, kCheckpoint = 4, kLevels = 12, kShare = 20;
    Testing::TempDir data;
    LevelBot bot(data.Path(), 7);
    ASSERT_TRUE(bot.Boot()) << bot.failure;
    std::set<Game::LevelType> types;
    std::set<Game::EncounterType> encounters;
    bool steal = false, shop = false, bonus = false, lost = false;
    for (int played = 0; played < 20 && bot.Record().currentWorld == 0; ++played) {
        const bool toLose = !lost && bot.Record().currentLevel == kLost;
        LevelPlay play;
        ASSERT_TRUE(bot.PlayLevel(play, toLose)) << bot.failure;
        ASSERT_TRUE(bot.Restart()) << bot.failure;
        const RecordFacts& before = play.before;
        const RecordFacts after = bot.Record();
        SCOPED_TRACE("level " + std::to_string(before.currentLevel) + (toLose ? ", lost" : ""));
        EXPECT_EQ(play.completed, !toLose);
        EXPECT_GT(play.reward, 0);
        EXPECT_EQ(after.currencyCount, before.currencyCount + play.reward);
        EXPECT_EQ(play.atResult.shouldRestoreToCheckpoint, toLose);
        EXPECT_FALSE(after.shouldRestoreToCheckpoint);
        if (toLose) {
            lost = true;
            EXPECT_EQ(after.currentLevel, kCheckpoint);
            EXPECT_EQ(after.currentLevelOverall, kCheckpoint);
            EXPECT_EQ(after.maxLevelOverall, kLost);
            EXPECT_EQ(after.unlockCarProgress, before.unlockCarProgress);
            EXPECT_TRUE(after.restoredToTemporaryShop);
            continue;
        }
        const bool last = before.currentLevel == kLevels - 1;
        EXPECT_EQ(after.currentWorld, last ? 1 : 0);
        EXPECT_EQ(after.currentLevel, last ? 0 : before.currentLevel + 1);
        EXPECT_EQ(after.currentLevelOverall, before.currentLevelOverall + 1);
        EXPECT_EQ(after.maxLevelOverall, std::max(before.maxLevelOverall, after.currentLevelOverall));
        const int bar = before.unlockCarProgress + kShare;
        EXPECT_EQ(after.unlockCarProgress, bar >= 100 ? 0 : bar);
        if (before.restoredToTemporaryShop) {
            EXPECT_TRUE(play.metShop);
            EXPECT_FALSE(after.restoredToTemporaryShop);
        }
        types.insert(play.levelType);
        encounters.insert(play.encounterTypes.begin(), play.encounterTypes.end());
        steal = steal || play.metSteal;
        shop = shop || play.metShop;
        bonus = bonus || play.metBonusOffer;
    }
    EXPECT_TRUE(lost);
    EXPECT_EQ(bot.Record().currentWorld, 1);
    EXPECT_EQ(bot.Record().maxLevelOverall, kLevels);
    EXPECT_EQ(types, (std::set<Game::LevelType>{Game::LevelType::Normal, Game::LevelType::Shop, Game::LevelType::Boss}));
    EXPECT_EQ(encounters, (std::set<Game::EncounterType>{Game::EncounterType::Normal, Game::EncounterType::Base,
                                                          Game::EncounterType::Shop, Game::EncounterType::Steal}));
    EXPECT_TRUE(steal);
    EXPECT_TRUE(bonus);
    EXPECT_TRUE(shop);
}

} // namespace
} // namespace Bot

namespace Bot {
namespace {

// A level the bot does not fight is lost; it declines the continue, the record keeps the level
// and pays the reward, and the next start plays the level again, with a shop first, and wins it.
TEST(LevelFlowBotTest, ALostLevelWithTheContinueDeclinedIsPlayedAgainFromItsCheckpoint) {
    Testing::TempDir data;
    LevelBot bot(data.Path(), 7);
    ASSERT_TRUE(bot.Boot()) << bot.failure;
    LevelPlay won;
    ASSERT_TRUE(bot.PlayLevel(won)) << bot.failure;
    LevelPlay lost;
    ASSERT_TRUE(bot.PlayLevel(lost, true)) << bot.failure;
    EXPECT_FALSE(lost.completed);
    EXPECT_TRUE(lost.atResult.shouldRestoreToCheckpoint);
    ASSERT_TRUE(bot.Restart()) << bot.failure;
    const RecordFacts after = bot.Record();
    EXPECT_EQ(after.currentLevel, won.after.currentLevel);
    EXPECT_EQ(after.currentLevelOverall, won.after.currentLevelOverall);
    EXPECT_EQ(after.maxLevelOverall, won.after.maxLevelOverall);
    EXPECT_EQ(after.currencyCount, lost.before.currencyCount + lost.reward);
    EXPECT_EQ(after.unlockCarProgress, won.after.unlockCarProgress);
    // The walk back from level 1 passes level 0 without a shop level: the level stays, and it
    // starts with a shop.
    EXPECT_FALSE(after.shouldRestoreToCheckpoint);
    EXPECT_TRUE(after.restoredToTemporaryShop);
    EXPECT_EQ(bot.EventLog().find(" level_failed level_id=1") != std::string::npos, true) << bot.EventLog();

    LevelPlay again;
    ASSERT_TRUE(bot.PlayLevel(again)) << bot.failure;
    EXPECT_TRUE(again.completed);
    EXPECT_TRUE(again.metShop);
    ASSERT_TRUE(bot.Restart()) << bot.failure;
    EXPECT_EQ(bot.Record().currentLevelOverall, won.after.currentLevelOverall + 1);
    EXPECT_FALSE(bot.Record().shouldRestoreToCheckpoint);
}

// The same seed and the same play give the same game-event log and the same stored rows.
TEST(LevelFlowBotTest, TwoRunsOnOneSeedGiveTheSameEventLogAndStoredRecord) {
    std::string logs[2], rows[2];
    for (int run = 0; run < 2; ++run) {
        Testing::TempDir data;
        LevelBot bot(data.Path(), 7);
        ASSERT_TRUE(bot.Boot()) << bot.failure;
        for (int level = 0; level < 2; ++level) {
            LevelPlay play;
            ASSERT_TRUE(bot.PlayLevel(play)) << bot.failure;
        }
        ASSERT_TRUE(bot.Restart()) << bot.failure;
        logs[run] = bot.EventLog();
        rows[run] = bot.StoredRows();
    }
    EXPECT_NE(logs[0].find(" level_completed level_id=1"), std::string::npos) << logs[0];
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(rows[0], rows[1]);
}

} // namespace
} // namespace Bot
