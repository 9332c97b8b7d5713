/*
 * These tests check how an actor gathers the vehicles, parts and gunners beneath it and answers
 * for them as a whole: armour as a rounded mean, hit points as sums, destruction once the last
 * vehicle is gone. Each test builds the object tree first and then calls Initialize, which does
 * the gathering. Losses are reported by calling the actor's handlers directly, and what the actor
 * passes on to the game is read from a shared call log.
 */
#include "game/actors/ActorController.h"

#include "core/diagnostics/CoreException.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/EnemyController.h"
#include "game/actors/VehicleController.h"
#include "game/drone/PlayerDrone.h"
#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "tests/game/support/ActorFakes.h"
#include "tests/game/support/GameTestTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using GameTesting::CallLog;
using GameTesting::FakeGameController;
using GameTesting::RecordingGunner;

class ActorControllerTest : public ::testing::Test {
protected:
    // The game is built from the log, so log has to stay declared above it. The object's name
    // "Enemy" reappears in the template error tested below.
    ActorControllerTest() : game(log) {
        actor = &host.world().CreateGameObject("Enemy").AddComponent<EnemyController>();
    }

    // Call this before the actor's Initialize, which collects the vehicles. It sets currentHp but
    // not hp, the value that the maximum is summed from.
    VehicleController& AddVehicle(Runtime::GameObject& parent, int armor, int hitPoints = 100) {
        Runtime::GameObject& object = host.world().CreateGameObject("Vehicle");
        object.transform().SetParent(&parent.transform(), false);
        auto& vehicle = object.AddComponent<VehicleController>();
        vehicle.currentArmor = armor;
        vehicle.currentHp = hitPoints;
        return vehicle;
    }

    DestroyablePart& AddPart(VehicleController& vehicle, float damageModifier) {
        Runtime::GameObject& object = host.world().CreateGameObject("Part");
        object.transform().SetParent(&vehicle.transform(), false);
        auto& part = object.AddComponent<DestroyablePart>();
        // The modifier also decides whether the part counts as an explosive.
        part.damageModifier = damageModifier;
        return part;
    }

    Runtime::TestHost host;
    CallLog log;
    FakeGameController game;
    EnemyController* actor = nullptr;
};

TEST_F(ActorControllerTest, ArmourIsTheVehiclesMeanToTheEvenNeighbour) {
    struct Case {
        std::vector<int> armor;
        int expected;
    };
    // A half goes to the even neighbour: 3 and 4 give 3.5 and so 4, while 3 and 2 give 2.5 and so
    // 2. Other means go to the nearest whole number: 1, 2 and 4 give 2.33 and so 2.
    const Case cases[] = {{{3, 4}, 4}, {{3, 2}, 2}, {{5}, 5}, {{1, 2, 4}, 2}, {{0, 0}, 0}};
    for (const auto& [armor, expected] : cases) {
        // A new actor for each case, since vehicles of an earlier case would otherwise enter the
        // mean.
        auto& object = host.world().CreateGameObject("Actor");
        auto& each = object.AddComponent<EnemyController>();
        for (const int value : armor)
            AddVehicle(object, value);
        each.Initialize(&game, false);
        EXPECT_EQ(each.GetCurrentArmor(), expected) << armor.size();
    }
}

TEST_F(ActorControllerTest, HitPointsAreSummedOverTheVehicles) {
    VehicleController& first = AddVehicle(actor->gameObject(), 0);
    VehicleController& second = AddVehicle(actor->gameObject(), 0);
    first.hp = 100;
    second.hp = 50;
    actor->Initialize(&game, false);
    // Lowered after Initialize to tell the two sums apart: 40 + 25 = 65 is current, 100 + 50 = 150
    // the maximum.
    first.currentHp = 40;
    second.currentHp = 25;
    EXPECT_FLOAT_EQ(actor->GetCurrentHp(), 65.0f);
    EXPECT_FLOAT_EQ(actor->GetMaxHp(), 150.0f);
}

TEST_F(ActorControllerTest, AnActorWithoutVehiclesIsATemplateErrorAndHasNoArmour) {
    {
        Testing::LogCapture capture;
        actor->Initialize(&game, false);
        EXPECT_TRUE(capture.Contains("The actor template 'Enemy' has no vehicle."));
    }
    EXPECT_EQ(actor->GetCurrentArmor(), 0);
    EXPECT_FLOAT_EQ(actor->GetCurrentHp(), 0.0f);
    EXPECT_TRUE(actor->GetAllExplosives().empty());

    // With this object alive the same template error is thrown instead of only logged. The log
    // capture above has ended with its block by then.
    const GameTesting::GameTypes throwing(true);
    EXPECT_THROW(actor->Initialize(&game, false), Velmora::InvalidOperationException);
}

