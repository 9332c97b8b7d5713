/*
 * Tests of the player's drone over simulated frames: where it stands for each camera view, how it
 * follows the car, whom its gunner shoots at and where its weapon numbers come from. The fixture
 * builds a small scene, and the tests then call the drone directly and let the host run frames. A
 * recording gunner keeps the shot count and the last target, while a fake controller supplies the
 * game state and shares its call log with the fixture. Tests that run frames call Activate with
 * the car first.
 */
#include "game/drone/PlayerDrone.h"

#include "game/actors/VehicleController.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/testing/TestHost.h"
#include "tests/game/support/ActorFakes.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Game {
namespace {

using GameTesting::CallLog;
using GameTesting::FakeGameController;
using GameTesting::RecordingGunner;

// The drone (a small body with one gunner and an offset table), the player's car it follows, and
// two enemy vehicles with shooting targets.
class DroneTest : public ::testing::Test {
protected:
    DroneTest() : stepping(Runtime::StepPhysicsInFixedSteps(host.app(), physics)), game(log) {
        Runtime::GameObject& root = host.world().CreateGameObject("Drone");
        drone = &root.AddComponent<PlayerDrone>();
        Runtime::GameObject& body = Child("DroneBody", root.transform());
        body.AddComponent<Runtime::SphereCollider>();
        // Kinematic, so gravity does not pull the body away from the position the tests measure.
        body.AddComponent<Runtime::Rigidbody>().SetKinematic(true);
        body.AddComponent<VehicleController>().hp = 10;
        gunner = &Child("DroneGun", body.transform()).AddComponent<RecordingGunner>();
        // The stats test passes a weapon record with this same id.
        gunner->weaponData.weaponId = "Minigun";
        // Three situations for the offset lookup: Left has two variants, Right has an entry with
        // an empty list, and Front has no entry at all.
        drone->cameraVariantsOffsets = {
            {CameraType::Left, {{0, 2, 3}, {0, 2, 4}}},
            {CameraType::Right, {}},
        };
        drone->Initialize(&game, false);
        car = &host.world().CreateGameObject("PlayerCar").transform();
        car->SetPosition({-10, 0, 1});
        first = &Enemy("First", {-30, 0, 0});
        second = &Enemy("Second", {-40, 0, 5});
    }

    Runtime::GameObject& Child(const std::string& name, Runtime::Transform& parent) {
        Runtime::GameObject& object = host.world().CreateGameObject(name);
        object.transform().SetParent(&parent, false);
        return object;
    }

    // Builds a vehicle whose aim point is a child node one unit above its origin, so a test can
    // tell aiming at the shooting target from aiming at the vehicle itself.
    VehicleController& Enemy(const std::string& name, glm::vec3 at) {
        Runtime::GameObject& object = host.world().CreateGameObject(name);
        object.transform().SetPosition(at);
        auto& vehicle = object.AddComponent<VehicleController>();
        Runtime::GameObject& aim = Child(name + "Cabin", object.transform());
        aim.transform().SetLocalPosition({0, 1, 0});
        vehicle.shootingTarget = &aim.transform();
        vehicle.hp = vehicle.currentHp = 20;
        vehicle.Initialize(nullptr, false, false, nullptr);
        return vehicle;
    }

    [[nodiscard]] glm::vec3 DronePosition() const { return drone->FirstVehicle()->transform().position(); }

