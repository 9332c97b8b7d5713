/*
 * Checks timing by key: a measurement is started and ended under a name, and its time can be asked
 * for afterwards. The measurements belong to static functions, not to the fixture, so the two
 * tests use different keys. The fixture collects the log, where both results and misuse are
 * reported.
 */
#include "core/diagnostics/Performance.h"

#include "runtime/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Velmora::Diagnostics::Performance;

class PerformanceTest : public ::testing::Test {
protected:
    void SetUp() override { Runtime::SetLogSink(&Sink, this); }
    void TearDown() override { Runtime::SetLogSink(nullptr, nullptr); }
    static void Sink(Runtime::LogLevel, std::string_view message, void* self) {
        static_cast<PerformanceTest*>(self)->log.emplace_back(message);
    }
    std::vector<std::string> log;
};

TEST_F(PerformanceTest, AMeasuredKeyLogsItsTimeAndStaysRegistered) {
    Performance::StartExecution("load");
    Performance::EndExecution("load");
    ASSERT_EQ(log.size(), 1U);
    // Finding the prefix at position 0 means the message starts with it. The time itself varies
    // from run to run, so only the text around it is compared.
    EXPECT_EQ(log[0].rfind("Performance: Execution of \"load\" took ", 0), 0U);
    EXPECT_NE(log[0].find(" ms ("), std::string::npos);
    EXPECT_TRUE(log[0].ends_with(" ticks)"));
    // Starting at -1 shows that the call wrote a value, as even a very short measurement gives 0
    // or more.
    std::int64_t ticks = -1;
    EXPECT_TRUE(Performance::TryGetExecutionTimeTicks("load", ticks));
    EXPECT_GE(ticks, 0);
    std::int64_t again = -1;
    EXPECT_TRUE(Performance::TryGetExecutionTimeTicks("load", again));
    EXPECT_EQ(again, ticks); // stopped: the time no longer grows
}

TEST_F(PerformanceTest, AnUnknownKeyIsReportedAndGivesNothing) {
    Performance::EndExecution("never started");
    std::int64_t ticks = -1;
    float seconds = -1.0F;
    EXPECT_FALSE(Performance::TryGetExecutionTimeTicks("never started", ticks));
    EXPECT_FALSE(Performance::TryGetExecutionTimeSeconds("never started", seconds));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(seconds, 0.0F);
    // One message for each of the three calls, in order. The failed queries also set their outputs
    // to 0.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Performance: The key \"never started\" not being currently measured. ignoring",
                       "Performance: The key \"never started\" has not been measured",
                       "Performance: The key \"never started\" has not been measured"}));
}

} // namespace