TEST_F(ActorControllerTest, TheActorIsDestroyedWhenItsLastVehicleIsAndTheFlowHearsOfEachLoss) {
    VehicleController& first = AddVehicle(actor->gameObject(), 0);
    VehicleController& second = AddVehicle(actor->gameObject(), 0);
    actor->Initialize(&game, false);
    // Moves the time on from its start, so destroyedTime is compared with a moment other than the
    // first.
    host.RunFrames(3);
    // The hit points are set to zero before the handler is called, as they would be for a vehicle
    // that has really been lost.
    first.currentHp = 0;
    actor->OnVehicleDestroyed(first);
    EXPECT_FALSE(actor->isDestroyed);
    second.currentHp = 0;
    actor->OnVehicleDestroyed(second);
    EXPECT_TRUE(actor->isDestroyed);
    EXPECT_FLOAT_EQ(actor->destroyedTime, static_cast<float>(Runtime::Time::time()));
    // One entry for each vehicle; the end of the actor itself adds none.
    EXPECT_EQ(log, (CallLog{"flow vehicle destroyed", "flow vehicle destroyed"}));
}

TEST_F(ActorControllerTest, OnlyPartsKilledByDamageCountForMissions) {
    VehicleController& vehicle = AddVehicle(actor->gameObject(), 0);
    DestroyablePart& human = AddPart(vehicle, 1.0f);
    human.countAsHumanForMission = true;
    DestroyablePart& barrel = AddPart(vehicle, 100.0f);
    barrel.countAsBarrelForMission = true;
    actor->Initialize(&game, false);
    actor->OnPartDestroyed(vehicle, human);
    actor->OnPartDestroyed(vehicle, barrel);
    // Neither part was marked as hit, so both losses stay out of the missions although their count
    // flags are set.
    EXPECT_TRUE(log.empty());
    human.wasHitWhenDestroyed = true;
    barrel.wasHitWhenDestroyed = true;
    actor->OnPartDestroyed(vehicle, human);
    actor->OnPartDestroyed(vehicle, barrel);
    // The human is reported to mission 0 and the barrel to mission 3, each with one.
    EXPECT_EQ(log, (CallLog{"mission 0 +1", "mission 3 +1"}));
}

TEST_F(ActorControllerTest, ExplosivesArePartsOfAHundredFoldDamageOrMore) {
    VehicleController& vehicle = AddVehicle(actor->gameObject(), 0);
    AddPart(vehicle, 1.0f);
    // The limit is inclusive: 100 is in and 99.9 is out. An inactive part still counts, so the
    // search must not skip inactive objects.
    DestroyablePart& exactly = AddPart(vehicle, 100.0f);
    AddPart(vehicle, 99.9f);
    DestroyablePart& inactive = AddPart(vehicle, 250.0f);
    inactive.gameObject().SetActive(false);
    actor->Initialize(&game, false);
    EXPECT_EQ(actor->GetAllExplosives(), (std::vector<DestroyablePart*>{&exactly, &inactive}));
}

TEST_F(ActorControllerTest, ListsLeftEmptyByTheTemplateHoldOnlyTheActorsOwnObjects) {
    VehicleController& own = AddVehicle(actor->gameObject(), 0);
    auto& gunnerObject = host.world().CreateGameObject("Gunner");
    gunnerObject.transform().SetParent(&own.transform(), false);
    auto& gunner = gunnerObject.AddComponent<RecordingGunner>();
    // A nested actor (the player's drone) keeps its own vehicle and gunner.
    auto& droneObject = host.world().CreateGameObject("Drone");
    droneObject.transform().SetParent(&actor->transform(), false);
    // This component makes the object an actor of its own, where the outer actor's search has to
    // stop. Without that stop both lists would hold two entries.
    droneObject.AddComponent<PlayerDrone>();
    VehicleController& droneVehicle = AddVehicle(droneObject, 0);
    auto& droneGunnerObject = host.world().CreateGameObject("Drone gunner");
    droneGunnerObject.transform().SetParent(&droneVehicle.transform(), false);
    droneGunnerObject.AddComponent<RecordingGunner>();

    actor->Initialize(&game, false);
    ASSERT_EQ(actor->vehicleControllers.size(), 1u);
    EXPECT_EQ(actor->vehicleControllers[0].Get(), &own);
    ASSERT_EQ(actor->gunners.size(), 1u);
    EXPECT_EQ(actor->gunners[0].Get(), &gunner);

    actor->gunners.emplace_back(); // an empty entry is skipped
    actor->SetEncounterData(CameraType::Left, EncounterType::Base);
    EXPECT_EQ(gunner.cachedCameraType, CameraType::Left);
    EXPECT_EQ(gunner.cachedEncounterType, EncounterType::Base);
}

} // namespace
} // namespace Game
