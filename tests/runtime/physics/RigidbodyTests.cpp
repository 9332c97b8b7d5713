/*
 * Checks the velocity a rigidbody gains from an explosion: its direction, its fall-off with
 * distance, the upwards modifier, and what happens with NaN or infinite input. Each test steps
 * once with gravity off, applies the blast, steps again and reads the velocity.
 */
#include "runtime/physics/Rigidbody.h"

#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace Runtime {
namespace {

struct BlastCase {
    std::string name;
    glm::vec3 colliderCenter; // moves the centre of mass off the origin
    float force;
    glm::vec3 at;
    float radius;
    float upwards;
    glm::vec3 expected; // velocity after one step, no gravity
};

class ExplosionForce : public testing::TestWithParam<BlastCase> {};

// A weightless ball at the origin, pushed as a velocity change so mass plays no part.
TEST_P(ExplosionForce, PushesTheCentreOfMassAwayWithALinearFallOff) {
    const BlastCase& c = GetParam();
    World world;
    Physics physics;
    GameObject& ball = world.CreateGameObject("ball");
    ball.AddComponent<SphereCollider>().SetCenter(c.colliderCenter);
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    // The body stays at rest in this step, so the velocity read later comes from the blast alone.
    physics.Simulate(0.02f);

    body.AddExplosionForce(c.force, c.at, c.radius, c.upwards, ForceMode::VelocityChange);
    physics.Simulate(0.02f);

    const glm::vec3 velocity = body.velocity();
    EXPECT_NEAR(velocity.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(velocity.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(velocity.z, c.expected.z, 1e-4f);
    // The push acts on the centre of mass, so it must not turn the ball even when the collider is
    // off the origin.
    EXPECT_NEAR(glm::length(body.angularVelocity()), 0.0f, 1e-6f) << "no torque";
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The strength is force × (1 - distance / radius), as in 10 × (1 - 2/4) = 5, and a radius of 0
// turns the fall-off off. The modifier lowers the blast point for the direction only: the distance
// stays 3, not 5, which gives 7 × (0.6, 0.8) = (4.2, 5.6). At distance 0 there is no direction, so
// the push goes straight up.
INSTANTIATE_TEST_SUITE_P(
    Rigidbody, ExplosionForce,
    testing::Values(BlastCase{"HalfWayOutHalfTheForce", {}, 10, {-2, 0, 0}, 4, 0, {5, 0, 0}},
                    BlastCase{"AtTheRadiusNothing", {}, 10, {0, 0, -4}, 4, 0, {0, 0, 0}},
                    BlastCase{"BeyondTheRadiusNothing", {}, 10, {5, 0, 0}, 4, 0, {0, 0, 0}},
                    BlastCase{"NoRadiusTheFullForceAnywhere", {}, 10, {-100, 0, 0}, 0, 0, {10, 0, 0}},
                    // From (-3, -4, 0) to the ball: (0.6, 0.8) at 1 - 3/10 of the force.
                    BlastCase{"TheModifierLowersTheCentre", {}, 10, {-3, 0, 0}, 10, 4, {4.2f, 5.6f, 0}},
                    BlastCase{"AtTheCentreStraightUp", {}, 10, {0, 0, 0}, 4, 0, {0, 10, 0}},
                    BlastCase{"AtTheCentreWithTheModifierUp", {}, 10, {0, 0, 0}, 4, 2, {0, 10, 0}},
                    BlastCase{"DistanceFromTheCentreOfMass", {0, 1, 0}, 10, {0, 1, 0}, 4, 0, {0, 10, 0}},
                    BlastCase{"NaNForceNothing", {}, kNaN, {-2, 0, 0}, 4, 0, {0, 0, 0}},
                    BlastCase{"InfinitePositionNothing", {}, 10, {-kInf, 0, 0}, 0, 0, {0, 0, 0}},
                    BlastCase{"NaNRadiusNothing", {}, 10, {-2, 0, 0}, kNaN, 0, {0, 0, 0}}),
    [](const testing::TestParamInfo<BlastCase>& info) { return info.param.name; });

TEST(RigidbodyExplosion, AnImpulseCountsTheMass) {
    World world;
    Physics physics;
    GameObject& crate = world.CreateGameObject("crate");
    crate.AddComponent<BoxCollider>();
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetMass(4.0f);
    physics.Simulate(0.02f);

    // An impulse is divided by the mass, unlike the velocity change used in the table above.
    body.AddExplosionForce(8.0f, {-1, 0, 0}, 2.0f, 0.0f, ForceMode::Impulse);
    physics.Simulate(0.02f);
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f) << "8 × (1 - 1/2) over 4 kg";
}

} // namespace
} // namespace Runtime
