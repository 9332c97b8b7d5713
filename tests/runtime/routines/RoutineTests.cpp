/*
 * Pins down in which frame, and after which phase, a routine resumes from each kind of wait, and
 * what ends it early. A test starts coroutines on a component or on the world itself, steps a
 * TestHost by frames or seconds, and compares flags, counters or recorded lines with exact values.
 * A routine runs to its first wait inside the starting call, so the moment of that call matters: a
 * NextFrame wait begun before frame 1 ends in frame 1, and one begun during frame 1 ends in frame
 * 2.
 */
#include "runtime/routines/Routine.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Runtime::Routine;
using Runtime::Time;

// Remembers in which frame (and after which phase) a routine passed each point.
struct Journal : Runtime::Cloneable<Journal> {
    std::vector<std::string> lines;
    void Note(const std::string& what) { lines.push_back(what + "@" + std::to_string(Time::frameCount())); }
    void Update() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
};

// The coroutine keeps its own copy of wait, taken by value, but only a reference to journal, which
// must outlive the routine. Calling wait inside the body makes the awaited routine begin after
// "begin" is noted.
Routine WaitOnce(Journal& journal, std::function<Routine()> wait) {
    journal.Note("begin");
    co_await wait();
    journal.Note("end");
}

struct RoutineTest : ::testing::Test {
    Runtime::TestHost host;
    // Member order matters: the host must be built before the journal that lives in its world.
    Journal& journal = host.world().CreateGameObject("J").AddComponent<Journal>();
    std::vector<std::string> Lines(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& line : journal.lines)
            if (line.starts_with(prefix))
                found.push_back(line);
        return found;
    }
};

// When each wait resumes, with the first frame at 1/60 s intervals.
TEST_F(RoutineTest, WaitsResumeAtTheirFrame) {
    struct Case {
        const char* name;
        // Wrapping each wait in a Routine lets awaitables of different types share one function
        // type.
        std::function<Routine()> wait;
        std::int64_t endFrame;
    };
    const std::vector<Case> cases = {
        {"next frame",
         [] {
             return []() -> Routine {
                 co_await Runtime::NextFrame{};
             }();
         },
         2},
        {"end of frame",
         [] {
             return []() -> Routine {
                 // The end of the frame is still ahead when Update starts the routine, so this
                 // wait ends in frame 1 itself.
                 co_await Runtime::EndOfFrame{};
             }();
         },
         1},
        {"0.1 s game time",
         [] {
             return []() -> Routine {
                 // 0.1 s is six steps of 1/60 s: begun in frame 1, the wait ends in frame 7.
                 co_await Runtime::WaitForSeconds{0.1f};
             }();
         },
         7},
        {"0.1 s real time",
         [] {
             return []() -> Routine {
                 co_await Runtime::WaitForSecondsRealtime{0.1f};
             }();
         },
         7},
        {"zero seconds still waits a frame",
         [] {
             return []() -> Routine {
                 co_await Runtime::WaitForSeconds{0};
             }();
         },
         2},
        {"until frame 4",
         [] {
             return []() -> Routine {
                 co_await Runtime::WaitUntil{[] {
                     return Time::frameCount() >= 4;
                 }};
             }();
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host restarts the frame count, which Starter's check for frame 1 relies on.
        Runtime::TestHost fresh;
        auto& j = fresh.world().CreateGameObject("J").AddComponent<Journal>();
        // Started from the first frame's Update, as game code would.
        struct Starter : Runtime::Cloneable<Starter> {
            Journal* journal;
            std::function<Routine()> wait;
            void Update() override {
                if (Time::frameCount() == 1)
                    StartRoutine(WaitOnce(*journal, wait));
            }
        };
        auto& starter = fresh.world().CreateGameObject("S").AddComponent<Starter>();
        starter.journal = &j;
        starter.wait = c.wait;
        fresh.RunFrames(10);
        std::vector<std::string> ends;
        for (const auto& line : j.lines)
            if (line.starts_with("end"))
                ends.push_back(line);
        // Comparing the whole list also proves that the routine ended exactly once.
        EXPECT_EQ(ends, std::vector<std::string>{"end@" + std::to_string(c.endFrame)});
    }
}

TEST_F(RoutineTest, ScaledWaitStallsAtTimeScaleZeroRealtimeWaitDoesNot) {
    bool scaledDone = false, realDone = false;
    // The lambda is a named variable because a coroutine lambda reaches its captures through the
    // closure object, which must still exist whenever the routine resumes.
    auto scaled = [&]() -> Routine {
        co_await Runtime::WaitForSeconds{0.5f};
        scaledDone = true;
    };
    auto real = [&]() -> Routine {
        co_await Runtime::WaitForSecondsRealtime{0.5f};
        realDone = true;
    };
    Time::SetTimeScale(0.0f);
    journal.StartRoutine(scaled());
    journal.StartRoutine(real());
    host.RunFor(2.0);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(scaledDone);
    // None of the 2 s counted for the scaled wait, so its whole 0.5 s remains: 0.45 s is too
    // short, 0.55 s is enough.
    Time::SetTimeScale(1.0f);
    host.RunFor(0.45);
    EXPECT_FALSE(scaledDone);
    host.RunFor(0.1);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderingAndNextFrameAfterUpdate) {
    std::vector<std::string> order;
    host.app().render.Add([&] { order.push_back("render@" + std::to_string(Time::frameCount())); });
    auto routine = [&]() -> Routine {
        co_await Runtime::EndOfFrame{};
        order.push_back("endOfFrame@" + std::to_string(Time::frameCount()));
        co_await Runtime::NextFrame{};
        // The journal's last line tells the phase: update@2 and not late@2 means the routine
        // resumed between Update and LateUpdate.
        order.push_back("next@" + std::to_string(Time::frameCount()) + " after " + journal.lines.back());
        co_await Runtime::EndOfFrame{};
        order.push_back("endOfFrame@" + std::to_string(Time::frameCount()));
    };
    journal.StartRoutine(routine());
    host.RunFrames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"render@1", "endOfFrame@1", "next@2 after update@2",
                                               "render@2", "endOfFrame@2", "render@3"}));
}

