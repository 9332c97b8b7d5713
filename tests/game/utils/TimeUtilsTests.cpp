/*
 * Checks with a table of tick counts how the remaining time is written as one or two neighbouring
 * units.
 */
#include "game/utils/TimeUtils.h"

#include <gtest/gtest.h>

namespace {

using Game::TimeUtils;
using Velmora::TimeSpan;

TEST(TimeUtilsTest, TheFirstNonZeroComponentWithItsNeighbour) {
    struct Case {
        std::int64_t ticks;
        bool reportZero;
        const char* text;
    };
    // Three days and 59 seconds give "3d", because the hours next to the days are zero and seconds
    // lie too far down. The 999 spare ticks are dropped, and a negative span reads as zero.
    const Case cases[] = {
        {TimeSpan::TicksPerDay + 5 * TimeSpan::TicksPerHour, false, "1d 5h"},
        {2 * TimeSpan::TicksPerHour, false, "2h"},
        {2 * TimeSpan::TicksPerHour, true, "2h 0m"},
        {45 * TimeSpan::TicksPerSecond, false, "45s"},
        {45 * TimeSpan::TicksPerSecond, true, "45s"},
        {0, false, "0s"},
        {0, true, "0s"},
        {3 * TimeSpan::TicksPerDay + 59 * TimeSpan::TicksPerSecond, false, "3d"},
        {12 * TimeSpan::TicksPerMinute + 7 * TimeSpan::TicksPerSecond + 999, false, "12m 7s"},
        {-5 * TimeSpan::TicksPerSecond, false, "0s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeUtils::GetFormattedTimeLeft(TimeSpan{c.ticks}, c.reportZero), c.text) << c.ticks;
}

} // namespace
