/*
 * Checks that a runner created in the host's world passes both scaled and unscaled frame time on
 * to the tween engine, so an unscaled tween moves on while the time scale is 0.
 */
#include "runtime/tween/TweenRunner.h"

#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"

#include <gtest/gtest.h>

namespace Runtime {
namespace {

TEST(TweenRunnerTest, FramesDriveScaledAndUnscaledTweens) {
    TestHost host;
    TweenEngine engine;
    (void)CreateTweenRunner(host.world());
    float scaled = 0.0f;
    float unscaled = 0.0f;
    engine.To<float>([&] { return scaled; }, [&](const float& v) { scaled = v; }, 1.0f, 1.0f)
        ->SetEase(Ease::Linear);
    engine.To<float>([&] { return unscaled; }, [&](const float& v) { unscaled = v; }, 1.0f, 1.0f)
        ->SetEase(Ease::Linear)
        .SetUnscaled();

    Time::SetTimeScale(0.0f);
    host.RunFor(0.5);
    // Put back because Time is shared with later tests.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 0.02f);
}

} // namespace
} // namespace Runtime