    Runtime::TestHost host;
    Runtime::Physics physics;
    // Declared after the host and the physics it uses: members are built in this order and
    // destroyed in reverse, so the connection goes before either of them. The log stands before
    // the controller for the same reason.
    Runtime::ScopedConnection stepping;
    CallLog log;
    FakeGameController game;
    PlayerDrone* drone = nullptr;
    RecordingGunner* gunner = nullptr;
    Runtime::Transform* car = nullptr;
    VehicleController* first = nullptr;
    VehicleController* second = nullptr;
};

TEST_F(DroneTest, TheViewsOffsetIsItsVariantsOrTheFirstOrNothing) {
    struct Case {
        CameraType camera;
        int variant;
        glm::vec3 offset;
    };
    // Variants 7 and -1 are both outside Left's list of two and read variant 0. Right follows
    // cases with a real offset, so its zero also shows that the previous view's offset is cleared.
    const Case cases[] = {
        {CameraType::Left, 0, {0, 2, 3}},  {CameraType::Left, 1, {0, 2, 4}}, {CameraType::Left, 7, {0, 2, 3}},
        {CameraType::Left, -1, {0, 2, 3}}, {CameraType::Right, 0, {0, 0, 0}}, // a record without variants
        {CameraType::Front, 0, {0, 0, 0}},                                     // no record
    };
    for (const Case& each : cases) {
        drone->SetCameraType(each.camera, each.variant);
        EXPECT_EQ(drone->currentTargetPositionOffset, each.offset)
            << static_cast<int>(each.camera) << " " << each.variant;
    }
}

TEST_F(DroneTest, ItEasesToTheCarPlusTheViewsOffsetWithoutOvershoot) {
    drone->Activate(car);
    // This half unit in z does not shift the resting place: the goal below is the car's position
    // plus the view's offset alone.
    EXPECT_EQ(drone->FirstVehicle()->randomCenterOffset, glm::vec3(0, 0, 0.5f));
    drone->SetCameraType(CameraType::Left, 1);
    float closest = 1e9f;
    for (int frame = 0; frame < 120; ++frame) {
        host.RunFrames(1);
        // With the car at (-10, 0, 1) and Left's variant 1, the goal is (-10, 2, 5).
        const glm::vec3 goal = car->position() + glm::vec3(0, 2, 4);
        const float gap = glm::distance(DronePosition(), goal);
        // Compared with the smallest gap so far: an overshoot would shrink the gap and then widen
        // it again, which fails here.
        EXPECT_LE(gap, closest + 1e-3f); // closes in steadily
        closest = std::min(closest, gap);
    }
    EXPECT_LT(closest, 0.02f);
    // The car jumps 20 units at once, and half a second must bring the gap under 0.05.
    car->SetPosition({-30, 0, 1}); // the car drives on: the drone keeps up
    host.RunFor(0.5);
    EXPECT_LT(glm::distance(DronePosition(), car->position() + glm::vec3(0, 2, 4)), 0.05f);
}

TEST_F(DroneTest, ItFiresAtOneTargetAfterTheOtherAndStopsAfterTheLast) {
    drone->Activate(car);
    host.RunFrames(3);
    EXPECT_EQ(gunner->shots, 0); // no targets: it only follows
    drone->SetEnemyVehiclesList({first, second});
    host.RunFrames(2);
    EXPECT_EQ(gunner->shots, 2);
    EXPECT_EQ(gunner->lastTargetNode, first->GetShootingTarget());
    // The aim node is at y = 1, so the recorded point lies half a unit above it.
    EXPECT_EQ(gunner->lastTarget, glm::vec3(-30, 1.5f, 0));

    // A damage of -1 destroys the vehicle outright, although it still has its 20 hit points.
    first->OnHit(-1.0f, glm::vec3(0.0f), false, true, std::nullopt, false);
    host.RunFrames(1); // the frame that moves on fires at nothing
    EXPECT_EQ(gunner->shots, 2);
    EXPECT_EQ(drone->currentTarget, 1);
    host.RunFrames(1);
    EXPECT_EQ(gunner->shots, 3);
    EXPECT_EQ(gunner->lastTargetNode, second->GetShootingTarget());

    // The second enemy is still a live target here, so it is the game state alone that holds the
    // fire.
    game.state = GameState::EncounterEnd;
    host.RunFrames(2);
    EXPECT_EQ(gunner->shots, 3);
    game.state = GameState::Playing;
    // A deactivated vehicle is passed over like a destroyed one. The index then equals the list's
    // size and stays there instead of wrapping to the start.
    second->gameObject().SetActive(false);
    host.RunFrames(3);
    EXPECT_EQ(drone->currentTarget, 2); // past the end until the next encounter
    EXPECT_EQ(gunner->shots, 3);
    // A new list resets the index at once, before another frame runs.
    drone->SetEnemyVehiclesList({second});
    EXPECT_EQ(drone->currentTarget, 0);
}

TEST_F(DroneTest, StatsComeFromThePlayersWeaponRecordAndItsLossIsItsOwn) {
    WeaponData minigun;
    minigun.weaponId = "Minigun";
    minigun.rateOfFire = 0.1f;
    minigun.damage = 7;
    minigun.bullets = 30;
    minigun.bulletsPerShot = 2;
    minigun.coolDownTime = 3.0f;
    // Set on the gun and not on the record, to show that SetStats fills in selected fields and
    // does not replace the whole weapon data.
    gunner->weaponData.randomRange = 0.25f;
    drone->SetStats(1.5f, 2.0f, {minigun});
    EXPECT_FLOAT_EQ(gunner->weaponData.rateOfFire, 0.1f);
    EXPECT_EQ(gunner->weaponData.damage, 7);
    EXPECT_EQ(gunner->weaponData.bullets, 30);
    EXPECT_EQ(gunner->weaponData.bulletsPerShot, 2);
    // The modifiers are stored beside the base values, not multiplied into them: the rate stays
    // 0.1 and the damage stays 7.
    EXPECT_FLOAT_EQ(gunner->weaponData.fireRateModifier, 1.5f);
    EXPECT_FLOAT_EQ(gunner->weaponData.damageModifier, 2.0f);
    EXPECT_FLOAT_EQ(gunner->weaponData.randomRange, 0.25f); // the template's
    EXPECT_FLOAT_EQ(gunner->startFireDelay, 0.1f);

    drone->Activate(car);
    drone->DestroyDrone();
    EXPECT_TRUE(drone->isDestroyed);
    EXPECT_TRUE(drone->FirstVehicle()->IsDestroyed());
    EXPECT_TRUE(log.empty()); // the level flow never hears of it
}

} // namespace
} // namespace Game
