/*
 * Feeds pointer actions through the test host and compares the two ways of reading them: the event
 * stream, collected by the fixture, and the polled state of Input. Actions wait in a queue until a
 * frame runs, so each check follows a RunFrames call.
 */
#include "runtime/input/Input.h"
#include "runtime/testing/TestHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Runtime::Input;
using Runtime::PointerEvent;
using Runtime::PointerPhase;

struct InputTest : ::testing::Test {
    InputTest() {
        connection = Input::pointerEvents().Add([this](const PointerEvent& e) { seen.push_back(e); });
    }
    Runtime::TestHost host;
    std::vector<PointerEvent> seen;
    // Declared last so that it is destroyed first: the handler writes to `seen` and must be
    // disconnected before that list goes away.
    Runtime::ScopedConnection connection;
};

TEST_F(InputTest, EventsArriveNextFrameWithCountsAndPolledState) {
    host.PointerDown({10, 20});
    EXPECT_TRUE(seen.empty());
    host.RunFrames(1);
    EXPECT_EQ(seen, (std::vector<PointerEvent>{{PointerPhase::Down, 0, {10, 20}, 1}}));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    host.PointerMove({15, 25});
    host.PointerDown({50, 50}, 3);
    host.RunFrames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "only in the frame it happened";
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(15, 25)) << "the first pointer is the mouse";
    host.PointerUp({15, 25});
    host.PointerUp({50, 50}, 3);
    host.PointerUp({50, 50}, 3); // not down any more: dropped
    host.RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::touchCount(), 0);
    // Down, move, down, up, up; the repeated up leaves no event. The count in the last one is
    // taken after the pointer is lifted.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[4].count, 0);
}

TEST_F(InputTest, WithoutMultiTouchOnlyTheFirstPointerCounts) {
    Input::SetMultiTouchEnabled(false);
    host.PointerDown({1, 1}, 1);
    // Pointer 2 is ignored from press to release while pointer 1 is held, which leaves three
    // events of the six.
    host.PointerDown({2, 2}, 2);
    host.PointerMove({3, 3}, 2);
    host.PointerUp({2, 2}, 2);
    host.PointerUp({1, 1}, 1);
    host.PointerDown({4, 4}, 2); // the first is up: this one counts now
    host.RunFrames(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].pointerId, 1);
    EXPECT_EQ(seen[1].phase, PointerPhase::Up);
    EXPECT_EQ(seen[2].pointerId, 2);
    EXPECT_EQ(Input::touchCount(), 1);
}

} // namespace
