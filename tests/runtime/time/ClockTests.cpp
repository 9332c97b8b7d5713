/*
 * Checks the system clock against the standard library, the virtual clock against exact tick
 * counts, and the limits that frame time keeps. The current clock and the Time values are shared
 * by the whole process, so the tests that change them put them back at the end.
 */
#include "runtime/time/Clock.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ClockTest, SystemClockCountsTicksSinceYearOne) {
    const Runtime::SystemClock clock;
    const auto unixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const auto ticks = clock.UtcNow();
    // The clocks are read one after the other and both results are cut to whole seconds, so a
    // small difference has to pass.
    EXPECT_NEAR(static_cast<double>((ticks - Runtime::kUnixEpochTicks) / Runtime::kTicksPerSecond),
                static_cast<double>(unixSeconds), 2.0);
    // Local time is UTC moved by whole quarter hours, at most 14 hours.
    const auto offset = clock.LocalNow() - clock.UtcNow();
    // The extra second covers the time between the two readings.
    EXPECT_LE(std::abs(offset), 14 * 3600 * Runtime::kTicksPerSecond + Runtime::kTicksPerSecond);
}

TEST(ClockTest, VirtualClockMovesOnlyWhenToldAndIsInstalledForTheRun) {
    auto clock = std::make_shared<Runtime::VirtualClock>();
    clock->SetLocalOffset(2 * 3600 * Runtime::kTicksPerSecond);
    Runtime::SetCurrentClock(clock);
    const auto start = Runtime::CurrentClock().UtcNow();
    EXPECT_EQ(start, Runtime::VirtualClock::kDefaultStart);
    clock->AdvanceDays(1.5);
    EXPECT_EQ(Runtime::CurrentClock().UtcNow() - start, Runtime::kTicksPerDay * 3 / 2);
    EXPECT_EQ(Runtime::CurrentClock().LocalNow() - Runtime::CurrentClock().UtcNow(),
              2 * 3600 * Runtime::kTicksPerSecond);
    // Null takes the virtual clock out again; the next reading has to lie past its start.
    Runtime::SetCurrentClock(nullptr);
    EXPECT_GT(Runtime::CurrentClock().UtcNow(), start);
}

TEST(TimeTest, RefusesBadSettingsAndResets) {
    Runtime::Time::Reset();
    Runtime::Time::SetTimeScale(-1.0f);
    Runtime::Time::SetFixedDeltaTime(0.0f);
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
    EXPECT_EQ(Runtime::Time::fixedDeltaTime(), 0.02f);
    Runtime::Time::SetTimeScale(0.0f);
    Runtime::Time::BeginFrame(5.0); // a stall counts at most maximumDeltaTime of game time
    // A scale of 0 stops game time however long the frame was.
    EXPECT_EQ(Runtime::Time::deltaTime(), 0.0f);
    Runtime::Time::SetTimeScale(1.0f);
    Runtime::Time::BeginFrame(5.0);
    EXPECT_FLOAT_EQ(Runtime::Time::deltaTime(), Runtime::Time::maximumDeltaTime());
    // Unscaled time keeps the full 5 seconds; only the scaled delta is cut.
    EXPECT_FLOAT_EQ(Runtime::Time::unscaledDeltaTime(), 5.0f);
    Runtime::Time::Reset();
    EXPECT_EQ(Runtime::Time::frameCount(), 0);
    EXPECT_EQ(Runtime::Time::time(), 0.0);
}

} // namespace
