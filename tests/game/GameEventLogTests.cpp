#include "game/GameEventLog.h"

#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

// A followed file holds every entry as soon as it is logged, and the same text as the whole log.
TEST(GameEventLogTest, AFollowedFileGrowsWithEachEntryAndEndsAsTheWholeLog) {
    GameEventLog::Clear();
    Testing::TempDir folder;
    const auto path = folder / "events.log";
    GameEventLog::Track("before", {{"a", "1"}});
    ASSERT_TRUE(GameEventLog::Follow(path));
    EXPECT_EQ(Testing::ReadFile(path), GameEventLog::Text());
    GameEventLog::StateChanged("Playing");
    EXPECT_EQ(Testing::ReadFile(path), GameEventLog::Text());
    GameEventLog::Track("after", {{"b", "x"}, {"c", "2"}});
    EXPECT_EQ(Testing::ReadFile(path), GameEventLog::Text());
    EXPECT_NE(Testing::ReadFile(path).find(" after b=x c=2\n"), std::string::npos);

    ASSERT_TRUE(GameEventLog::Follow({}));
    GameEventLog::Track("unfollowed");
    EXPECT_EQ(Testing::ReadFile(path).find("unfollowed"), std::string::npos);

    std::string error;
    EXPECT_FALSE(GameEventLog::Follow(folder / "missing" / "events.log", &error));
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    GameEventLog::Track("nowhere"); // nothing followed: no file, no failure
    GameEventLog::Clear();
}

} // namespace
} // namespace Game
