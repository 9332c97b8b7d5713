/*
 * The tests check how freeze holds and a slow-motion factor combine into the runtime's time scale
 * and fixed step. While a hold is active the scale is 0 and the fixed step keeps its last value,
 * because a step of zero is not allowed; otherwise the scale is the factor and the step is the
 * factor times the step at scale one. Scripts of steps run through one parameterised test, and the
 * separate tests cover the ownership of holds, the step taken from the runtime and the reset of
 * the global arbiter.
 */
#include "game/TimeScaleArbiter.h"

#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Game {
namespace {

constexpr float kStep = 0.02f;

// One step of a script: take a hold (into a slot), release a slot, or set slow motion; then the
// runtime's scale and fixed step that must follow.
struct Step {
    enum Kind { Freeze, Release, Slow } kind;
    int slot = 0;
    // Read only by Slow, as slot is read only by Freeze and Release; the unused one is just a
    // filler in the scripts.
    float factor = 1.0f;
    float scale = 1.0f;
    // The step expected after this action; under a freeze it is the one from before the freeze,
    // even if the factor has changed since.
    float fixedStep = kStep;
};

struct Script {
    std::string name;
    std::vector<Step> steps;
};

class TimeScaleArbiterTest : public ::testing::TestWithParam<Script> {
protected:
    Runtime::TestHost host;
};

TEST_P(TimeScaleArbiterTest, TheRuntimeFollowsHoldsAndSlowMotion) {
    TimeScaleArbiter arbiter(kStep);
    // Slots start as empty holds, and slot 3 is never filled, so a script can release an empty
    // one. Being declared after the arbiter, the holds are destroyed before it.
    std::vector<TimeScaleArbiter::Hold> slots(4);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::Freeze: slots[step.slot] = arbiter.Freeze("slot " + std::to_string(step.slot)); break;
        case Step::Release: slots[step.slot].Release(); break;
        case Step::Slow: arbiter.SetSlowMotion(step.factor); break;
        }
        SCOPED_TRACE("step " + std::to_string(index++));
        EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), step.scale);
        // The arbiter's own value is compared as well as the runtime's, so the two cannot drift
        // apart unnoticed.
        EXPECT_FLOAT_EQ(arbiter.scale(), step.scale);
        EXPECT_FLOAT_EQ(Runtime::Time::fixedDeltaTime(), step.fixedStep);
        EXPECT_GT(Runtime::Time::fixedDeltaTime(), 0.0f);
    }
}

using S = Step;
// Each step lists kind, slot, factor, expected scale and expected fixed step. In the slow-motion
// script a factor of 0.05 gives a step of 0.001; the freeze keeps that, also when the factor
// becomes 0.5, and the release then gives scale 0.5 and step 0.01. A factor of 2 counts as 1, and
// -1 as 0, which leaves the step at 0.02 as a freeze does. Infinity is ignored like NaN and not
// clamped to 1. The script's name becomes the test's name, so it must be unique and contain no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TimeScaleArbiterTest,
    ::testing::Values(
        Script{"OneFreeze", {{S::Freeze, 0, 1, 0, kStep}, {S::Release, 0, 1, 1, kStep}}},
        Script{"NestedFreezesEndWithTheLast",
               {{S::Freeze, 0, 1, 0, kStep},
                {S::Freeze, 1, 1, 0, kStep},
                {S::Release, 0, 1, 0, kStep},
                {S::Release, 1, 1, 1, kStep}}},
        Script{"ReleaseGivesBackTheSlowMotionValueOfNow",
               {{S::Slow, 0, 0.05f, 0.05f, 0.05f * kStep},
                {S::Freeze, 0, 1, 0, 0.05f * kStep},
                {S::Slow, 0, 0.5f, 0, 0.05f * kStep},
                {S::Release, 0, 1, 0.5f, 0.5f * kStep}}},
        Script{"SlowMotionEndingUnderAFreezeKeepsTheFreeze",
               {{S::Slow, 0, 0.1f, 0.1f, 0.1f * kStep},
                {S::Freeze, 2, 1, 0, 0.1f * kStep},
                {S::Slow, 0, 1.0f, 0, 0.1f * kStep},
                {S::Release, 2, 1, 1, kStep}}},
        Script{"ReleasingTwiceOrAnEmptyHoldDoesNothing",
               {{S::Freeze, 0, 1, 0, kStep},
                {S::Freeze, 1, 1, 0, kStep},
                {S::Release, 0, 1, 0, kStep},
                {S::Release, 0, 1, 0, kStep},
                {S::Release, 3, 1, 0, kStep},
                {S::Release, 1, 1, 1, kStep}}},
        Script{"FactorsOutsideZeroToOneAreClamped",
               {{S::Slow, 0, 2.0f, 1, kStep}, {S::Slow, 0, -1.0f, 0, kStep}, {S::Slow, 0, 0.25f, 0.25f, 0.25f * kStep}}},
        Script{"NotANumberIsIgnored",
               {{S::Slow, 0, 0.5f, 0.5f, 0.5f * kStep},
                {S::Slow, 0, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f * kStep},
                {S::Slow, 0, std::numeric_limits<float>::infinity(), 0.5f, 0.5f * kStep}}}),
    [](const auto& info) { return info.param.name; });

