/*
 * Tests of two enemies that do not drive on wheels: an aircraft whose model copies a cart running
 * along waypoints, and a ship that leaves a wake and sinks slowly when destroyed. A shared fixture
 * places each body under one actor and steps the physics with the host's frames, so positions and
 * speeds come from simulated time. The fields are filled in first, then Initialize is called, and
 * for aircraft StartMovement follows. A destroying hit ends that motion and starts the wreck's
 * own.
 */
#include "game/enemies/AircraftController.h"
#include "game/enemies/ShipController.h"

#include "game/actors/ActorController.h"
#include "runtime/camera/PathCart.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/testing/TestHost.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Game {
namespace {

// An owner that ignores the loss of its vehicles, so no reaction of the actor mixes into what the
// tests measure.
class QuietActor final : public Runtime::Cloneable<QuietActor, ActorController> {
public:
    void OnVehicleDestroyed(VehicleController& /*vehicle*/) override {}
};

class BodyTest : public ::testing::Test {
protected:
    BodyTest() : stepping(Runtime::StepPhysicsInFixedSteps(host.app(), physics)) {
        actor = &host.world().CreateGameObject("Actor").AddComponent<QuietActor>();
    }

    Runtime::GameObject& Child(const std::string& name, Runtime::Transform& parent) {
        Runtime::GameObject& object = host.world().CreateGameObject(name);
        object.transform().SetParent(&parent, false);
        return object;
    }

    // Builds a body of the wanted vehicle type under the actor, with the collider and rigidbody in
    // place before the vehicle is added. Initialize is left to the caller, because the fields have
    // to be filled in first.
    template <typename V> V& Body(const std::string& name) {
        Runtime::GameObject& object = Child(name, actor->transform());
        object.AddComponent<Runtime::BoxCollider>();
        // Kinematic, so the body hangs where it was put until a destroying hit lets it fall.
        object.AddComponent<Runtime::Rigidbody>().SetKinematic(true);
        return object.AddComponent<V>();
    }

    Runtime::TestHost host;
    Runtime::Physics physics;
    Runtime::ScopedConnection stepping;
    QuietActor* actor = nullptr;
};

// An aircraft whose body follows a cart on a three-point path, with two rotors (one without an axis).
class AircraftTest : public BodyTest {
protected:
    AircraftTest() : aircraft(Body<AircraftController>("Aircraft")) {
        Runtime::Transform& path = Child("Path", aircraft.transform()).transform();
        cart = &Child("Cart", path).AddComponent<Runtime::PathCart>();
        cart->waypoints = kPath;
        // A sibling of the cart under the same path node, so the local positions of the two can be
        // compared directly.
        follow = &Child("Model", path).transform();
        rotor = &Child("Rotor", *follow).transform();
        tailRotor = &Child("TailRotor", *follow).transform();
        aircraft.dollyCart = cart;
        aircraft.followTransform = follow;
        aircraft.rotors = {rotor, tailRotor};
        // One axis for two rotors: the second index has no entry, and that rotor must stay still.
        aircraft.rotorsRotationAxis = {glm::vec3(0, 90, 0)};
        aircraft.rotorSpeed = 2.0f;
        aircraft.hp = aircraft.currentHp = 50;
        aircraft.Initialize(actor, false, false, nullptr);
    }