TEST_F(RoutineTest, StartingRunsToTheFirstWaitAndNestedRoutinesRunInline) {
    std::vector<std::string> steps;
    auto inner = [&](int n) -> Routine {
        steps.push_back("inner" + std::to_string(n));
        co_await Runtime::NextFrame{};
        steps.push_back("inner" + std::to_string(n) + " done");
    };
    auto outer = [&]() -> Routine {
        steps.push_back("outer");
        co_await inner(1);
        co_await inner(2);
        steps.push_back("outer done@" + std::to_string(Time::frameCount()));
    };
    const auto handle = journal.StartRoutine(outer());
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner1"}));
    // inner1 ends in frame 1 and inner2 begins at once in that same frame, then ends in frame 2. A
    // frame lost on entering or leaving a nested routine would make outer finish later.
    host.RunFrames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner1", "inner1 done", "inner2", "inner2 done",
                                               "outer done@2"}));
    EXPECT_FALSE(host.world().routines().IsRunning(handle));
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
    bool finished = false;
    auto slow = []() -> Routine {
        co_await Runtime::WaitForSeconds{0.2f};
    };
    const auto slowHandle = journal.StartRoutine(slow());
    auto waiter = [&, slowHandle]() -> Routine {
        co_await slowHandle;
        finished = true;
    };
    journal.StartRoutine(waiter());
    // The awaited routine takes 0.2 s: at 0.15 s the waiter is still held, at 0.25 s it has gone
    // on.
    host.RunFor(0.15);
    EXPECT_FALSE(finished);
    host.RunFor(0.1);
    EXPECT_TRUE(finished);
}