TEST(TimeScaleArbiterHoldTest, AMovedHoldHandsItsFreezeOnAndADestroyedOneReleasesIt) {
    Runtime::TestHost host;
    TimeScaleArbiter arbiter(kStep);
    // Optional, so that the hold can be destroyed at a chosen point with reset().
    std::optional<TimeScaleArbiter::Hold> outer;
    {
        TimeScaleArbiter::Hold hold = arbiter.Freeze("pause");
        // The source becomes inactive, so its destruction at the end of the block must leave the
        // freeze in place.
        outer.emplace(std::move(hold));
        EXPECT_FALSE(hold.active());
    }
    EXPECT_TRUE(arbiter.isFrozen());
    EXPECT_EQ(arbiter.holders(), std::vector<std::string>{"pause"});
    TimeScaleArbiter::Hold other = arbiter.Freeze("tutorial");
    other = std::move(*outer); // the tutorial's hold is released by the assignment
    EXPECT_EQ(arbiter.holders(), std::vector<std::string>{"pause"});
    // This hold was moved from, so destroying it releases nothing and "pause" now depends on other
    // alone.
    outer.reset();
    EXPECT_TRUE(arbiter.isFrozen());
    other.Release();
    EXPECT_FALSE(arbiter.isFrozen());
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 1.0f);
}

TEST(TimeScaleArbiterHoldTest, ARunStartedFrozenStillKnowsItsStep) {
    Runtime::TestHost host;
    Runtime::Time::SetFixedDeltaTime(kStep);
    // NaN gives the arbiter no usable step, so it has to take the runtime's, which is why that is
    // set first.
    TimeScaleArbiter arbiter(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(arbiter.fixedStepAtScaleOne(), kStep);
    TimeScaleArbiter::Hold hold = arbiter.Freeze("interstitial");
    // Set while frozen, so the factor takes effect at the release: half of 0.02 is 0.01.
    arbiter.SetSlowMotion(0.5f);
    hold.Release();
    EXPECT_FLOAT_EQ(Runtime::Time::fixedDeltaTime(), 0.5f * kStep);
}

TEST(TimeScaleArbiterHoldTest, AHoldOfAnEarlierRunReleasesNothingOfTheNext) {
    Runtime::TestHost host;
    // The global arbiter outlives a single test, so this one starts from a reset.
    TimeScaleArbiter::ResetGlobal();
    TimeScaleArbiter::Hold stale = TimeScaleArbiter::Global().Freeze("old pause");
    TimeScaleArbiter::ResetGlobal();
    TimeScaleArbiter::Hold fresh = TimeScaleArbiter::Global().Freeze("new pause");
    // The hold belongs to the state before the second reset, so releasing it must not lift the
    // freeze of the new run.
    stale.Release();
    EXPECT_EQ(TimeScaleArbiter::Global().holders(), std::vector<std::string>{"new pause"});
    fresh.Release();
    EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 1.0f);
}

} // namespace
} // namespace Game
