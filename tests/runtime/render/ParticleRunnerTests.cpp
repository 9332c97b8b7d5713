#include "runtime/render/ParticleRunner.h"

#include "runtime/objects/GameObject.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

namespace Runtime {
namespace {

// Frames advance particle systems by game time, only while their object is active.
TEST(ParticleRunnerTest, FramesAdvanceActiveSystemsByGameTime) {
    TestHost host;
    (void)CreateParticleRunner(host.world());
    auto& sparks = host.world().CreateGameObject("Sparks").AddComponent<ParticleSystem>();
    sparks.rateOverTime = 60.0f;
    auto& hidden = host.world().CreateGameObject("Hidden").AddComponent<ParticleSystem>();
    hidden.rateOverTime = 60.0f;
    hidden.gameObject().SetActive(false);

    host.RunFrames(30);
    EXPECT_NEAR(sparks.particleCount(), 30, 1);
    EXPECT_NEAR(sparks.time(), 0.5f, 1e-3f);
    EXPECT_EQ(hidden.particleCount(), 0);

    Time::SetTimeScale(0.0f);
    host.RunFrames(30);
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(sparks.time(), 0.5f, 1e-3f);
    EXPECT_NEAR(sparks.particleCount(), 30, 1);
}

// The runner is kept across scene loads, so systems of the next scene move too.
TEST(ParticleRunnerTest, KeepsRunningAfterASceneLoad) {
    TestHost host;
    (void)CreateParticleRunner(host.world());
    host.scenes().AddScene("Next", [](World& world) {
        world.CreateGameObject("Smoke").AddComponent<ParticleSystem>().rateOverTime = 60.0f;
    });
    host.scenes().LoadScene(0);
    host.RunFrames(1);
    const auto* smoke = host.world().FindObjectOfType<ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    host.RunFrames(30);
    EXPECT_NEAR(smoke->particleCount(), 30, 1);
}

} // namespace
} // namespace Runtime
