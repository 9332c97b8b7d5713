// The shipped game played headless by the bot, as a person plays it (pointer input and interface
// clicks only): the level flow from the menu through every level of the first world, what each
// level leaves in the stored record, a lost level, and the same run twice on one seed.
#include "tests/bot/support/LevelBot.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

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

// The first world's levels up to its first base, in order, each followed by a new process that
// reads the record back: the level indexes move on by one, the coins grow by the reward paid and
// the vehicle bar by the level's share, and no checkpoint is pending after a won level. On the way
// the bot meets the steal stop, the bonus-level offer and the shop.
TEST(LevelFlowBotTest, TheFirstWorldsLevelsPlayInOrderAndEachLeavesItsRecord) {
    Testing::TempDir data;
    LevelBot bot(data.Path(), 7);
    ASSERT_TRUE(bot.Boot()) << bot.failure;
    std::set<Game::LevelType> types;
    bool steal = false, shop = false, bonus = false;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        LevelPlay play;
        ASSERT_TRUE(bot.PlayLevel(play)) << bot.failure;
        EXPECT_TRUE(play.completed);
        types.insert(play.levelType);
        steal = steal || play.metSteal;
        shop = shop || play.metShop;
        bonus = bonus || play.metBonusOffer;
        ASSERT_TRUE(bot.Restart()) << bot.failure;
        const RecordFacts after = bot.Record();
        EXPECT_EQ(after.currentWorld, 0);
        EXPECT_EQ(after.currentLevel, level + 1);
        EXPECT_EQ(after.currentLevelOverall, level + 1);
        EXPECT_EQ(after.maxLevelOverall, level + 1);
        EXPECT_GT(play.reward, 0);
        EXPECT_EQ(after.currencyCount, play.before.currencyCount + play.reward);
        EXPECT_EQ(after.unlockCarProgress, play.before.unlockCarProgress + 20); // each level's share
        EXPECT_FALSE(after.shouldRestoreToCheckpoint);
    }
    EXPECT_EQ(types, (std::set<Game::LevelType>{Game::LevelType::Normal, Game::LevelType::Shop}));
    EXPECT_TRUE(steal);
    EXPECT_TRUE(bonus);
    EXPECT_TRUE(shop);
}

} // namespace
} // namespace Bot

namespace Bot {
namespace {

// A level the bot does not fight is lost; it declines the continue, the record keeps the level
// and pays the reward, and the next start plays the level again and wins it.
TEST(LevelFlowBotTest, ALostLevelWithTheContinueDeclinedIsPlayedAgainFromItsCheckpoint) {
    Testing::TempDir data;
    LevelBot bot(data.Path(), 7);
    ASSERT_TRUE(bot.Boot()) << bot.failure;
    LevelPlay won;
    ASSERT_TRUE(bot.PlayLevel(won)) << bot.failure;
    LevelPlay lost;
    ASSERT_TRUE(bot.PlayLevel(lost, true)) << bot.failure;
    EXPECT_FALSE(lost.completed);
    ASSERT_TRUE(bot.Restart()) << bot.failure;
    const RecordFacts after = bot.Record();
    EXPECT_EQ(after.currentLevel, won.after.currentLevel);
    EXPECT_EQ(after.currentLevelOverall, won.after.currentLevelOverall);
    EXPECT_EQ(after.maxLevelOverall, won.after.maxLevelOverall);
    EXPECT_EQ(after.currencyCount, lost.before.currencyCount + lost.reward);
    EXPECT_EQ(after.unlockCarProgress, won.after.unlockCarProgress);
    EXPECT_EQ(bot.EventLog().find(" level_failed level_id=1") != std::string::npos, true) << bot.EventLog();

    LevelPlay again;
    ASSERT_TRUE(bot.PlayLevel(again)) << bot.failure;
    EXPECT_TRUE(again.completed);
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
