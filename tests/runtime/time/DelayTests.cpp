/*
 * Checks on which frame a delayed completion is called, how often, and with which cancelled flag.
 * A test starts a wait with a callback from Record, which writes into an Outcome, and then steps
 * frames by hand to find the exact frame of the call. Pending waits are shared state outside the
 * host, so a new host has to begin without those of the last one.
 */
#include "runtime/testing/TestHost.h"
#include "runtime/time/Delay.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Runtime::CancellationSource;
using Runtime::Delay;

struct Outcome {
    // Empty until a completion runs, so a comparison with false fails if none has come.
    std::optional<bool> cancelled;
    double realtime = -1.0;
    int calls = 0;
};

// The callback keeps a reference, so the Outcome has to outlive the wait.
Delay::Completion Record(Outcome& outcome) {
    return [&outcome](bool cancelled) {
        outcome.cancelled = cancelled;
        outcome.realtime = Runtime::Time::realtimeSinceStartup();
        ++outcome.calls;
    };
}

TEST(DelayTest, CompletesOnTheFirstFrameAtOrAfterItsDueTime) {
    // Headless frames are 1/60 s apart: 16.7, 33.3, 50 ms ...
    struct Case {
        std::int64_t milliseconds;
        int framesBeforeCompletion;
    };
    // For example, 17 ms misses the frame at 16.7 and ends on the second at 33.3, while 100 ms
    // falls on the sixth.
    for (const Case& c : std::vector<Case>{{1, 1}, {16, 1}, {17, 2}, {33, 2}, {34, 3}, {100, 6}}) {
        Runtime::TestHost host;
        Outcome outcome;
        Delay::Start(c.milliseconds, CancellationSource{}, Record(outcome));
        host.RunFrames(c.framesBeforeCompletion - 1);
        EXPECT_EQ(outcome.calls, 0) << c.milliseconds;
        host.RunFrames(1);
        EXPECT_EQ(outcome.calls, 1) << c.milliseconds;
        EXPECT_EQ(outcome.cancelled, false) << c.milliseconds;
        EXPECT_GE(outcome.realtime * 1000.0, static_cast<double>(c.milliseconds) - 1e-6);
        host.RunFrames(3);
        EXPECT_EQ(outcome.calls, 1) << c.milliseconds;
    }
}

TEST(DelayTest, ZeroOrNegativeDurationCompletesInsideStart) {
    for (const std::int64_t milliseconds : {0, -5}) {
        Runtime::TestHost host;
        Outcome outcome;
        Delay::Start(milliseconds, CancellationSource{}, Record(outcome));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.cancelled, false);
        EXPECT_EQ(Delay::PendingCount(), 0u);
    }
}

TEST(DelayTest, CancelledWaitCompletesOnceAtTheNextFrameAndOthersGoOn) {
    Runtime::TestHost host;
    const CancellationSource first;
    const CancellationSource second;
    Outcome cancelledOutcome;
    Outcome keptOutcome;
    Delay::Start(1000, first, Record(cancelledOutcome));
    Delay::Start(50, second, Record(keptOutcome));
    // Cancelled after Start, so the pending wait has to notice a change made to its source later
    // on.
    first.Cancel();
    EXPECT_EQ(cancelledOutcome.calls, 0);
    host.RunFrames(1);
    EXPECT_EQ(cancelledOutcome.calls, 1);
    EXPECT_EQ(cancelledOutcome.cancelled, true);
    EXPECT_EQ(keptOutcome.calls, 0);
    // Together with the frame above this makes three, or 50 ms, just when the kept wait is due.
    host.RunFrames(2);
    EXPECT_EQ(keptOutcome.calls, 1);
    EXPECT_EQ(keptOutcome.cancelled, false);
    // Cancelling after completion changes nothing.
    second.Cancel();
    host.RunFrames(2);
    EXPECT_EQ(keptOutcome.calls, 1);
    EXPECT_EQ(cancelledOutcome.calls, 1);
}

TEST(DelayTest, WaitWithAnAlreadyCancelledSourceCompletesCancelledEvenAtZero) {
    Runtime::TestHost host;
    const CancellationSource source;
    source.Cancel();
    Outcome outcome;
    Delay::Start(0, source, Record(outcome));
    // A cancelled source takes precedence over the zero duration: the call comes on the next
    // frame, not inside Start.
    EXPECT_EQ(outcome.calls, 0);
    host.RunFrames(1);
    EXPECT_EQ(outcome.cancelled, true);
}

TEST(DelayTest, WaitStartedByACompletionIsLookedAtOnTheNextFrame) {
    Runtime::TestHost host;
    Outcome inner;
    int outerCalls = 0;
    Delay::Start(10, CancellationSource{}, [&](bool) {
        ++outerCalls;
        Delay::Start(1, CancellationSource{}, Record(inner));
    });
    host.RunFrames(1);
    EXPECT_EQ(outerCalls, 1);
    EXPECT_EQ(inner.calls, 0);
    // The inner wait begins at 16.7 ms and is due at 17.7, so the frame at 33.3 ends it.
    host.RunFrames(1);
    EXPECT_EQ(inner.calls, 1);
}

TEST(DelayTest, ANewRunDropsWaitsOfTheLastOne) {
    // Declared outside the block, so that a wait wrongly kept from the first host would still
    // write to a living object and be counted.
    Outcome outcome;
    {
        Runtime::TestHost host;
        Delay::Start(500, CancellationSource{}, Record(outcome));
        EXPECT_EQ(Delay::PendingCount(), 1u);
    }
    Runtime::TestHost host;
    EXPECT_EQ(Delay::PendingCount(), 0u);
    host.RunFor(1.0);
    EXPECT_EQ(outcome.calls, 0);
}

} // namespace
