/*
 * Steps SmoothDamp at a fixed rate and checks the way as well as the end: the gap shrinks without
 * passing the target, odd times do no harm, and the speed cap holds. Each call returns the new
 * position and updates the velocity passed by reference, so a run has to hand the same velocity
 * back in at every step.
 */
#include "runtime/tween/SmoothDamp.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Runtime {
namespace {

TEST(SmoothDampTest, SettlesOnTheTargetWithoutOvershootAndAboutItsTimeScale) {
    glm::vec3 position(0.0f);
    glm::vec3 velocity(0.0f);
    const glm::vec3 target(10.0f, 0.0f, -5.0f);
    float previous = glm::distance(position, target);
    float atSmoothTime = 0.0f;
    for (int step = 1; step <= 100; ++step) { // two seconds of 50 steps per second
        position = SmoothDamp(position, target, velocity, 0.3f, 0.02f);
        const float gap = glm::distance(position, target);
        EXPECT_LE(gap, previous + 1e-6f); // closes in every step, never past the target
        // Positive while the target is still ahead, 0 on arrival and negative once past it; the
        // gap alone can't tell the two sides apart.
        EXPECT_GE(glm::dot(target - position, target), -1e-4f);
        previous = gap;
        // 15 steps of 0.02 s make 0.3 s, the smoothing time. The start distance is about 11.18, so
        // the gap here has to lie between 1.12 and 5.59.
        if (step == 15)
            atSmoothTime = gap;
    }
    EXPECT_LT(atSmoothTime, 0.5f * glm::length(target)); // most of the way after smoothTime
    EXPECT_GT(atSmoothTime, 0.1f * glm::length(target));
    EXPECT_LT(previous, 1e-3f);
}

TEST(SmoothDampTest, TimesBelowTheFloorAndEmptyStepsAreHarmless) {
    struct Case {
        float smoothTime;
        float deltaTime;
        float expected; // after one step from 0 toward 1
    };
    const Case cases[] = {
        {0.0f, 0.02f, 1.0f},                                    // floor 0.0001: there at once
        {-1.0f, 0.02f, 1.0f},                                   //
        {std::numeric_limits<float>::quiet_NaN(), 0.02f, 1.0f}, //
        {0.3f, 0.0f, 0.0f},                                     // no time passes: no move
        {0.3f, -0.02f, 0.0f},                                   //
        {0.3f, std::numeric_limits<float>::quiet_NaN(), 0.0f},  //
    };
    for (const Case& each : cases) {
        float velocity = 0.0f;
        const float scalar = SmoothDamp(0.0f, 1.0f, velocity, each.smoothTime, each.deltaTime);
        EXPECT_NEAR(scalar, each.expected, 1e-4f) << each.smoothTime << " " << each.deltaTime;
        // The velocity feeds the next step, so a NaN left in it would spoil the steps that follow.
        EXPECT_TRUE(std::isfinite(velocity));
        glm::vec3 velocity3(0.0f);
        const glm::vec3 vector =
            SmoothDamp(glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), velocity3, each.smoothTime, each.deltaTime);
        EXPECT_NEAR(vector.x, each.expected, 1e-4f);
        EXPECT_TRUE(std::isfinite(velocity3.x));
    }
}

TEST(SmoothDampTest, TheSpeedCapLimitsHowFastTheGapCloses) {
    float velocity = 0.0f;
    float value = 0.0f;
    for (int step = 0; step < 50; ++step) // one second at most 2 units per second
        value = SmoothDamp(value, 100.0f, velocity, 0.1f, 0.02f, 2.0f);
    EXPECT_LE(value, 2.0f + 1e-3f);
    // The cap allows 50 * 0.02 * 2 = 2 units; this lower bound shows that the value really moves
    // at close to that speed.
    EXPECT_GT(value, 1.5f);
}

} // namespace
} // namespace Runtime
