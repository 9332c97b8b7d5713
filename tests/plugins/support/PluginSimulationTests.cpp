/*
 * Pins down the shared plug-in simulation that the simulated bridges answer through. Answers come
 * from a scenario set beforehand, deliveries run after their delay on the main thread or a worker,
 * and calls and answers go both to a record and to the log. Delays pass as the test host runs
 * frames or time, so nothing is delivered to the main thread until a test runs the host.
 */
#include "plugins/support/PluginSimulation.h"

#include "core/diagnostics/Redaction.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace NativePlugins {
namespace {

class PluginSimulationTest : public testing::Test {
protected:
    // Current() hands out one shared object, so each test clears it before and after to keep
    // scenarios, records and waiting answers apart.
    void SetUp() override { simulation.Reset(); }
    void TearDown() override { simulation.Reset(); }

    static PluginAnswer After(double seconds, std::string outcome = "success") {
        PluginAnswer answer;
        answer.outcome = std::move(outcome);
        answer.delay = seconds;
        return answer;
    }

    Runtime::TestHost host;
    PluginSimulation& simulation = PluginSimulation::Current();
};

TEST_F(PluginSimulationTest, AnswersComeInOrderAndTheLastRepeats) {
    PluginScenario scenario;
    scenario.Set("c", "m", {After(0, "first"), After(0, "second")});
    simulation.SetScenario(std::move(scenario));
    std::vector<std::string> outcomes;
    for (int i = 0; i < 4; ++i)
        outcomes.push_back(simulation.NextAnswer("c", "m")->outcome);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first", "second", "second", "second"}));
    // A method without a script gives an empty result, not a default answer.
    EXPECT_FALSE(simulation.NextAnswer("c", "other"));
}

TEST_F(PluginSimulationTest, DelaysRunOnTheUnscaledClockAndANullDelayNeverAnswers) {
    std::vector<std::string> delivered;
    simulation.Deliver(After(0.5, "half"), AnswerThread::Main, [&] { delivered.push_back("half"); });
    PluginAnswer never;
    never.delay = std::nullopt;
    simulation.Deliver(never, AnswerThread::Main, [&] { delivered.push_back("never"); });
    // The delay is 0.5 s: nothing may have arrived at 0.4 s, and the answer must be there at 0.6
    // s.
    host.RunFor(0.4);
    EXPECT_TRUE(delivered.empty());
    host.RunFor(0.2);
    EXPECT_EQ(delivered, std::vector<std::string>{"half"});
    // Ten more seconds neither repeat the delivered answer nor bring the one with the null delay.
    host.RunFor(10);
    EXPECT_EQ(delivered, std::vector<std::string>{"half"});
}

TEST_F(PluginSimulationTest, HeadlessFramesWaitForWorkerDeliveries) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    // Not atomic: the worker writes it before raising ran, and the test reads ran first, so a
    // count of 1 makes the write visible.
    std::thread::id deliveredOn;
    simulation.Deliver(After(0), AnswerThread::Worker, [&] {
        deliveredOn = std::this_thread::get_id();
        // Holds the listener back long enough that a frame which did not wait for it would end
        // with ran still 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ran;
    });
    host.RunFrames(1);
    // The frame did not end before the listener on the plug-in thread had returned.
    EXPECT_EQ(ran.load(), 1);
    EXPECT_NE(deliveredOn, mainThread);
}

TEST_F(PluginSimulationTest, ResetDropsPendingAnswers) {
    bool delivered = false;
    simulation.Deliver(After(0.1), AnswerThread::Main, [&] { delivered = true; });
    simulation.Reset();
    // Ten times the delay, so an answer that had survived the reset would have arrived.
    host.RunFor(1);
    EXPECT_FALSE(delivered);
}

TEST_F(PluginSimulationTest, TheRecordKeepsValuesAndTheLogRedactsSecrets) {
    Testing::LogCapture log;
    simulation.RecordCall("com.example.Plug", "setUserId", {Secret("user-1234567"), Plain(true)});
    simulation.RecordAnswer("com.example.Plug", "onToken", "success", {Secret("tok-abcdef")});
    const auto record = simulation.CallLog("com.example.Plug");
    ASSERT_EQ(record.size(), 2U);
    EXPECT_EQ(record[0].kind, PluginLogEntry::Kind::Call);
    EXPECT_EQ(record[0].values[0].text, "user-1234567");
    EXPECT_EQ(record[1].kind, PluginLogEntry::Kind::Answer);
    EXPECT_EQ(record[1].outcome, "success");
    // The expected lines use the same Redact function, so they fix where redaction happens and not
    // what it looks like; the last two checks make sure the raw secrets are absent.
    EXPECT_TRUE(log.Contains("[sim] com.example.Plug.setUserId(" +
                             Velmora::Diagnostics::Redaction::Redact("user-1234567") + ", True)"));
    EXPECT_TRUE(log.Contains("[sim] com.example.Plug -> onToken success (" +
                             Velmora::Diagnostics::Redaction::Redact("tok-abcdef") + ")"));
    EXPECT_FALSE(log.Contains("user-1234567"));
    EXPECT_FALSE(log.Contains("tok-abcdef"));
}

} // namespace
} // namespace NativePlugins
