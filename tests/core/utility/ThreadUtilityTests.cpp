/*
 * Checks the queue that hands callbacks from worker threads to the main thread, and the runners
 * that execute a function on a new thread and log its start and result. The fixture declares the
 * test's own thread the main one and collects log messages, so a test posts callbacks, pumps them
 * with InvokeAwaitingCallbacks and compares the recorded order and text. The queue is reached
 * through static calls, not through the fixture. A test should therefore pump whatever it posts
 * before it returns, because the callbacks hold references to its locals.
 */
#include "core/utility/ThreadUtility.h"

#include "runtime/base/Log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Velmora::Utility::ThreadUtility;

// Captures the engine log, where the logger's built-in output writes.
class ThreadUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThreadUtility::SetMainThreadId();
        // The sink receives the fixture as a raw pointer, so TearDown has to detach it before the
        // fixture is destroyed.
        Runtime::SetLogSink(&Sink, this);
    }
    void TearDown() override { Runtime::SetLogSink(nullptr, nullptr); }
    static void Sink(Runtime::LogLevel, std::string_view message, void* self) {
        static_cast<ThreadUtilityTest*>(self)->log.emplace_back(message); // called under the log's lock
    }
    // Filled on whichever thread logs and read by the tests without a lock, so a test that starts
    // a thread joins it before comparing.
    std::vector<std::string> log;
};

TEST_F(ThreadUtilityTest, OnTheMainThreadACallbackRunsAtOnceAndWarnsUntilThePumpRan) {
    int runs = 0;
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(log.size(), 1U);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix
    // check.
    EXPECT_EQ(log[0].rfind("The main thread dispatcher method was never called.", 0), 0U);
    ThreadUtility::InvokeAwaitingCallbacks();
    ThreadUtility::ExecuteOnMainThread([&] { ++runs; });
    ThreadUtility::ExecuteOnMainThread({});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log.size(), 1U);
}

TEST_F(ThreadUtilityTest, CallbacksFromAWorkerRunAtTheNextPumpInPostingOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        EXPECT_FALSE(ThreadUtility::IsMainThread());
        // i is captured by value because the loop has moved on by the time the pump runs the
        // callbacks.
        for (int i = 0; i < 3; ++i)
            ThreadUtility::ExecuteOnMainThread([&order, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(ThreadUtilityTest, ACallbackPostedDuringAPumpWaitsForTheNextOne) {
    std::vector<std::string> order;
    ThreadUtility::AddAwaitingCallback([&] {
        order.push_back("first");
        // Posting from inside a running callback must neither block on the queue nor lengthen the
        // current batch. Otherwise a callback that reposts itself would keep one pump going
        // forever.
        ThreadUtility::AddAwaitingCallback([&] { order.push_back("posted meanwhile"); });
    });
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "posted meanwhile"}));
}

TEST_F(ThreadUtilityTest, ARemovedCallbackNeverRunsAndOnlyAWaitingOneCanBeRemoved) {
    std::vector<std::string> order;
    ThreadUtility::AwaitingCallback removed;
    std::thread worker([&] {
        (void)ThreadUtility::AddAwaitingCallback([&] { order.push_back("kept"); });
        removed = ThreadUtility::AddAwaitingCallback([&] { order.push_back("removed"); });
        EXPECT_TRUE(ThreadUtility::RemoveAwaitingCallback(removed));
    });
    worker.join();
    EXPECT_FALSE(ThreadUtility::RemoveAwaitingCallback(removed)); // once only
    const auto ran = ThreadUtility::AddAwaitingCallback([&] { order.push_back("ran"); });
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<std::string>{"kept", "ran"}));
    EXPECT_FALSE(ThreadUtility::RemoveAwaitingCallback(ran)); // too late: it ran
    EXPECT_FALSE(ThreadUtility::RemoveAwaitingCallback(ThreadUtility::AwaitingCallback{}));
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(ThreadUtilityTest, AThrowingCallbackIsLoggedAndTheBatchGoesOn) {
    std::vector<std::string> order;
    ThreadUtility::AddAwaitingCallback([&] { order.push_back("before"); });
    // The exception has to be caught for this callback alone. If it left InvokeAwaitingCallbacks,
    // the entry after it would be skipped.
    ThreadUtility::AddAwaitingCallback([] { throw std::runtime_error("broken callback"); });
    ThreadUtility::AddAwaitingCallback([&] { order.push_back("after"); });
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(log,
              std::vector<std::string>{"Exception while executing main thread callback:\nbroken callback"});
}

TEST_F(ThreadUtilityTest, ManyWorkersLoseNothing) {
    constexpr int Workers = 4;
    constexpr int Each = 500;
    // A plain int is enough, since the increments run inside pumps on this thread and the workers
    // only post them.
    int count = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < Each; ++i)
                ThreadUtility::ExecuteOnMainThread([&] { ++count; });
        });
    // Pumps while the workers are still posting, so adding and draining overlap. The loop ends at
    // 4 * 500 = 2000, so a lost callback shows up as a test that does not end.
    while (count < Workers * Each) {
        ThreadUtility::InvokeAwaitingCallbacks();
        std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();
    // A callback that ran twice would push count past 2000 here.
    ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(count, Workers * Each);
}

// One table row: the name given to the runner, whether the target throws, and the log lines
// expected in order. The name also becomes the test's suffix, so it must be unique and use only
// letters, digits and underscores.
struct RunnerCase {
    const char* name;
    bool fails;
    std::vector<std::string> lines;
};

class Runners : public ThreadUtilityTest, public ::testing::WithParamInterface<RunnerCase> {};

TEST_P(Runners, LogStartAndResultAndCallBackOnTheWorker) {
    const auto& c = GetParam();
    std::thread::id callbackThread;
    const bool fails = c.fails;
    auto thread = ThreadUtility::RunMethodInThread(
        c.name,
        [fails] {
            if (fails)
                throw std::runtime_error("target failed");
        },
        [&] { callbackThread = std::this_thread::get_id(); });
    // Must be read before join, because a joined thread reports the id that stands for no thread.
    const auto workerId = thread.get_id();
    thread.join();
    // Holds for the failing row too: the callback runs even when the target threw.
    EXPECT_EQ(callbackThread, workerId);
    EXPECT_EQ(log, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Runners,
    ::testing::Values(
        RunnerCase{"Save", false, {"[Thread / Save] Started", "[Thread / Save] Result: Success"}},
        RunnerCase{"Write",
                   true,
                   {"[Thread / Write] Started", "Exception while executing thread:\ntarget failed",
                    "[Thread / Write] Result: Unexpected error"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThreadUtilityTest, AsyncRunnerWaitsForTheOperationAndReportsCancellation) {
    bool called = false;
    // The promise is a temporary that dies unfulfilled when the lambda returns, which leaves a
    // broken-promise error in its future. The runner reports that as a cancelled task and still
    // makes the callback.
    auto thread = ThreadUtility::RunMethodInThreadAsync(
        "Abandoned", [] { return std::promise<void>().get_future(); }, [&] { called = true; });
    thread.join();
    EXPECT_TRUE(called);
    EXPECT_EQ(log, (std::vector<std::string>{"[Thread / Abandoned] Started",
                                             "[Thread / Abandoned] Result: Async task cancelled."}));
    log.clear();
    // Even without a target the returned thread is joinable, and the log gets the error line with
    // no Started or Result.
    auto empty = ThreadUtility::RunMethodInThread("Empty", {});
    empty.join();
    EXPECT_EQ(log, std::vector<std::string>{"Target method passed to the thread is null"});
}

} // namespace