    // Constant, because StartMovement rewrites the cart's waypoints: the cart gets a copy, and
    // results are compared with these originals.
    const std::vector<glm::vec3> kPath{{0, 5, 0}, {-10, 5, 5}, {-20, 5, 10}};
    AircraftController& aircraft;
    Runtime::PathCart* cart = nullptr;
    Runtime::Transform* follow = nullptr;
    Runtime::Transform* rotor = nullptr;
    Runtime::Transform* tailRotor = nullptr;
};

TEST_F(AircraftTest, ThePathIsScaledFromItsOwnWaypointsOnceWhateverTheNumberOfStarts) {
    struct Case {
        const char* name;
        std::vector<float> scales; // one start each
        float expected;           // the factor on the original waypoints at the end
    };
    // A factor of zero would fold the whole path onto one point, and a NaN would spoil each
    // coordinate, so both are taken as one.
    const Case cases[] = {
        {"as built", {1.0f}, 1.0f},
        {"mirrored", {-1.0f}, -1.0f},
        {"mirrored on two starts", {-1.0f, -1.0f}, -1.0f},
        {"mirrored then back", {-1.0f, 1.0f}, 1.0f},
        {"zero counts one", {0.0f}, 1.0f},
        {"not a number counts one", {std::numeric_limits<float>::quiet_NaN()}, 1.0f},
    };
    for (const Case& each : cases) {
        cart->waypoints = kPath;
        // A new aircraft and cart for each case, so that no start of an earlier case affects the
        // path.
        AircraftController& fresh = Body<AircraftController>(each.name);
        Runtime::PathCart& own = Child("Cart", fresh.transform()).AddComponent<Runtime::PathCart>();
        own.waypoints = kPath;
        fresh.dollyCart = &own;
        fresh.Initialize(actor, false, false, nullptr);
        // Each start must scale the original waypoints and not the result of the start before: two
        // mirrored starts would otherwise give -1 x -1 = 1 and undo the mirroring.
        for (const float scale : each.scales) {
            fresh.randomCenterOffset = glm::vec3(0, 0, scale);
            fresh.StartMovement(6.0f, nullptr);
        }
        ASSERT_EQ(own.waypoints.size(), kPath.size()) << each.name;
        // Exact comparison is enough here, since the factors are 1 and -1 and a negative zero
        // compares equal to zero.
        for (std::size_t i = 0; i < kPath.size(); ++i)
            EXPECT_EQ(own.waypoints[i], kPath[i] * each.expected) << each.name << " " << i;
        EXPECT_FLOAT_EQ(own.speed, 6.0f);
    }
}

TEST_F(AircraftTest, TheBodyFliesTheCartsPathAndRotorsSpinThenWindDownWhenShotDown) {
    // Mirrors the path: the second waypoint (-10, 5, 5) becomes (10, -5, -5), which is why x must
    // be positive below.
    aircraft.randomCenterOffset = glm::vec3(0, 0, -1);
    aircraft.StartMovement(5.0f, nullptr);
    host.RunFor(1.0);
    // The position is a distance along the path: one second at 5 units a second. The first leg is
    // about 11.2 units long, so the cart is still on it.
    EXPECT_NEAR(cart->position, 5.0f, 0.1f);
    // The body takes the cart's place of the frame before (at most one frame's travel behind).
    EXPECT_LT(glm::distance(follow->localPosition(), cart->transform().localPosition()), 5.0f / 60.0f + 1e-3f);
    EXPECT_GT(follow->localPosition().x, 0.0f); // the mirrored side
    const glm::quat spun = rotor->localRotation();
    // The dot product with the identity rotation is 1 for an unturned rotor; below 0.999 means a
    // turn of more than about 5 degrees. The absolute value is needed because a quaternion and its
    // negative are the same rotation.
    EXPECT_LT(std::abs(glm::dot(spun, glm::quat(1, 0, 0, 0))), 0.999f);
    EXPECT_EQ(tailRotor->localRotation(), glm::quat(1, 0, 0, 0)); // no axis: stays

    aircraft.destroyedSteeringAngle = 1.0f;
    aircraft.explosionForce = 4.0f;
    aircraft.OnHit(-1.0f, aircraft.transform().position(), false, true, std::nullopt, false);
    // The cart halts with the hit, so it no longer travels along the path after the aircraft is
    // lost.
    EXPECT_FLOAT_EQ(cart->speed, 0.0f);
    Runtime::Rigidbody& body = *aircraft.gameObject().GetComponent<Runtime::Rigidbody>();
    EXPECT_EQ(body.angularVelocity(), glm::vec3(4, 4, 4));
    host.RunFrames(1);
    // Each frame keeps 98 % of the rotor speed: 2 becomes 1.96 after one frame and about 0.6 after
    // sixty.
    EXPECT_NEAR(aircraft.currentRotorSpeed, 2.0f * 0.98f, 1e-4f);
    host.RunFrames(59);
    EXPECT_NEAR(aircraft.currentRotorSpeed, 2.0f * std::pow(0.98f, 60.0f), 1e-3f);
}

TEST_F(BodyTest, AShipSinksSlowerThanAWreckFallsAndItsWakeDiesASecondAfterTheBlast) {
    ShipController& ship = Body<ShipController>("Ship");
    VehicleController& car = Body<VehicleController>("Car");
    // Moved well aside so that the two falling bodies do not touch.
    car.transform().SetPosition({0, 0, 20});
    Runtime::ParticleSystem& wake = Child("Wake", ship.transform()).AddComponent<Runtime::ParticleSystem>();
    Runtime::ParticleSystem& splash = Child("Splash", ship.transform()).AddComponent<Runtime::ParticleSystem>();
    // Both effects are kept from starting by themselves, so that any playing seen later was
    // started by the ship.
    wake.playOnAwake = splash.playOnAwake = false;
    wake.Stop();
    splash.Stop();
    ship.trialParticles = &wake;
    ship.waterExplosionParticleSystem = &splash;
    ship.SetQuality(QualitySetting::Low);
    ship.Initialize(actor, false, false, nullptr);
    car.Initialize(actor, false, false, nullptr);
    EXPECT_FALSE(wake.isPlaying()); // no wake at Low
    // An upward pull of 4 against gravity's 9.81, which leaves the sinking ship 5.81.
    EXPECT_EQ(ship.sinkingForce, glm::vec3(0, 4, 0));
    // The new quality is picked up while running, without another Initialize: one frame later the
    // wake plays.
    ship.SetQuality(QualitySetting::High);
    host.RunFrames(1);
    EXPECT_TRUE(wake.isPlaying());

    ship.OnHit(-1.0f, ship.transform().position(), false, true, std::nullopt, false);
    car.OnHit(-1.0f, car.transform().position(), false, true, std::nullopt, false);
    EXPECT_TRUE(splash.isPlaying());
    // Stopped by hand, as the first splash could otherwise be mistaken for the second one checked
    // below.
    splash.Stop();
    // The two runs stand on either side of the one-second mark: at 0.9 s the wake still plays, at
    // 1.1 s it has stopped.
    host.RunFor(0.9);
    EXPECT_TRUE(wake.isPlaying());
    host.RunFor(0.2);
    EXPECT_FALSE(wake.isPlaying());
    EXPECT_TRUE(splash.isPlaying()); // the second splash
    // After 1.1 s: a free fall of about 5.9 units, the ship's about 3.5 (gravity less 4).
    const float fell = -car.transform().position().y;
    const float sank = -ship.transform().position().y;
    // The tolerance of 0.5 is well below the 2.4 units between the two expected depths, so a ship
    // falling like the car would fail.
    EXPECT_NEAR(fell, 0.5f * 9.81f * 1.1f * 1.1f, 0.5f);
    EXPECT_NEAR(sank, 0.5f * (9.81f - 4.0f) * 1.1f * 1.1f, 0.5f);
}

} // namespace
} // namespace Game