// How a routine of a component ends, and that it never runs again afterwards.
TEST_F(RoutineTest, RoutineEndsWithItsOwner) {
    struct Case {
        const char* name;
        // Empty for the case that stops by handle, because the handle exists only after
        // StartRoutine.
        std::function<void(Journal&)> end;
    };
    const std::vector<Case> cases = {
        {"stopped by handle", {}},
        {"all stopped",
         [](Journal& j) {
             j.StopAllRoutines();
         }},
        {"component destroyed",
         [](Journal& j) {
             Runtime::Destroy(&j);
         }},
        {"object destroyed",
         [](Journal& j) {
             Runtime::Destroy(&j.gameObject());
         }},
        {"object deactivated",
         [](Journal& j) {
             j.gameObject().SetActive(false);
         }},
        {"parent deactivated",
         [](Journal& j) {
             auto& parent = j.gameObject().world().CreateGameObject("P");
             j.transform().SetParent(&parent.transform());
             // The owner's own active flag is not touched; sitting under an inactive parent must
             // be enough.
             parent.SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::TestHost fresh;
        auto& owner = fresh.world().CreateGameObject("O").AddComponent<Journal>();
        int ticks = 0;
        bool cleanedUp = false;
        // The loop never returns, so this destructor can run only when the coroutine's frame is
        // destroyed.
        struct Guard {
            bool* flag;
            ~Guard() { *flag = true; }
        };
        auto loop = [&]() -> Routine {
            Guard guard{&cleanedUp};
            for (;;) {
                ++ticks;
                co_await Runtime::NextFrame{};
            }
        };
        const auto handle = owner.StartRoutine(loop());
        fresh.RunFrames(2);
        // One tick inside StartRoutine plus one for each of the two frames.
        ASSERT_EQ(ticks, 3);
        if (c.end)
            c.end(owner);
        else
            owner.StopRoutine(handle);
        // Checked before any further frame runs, so the clean-up cannot be put off to the next
        // step.
        EXPECT_TRUE(cleanedUp) << "the routine's frame is freed at once";
        fresh.RunFrames(3);
        EXPECT_EQ(ticks, 3);
        EXPECT_FALSE(fresh.world().routines().IsRunning(handle));
    }
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutines) {
    int ticks = 0;
    auto loop = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await Runtime::NextFrame{};
        }
    };
    journal.StartRoutine(loop());
    // Unlike SetActive(false), which ends routines in the test above, this leaves them running:
    // one tick at the start and two frames give 3.
    journal.SetEnabled(false);
    host.RunFrames(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, InactiveObjectCannotStartARoutineAndHostRoutinesNeedNoOwner) {
    journal.gameObject().SetActive(false);
    auto nothing = []() -> Routine {
        co_await Runtime::NextFrame{};
    };
    EXPECT_FALSE(journal.StartRoutine(nothing()));
    bool ran = false;
    auto hosted = [&]() -> Routine {
        co_await Runtime::NextFrame{};
        ran = true;
    };
    // Started on the world itself, the routine does not depend on the inactive object.
    EXPECT_TRUE(host.world().routines().Start(hosted()));
    host.RunFrames(1);
    EXPECT_TRUE(ran);
}

TEST_F(RoutineTest, RoutineThatThrowsEndsAndTheOthersGoOn) {
    int others = 0;
    auto failing = []() -> Routine {
        co_await Runtime::NextFrame{};
        throw std::runtime_error("broken");
    };
    auto awaitingTheFailure = [&]() -> Routine {
        // The exception passes through this co_await and ends the awaiting routine too, so its
        // handle stops running although the throw was one level down.
        co_await failing();
        ++others; // never: the awaited routine failed
    };
    auto counting = [&]() -> Routine {
        for (;;) {
            ++others;
            co_await Runtime::NextFrame{};
        }
    };
    const auto failed = journal.StartRoutine(awaitingTheFailure());
    journal.StartRoutine(counting());
    host.RunFrames(2);
    EXPECT_FALSE(host.world().routines().IsRunning(failed));
    // Only counting adds to others, once at its start and once in each of two frames; a resumed
    // awaitingTheFailure would make it 4.
    EXPECT_EQ(others, 3);
}

TEST_F(RoutineTest, RoutineMayDestroyItsOwnObject) {
    auto selfDestruct = [this]() -> Routine {
        co_await Runtime::NextFrame{};
        // Destroy is called from inside the routine that it ends, so the coroutine's frame has to
        // survive until the code reaches its next wait.
        Runtime::Destroy(&journal.gameObject());
        co_await Runtime::NextFrame{};
        ADD_FAILURE() << "resumed after its owner was destroyed";
    };
    Runtime::Ref<Journal> ref(journal);
    journal.StartRoutine(selfDestruct());
    host.RunFrames(3);
    // The fixture's journal no longer names a live component here, so the outcome is read through
    // ref and the host.
    EXPECT_FALSE(ref);
    EXPECT_EQ(host.world().routines().runningCount(), 0u);
}

} // namespace
