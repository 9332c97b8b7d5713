/*
 * Checks that a ball with a collider and a rigidbody falls while the host runs, and halts when
 * game time is stopped.
 */
#include "runtime/physics/PhysicsStepper.h"

#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <gtest/gtest.h>

namespace Runtime {
namespace {

TEST(PhysicsStepperTest, FixedStepsMoveBodiesAndStopWithGameTime) {
    TestHost host;
    Physics physics;
    const ScopedConnection stepping = StepPhysicsInFixedSteps(host.app(), physics);
    GameObject& ball = host.world().CreateGameObject("ball");
    ball.transform().SetPosition({0, 10, 0});
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();

    host.RunFor(0.5);
    const float fallen = 10.0f - ball.transform().position().y;
    // Free fall for 0.5 s covers about 1.23 units; the 0.1 margin leaves room for fixed-step
    // error.
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.1f);

    Time::SetTimeScale(0.0f);
    const glm::vec3 stopped = ball.transform().position();
    host.RunFor(0.5);
    EXPECT_EQ(ball.transform().position(), stopped);
    // The scale is static state, so it goes back to 1 for later tests.
    Time::SetTimeScale(1.0f);
}

} // namespace
} // namespace Runtime
