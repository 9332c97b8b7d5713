/*
 * Checks the service that ties delayed calls, coroutines and work posted by other threads to the
 * frames of the runtime. Within a frame the update handlers come first, then posted work, then the
 * late handlers. The test host runs a given number of frames on request, so results can be stated
 * in frames instead of waiting for real time. Deinitialize drops pending calls and removes the
 * host object, after which new requests get an empty handle.
 */
#include "core/host/BehaviourHostService.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Velmora::Engine {
namespace {

class BehaviourHostServiceTest : public ::testing::Test {
protected:
    BehaviourHostServiceTest() {
        // Registers the thread of the test as the main one; it is also the thread that runs the
        // frames.
        Utility::ThreadUtility::SetMainThreadId();
        service.Initialize();
    }
    ~BehaviourHostServiceTest() override {
        // One test deinitializes the service itself. The time scale below is static and would
        // carry over into the next test.
        if (service.IsInitialized())
            service.Deinitialize();
        Runtime::Time::SetTimeScale(1.0f);
    }

    // Frames run until `fired` holds a value, at most `limit`; the number of the frame it fired in.
    std::optional<int> FrameOf(const std::optional<int>& fired, int limit = 30) {
        for (int frame = 1; frame <= limit && !fired; ++frame) {
            // Set before the frame runs, because the callback copies this number to record when it
            // fired.
            current = frame;
            host.RunFrames(1);
        }
        return fired;
    }

    // Declared before the service, so it is destroyed after it.
    Runtime::TestHost host;
    BehaviourHostService service;
    int current = 0;
};

TEST_F(BehaviourHostServiceTest, DelayedCallsCountScaledOrRealFrameTimeFromTheFrameOfTheCall) {
    struct Case {
        float seconds;
        bool realtime;
        float timeScale;
        std::optional<int> frame; // frames of 1/60 s after the call
    };
    // A frame adds 1/60 s, about 0.0167. After two frames 0.033 is short of 0.04, so the call
    // fires in the third; at scale 2 two frames already give 0.067. At scale 0 game time stands
    // still and 0.04 is never reached, while real time goes on. A delay of zero or less fires in
    // the next frame at any scale.
    const Case cases[] = {
        {0.04f, false, 1.0f, 3}, {0.04f, true, 1.0f, 3},   {0.04f, true, 0.0f, 3}, {0.04f, false, 0.0f, {}},
        {0.04f, false, 2.0f, 2}, {0.49f, false, 1.0f, 30}, {0.0f, false, 1.0f, 1}, {0.0f, false, 0.0f, 1},
        {0.0f, true, 0.0f, 1},   {-1.0f, false, 1.0f, 1},  {-1.0f, true, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.seconds << (c.realtime ? "s real" : "s game") << " at scale " << c.timeScale);
        Runtime::Time::SetTimeScale(c.timeScale);
        host.RunFrames(1); // the frame of the call has a frame time
        std::optional<int> fired;
        const auto callback = [&] {
            fired = current;
        };
        const InvokeHandle handle = c.realtime ? service.InvokeAfterRealtime(callback, c.seconds)
                                               : service.InvokeAfter(callback, c.seconds);
        EXPECT_TRUE(handle);
        // The limit of 40 lies above the longest expected wait of 30, so a late call shows its
        // frame instead of looking as if it never came.
        EXPECT_EQ(FrameOf(fired, 40), c.frame);
        // The call is still waiting and refers to variables of this loop pass, so it has to go
        // before they do.
        if (!c.frame)
            service.CancelInvokeAfter(handle);
    }
}

TEST_F(BehaviourHostServiceTest, CancelStopsExactlyTheNamedCall) {
    Testing::LogCapture log;
    std::vector<int> calls;
    const InvokeHandle first = service.InvokeAfter([&] { calls.push_back(1); }, 0.02f);
    const InvokeHandle second = service.InvokeAfter([&] { calls.push_back(2); }, 0.02f);
    service.InvokeAfterRealtime([&] { calls.push_back(3); }, 0.02f);
    EXPECT_NE(first, second);
    service.CancelInvokeAfter(second);
    host.RunFrames(5);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_FALSE(log.Contains("Could not find delegate"));

    // None of the three can be cancelled: the first has run, the second was cancelled before and
    // the last is empty. Each attempt logs the message once.
    for (const InvokeHandle handle : {first, second, InvokeHandle{}})
        service.CancelInvokeAfter(handle);
    EXPECT_EQ(log.Count("Could not find delegate. Impossible to cancel invokation."), 3u);
    EXPECT_FALSE(service.InvokeAfter({}, 1.0f));
}

// Adds one entry per frame. The trace is held by reference, so it must outlive the routine.
Runtime::Routine Steps(std::vector<std::string>& trace, int count) {
    for (int step = 1; step <= count; ++step) {
        trace.push_back("step " + std::to_string(step));
        co_await Runtime::NextFrame{};
    }
}

TEST_F(BehaviourHostServiceTest, RoutinesCallBackWithTheirHandleUnlessStopped) {
    std::vector<std::string> trace;
    Runtime::RoutineHandle completed;
    const Runtime::RoutineHandle handle =
        service.StartRoutine(Steps(trace, 2), [&](Runtime::RoutineHandle done) { completed = done; });
    ASSERT_TRUE(handle);
    host.RunFrames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"step 1", "step 2"}));
    EXPECT_EQ(completed, handle);

    std::vector<std::string> stoppedTrace;
    bool called = false;
    const Runtime::RoutineHandle stopped =
        service.StartRoutine(Steps(stoppedTrace, 3), [&](Runtime::RoutineHandle) { called = true; });
    // The first step runs when the routine is started and the second in this frame. Stopping it
    // now prevents the third step and the callback too.
    host.RunFrames(1);
    service.StopRoutine(stopped);
    host.RunFrames(3);
    EXPECT_EQ(stoppedTrace, (std::vector<std::string>{"step 1", "step 2"}));
    EXPECT_FALSE(called);

    std::vector<std::string> plainTrace;
    const Runtime::RoutineHandle plain = service.StartRoutine(Steps(plainTrace, 5));
    host.RunFrames(1);
    service.StopRoutine(plain);
    host.RunFrames(2);
    EXPECT_EQ(plainTrace.size(), 2u);
}

