#include "runtime/physics/WheelCollider.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/testing/TestHost.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace Runtime {
namespace {

// A kinematic car body 1 unit above the ground (its box reaches down to 0.6) with one wheel
// mounted 0.5 above the ground, and the road below.
class WheelColliderTest : public ::testing::Test {
protected:
    WheelColliderTest() : stepping(StepPhysicsInFixedSteps(host.app(), physics)) {
        GameObject& ground = host.world().CreateGameObject("Road");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({200, 1, 20});
        car = &host.world().CreateGameObject("Car");
        car->transform().SetPosition({0, 1, 0});
        car->AddComponent<BoxCollider>().SetSize({2, 0.8f, 4});
        car->AddComponent<Rigidbody>().SetKinematic(true);
        GameObject& mount = host.world().CreateGameObject("Wheel");
        mount.transform().SetParent(&car->transform(), false);
        mount.transform().SetLocalPosition({1, -0.5f, 1.5f});
        wheel = &mount.AddComponent<WheelCollider>();
        wheel->radius = 0.5f;
        wheel->suspensionDistance = 0.3f;
    }

    [[nodiscard]] glm::vec3 PosePosition() const {
        glm::vec3 position;
        glm::quat rotation;
        wheel->GetWorldPose(position, rotation);
        return position;
    }

    TestHost host;
    Physics physics;
    ScopedConnection stepping;
    GameObject* car = nullptr;
    WheelCollider* wheel = nullptr;
};

TEST_F(WheelColliderTest, FindsTheGroundBelowPastItsOwnBodyAndRestsOnIt) {
    host.RunFrames(2);
    EXPECT_TRUE(wheel->isGrounded());
    EXPECT_NEAR(wheel->groundDistance(), 0.5f, 0.02f);
    EXPECT_NEAR(PosePosition().y, 0.5f, 0.02f);

    // A tyre shot off: the rim, at 60 % of the radius, sits lower on the same ground.
    wheel->radius *= 0.6f;
    host.RunFrames(1);
    EXPECT_NEAR(PosePosition().y, 0.3f, 0.02f);

    // Lifted out of reach the wheel hangs on its full suspension.
    car->transform().SetPosition({0, 5, 0});
    host.RunFrames(2);
    EXPECT_FALSE(wheel->isGrounded());
    EXPECT_NEAR(PosePosition().y, 4.5f - 0.3f, 1e-3f);
    // Disabled, it reports no ground.
    car->transform().SetPosition({0, 1, 0});
    wheel->SetEnabled(false);
    host.RunFrames(2);
    EXPECT_FALSE(wheel->isGrounded());
}

TEST_F(WheelColliderTest, RollsWithTheDistanceAlongItsHeadingAndSteersAboutItsUpAxis) {
    host.RunFrames(1);
    // Forward along +z by one circumference in small steps: one whole turn.
    const float circumference = 2.0f * 3.14159265f * 0.5f;
    const int steps = 40;
    for (int i = 1; i <= steps; ++i) {
        car->transform().SetPosition({0, 1, circumference * 0.25f * static_cast<float>(i) / steps});
        host.RunFrames(1);
    }
    EXPECT_NEAR(wheel->rotationAngle(), 90.0f, 0.5f);
    // Sideways travel does not roll it.
    car->transform().SetPosition({3, 1, circumference * 0.25f});
    host.RunFrames(1);
    EXPECT_NEAR(wheel->rotationAngle(), 90.0f, 0.5f);

    wheel->steerAngle = 30.0f;
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    const glm::vec3 axle = rotation * glm::vec3(1, 0, 0);
    EXPECT_NEAR(axle.x, std::cos(glm::radians(30.0f)), 1e-4f);
    EXPECT_NEAR(axle.z, -std::sin(glm::radians(30.0f)), 1e-4f);
}

TEST_F(WheelColliderTest, AWheelWithoutRadiusNeverSpins) {
    for (const float radius : {0.0f, -1.0f}) {
        wheel->radius = radius;
        car->transform().SetPosition({0, 1, 0});
        host.RunFrames(1);
        const float before = wheel->rotationAngle();
        car->transform().SetPosition({0, 1, 5});
        host.RunFrames(2);
        EXPECT_FLOAT_EQ(wheel->rotationAngle(), before);
        glm::vec3 position;
        glm::quat rotation;
        wheel->GetWorldPose(position, rotation);
        EXPECT_TRUE(std::isfinite(position.y));
    }
}

} // namespace
} // namespace Runtime