TEST_F(BehaviourHostServiceTest, PostedCallbacksRunAfterTheFrameHandlersAndBeforeTheLateTick) {
    std::vector<std::string> order;
    const ScopedConnection frame = service.FrameUpdate().Add([&] { order.push_back("frame"); });
    const ScopedConnection late = service.LateFrameUpdate().Add([&] { order.push_back("late"); });
    std::thread worker(
        [&] { Utility::ThreadUtility::ExecuteOnMainThread([&] { order.push_back("posted"); }); });
    // Joining first makes sure the callback is queued before any frame runs. It is posted once, so
    // the second frame shows only the two handlers.
    worker.join();
    host.RunFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "posted", "late", "frame", "late"}));
}

TEST_F(BehaviourHostServiceTest, TheKeptHostObjectRelaysTheApplicationAndEndsWithDeinitialize) {
    std::vector<std::string> events;
    const ScopedConnection connections[] = {
        service.ApplicationPause().Add([&](bool paused) { events.push_back(paused ? "pause" : "resume"); }),
        service.ApplicationFocus().Add([&](bool focused) { events.push_back(focused ? "focus" : "blur"); }),
        service.ApplicationQuit().Add([&] { events.push_back("quit"); }),
        service.Disable().Add([&] { events.push_back("disable"); }),
    };
    // Changing the scene shows that the host object is kept: it must still be found by name
    // afterwards, and be the one the service uses.
    host.scenes().AddScene("Next", [](Runtime::World&) {});
    host.scenes().LoadScene(0);
    host.RunFrames(1);
    ASSERT_NE(service.Behaviour(), nullptr);
    EXPECT_EQ(service.Behaviour()->gameObject().name(), "BehaviourHost");
    EXPECT_EQ(host.world().Find("BehaviourHost"), &service.Behaviour()->gameObject());

    host.world().ApplicationPause(true);
    host.world().ApplicationFocus(false);
    host.world().ApplicationPause(false);
    host.world().ApplicationQuit();

    bool pendingRan = false;
    // With no delay this call would run in the next frame, so its absence shows that Deinitialize
    // discards what is pending.
    service.InvokeAfterRealtime([&] { pendingRan = true; }, 0.0f);
    service.Deinitialize();
    host.RunFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "blur", "resume", "quit", "disable"}));
    EXPECT_FALSE(pendingRan);
    EXPECT_EQ(service.Behaviour(), nullptr);
    EXPECT_EQ(host.world().Find("BehaviourHost"), nullptr);
    EXPECT_FALSE(service.StartRoutine(Steps(events, 1)));
    EXPECT_FALSE(service.InvokeAfter([] {}, 1.0f));
}

} // namespace
} // namespace Velmora::Engine
