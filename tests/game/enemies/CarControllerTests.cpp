#include "game/enemies/CarController.h"

#include "game/GameLayers.h"
#include "game/actors/ActorController.h"
#include "game/actors/DestroyablePart.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Game {
namespace {

// An actor that counts the tyres its cars lose.
class TestActor final : public Runtime::Cloneable<TestActor, ActorController> {
public:
    int tyres = 0;
    void OnTireDestroyed() override { ++tyres; }
    void OnVehicleDestroyed(VehicleController& /*vehicle*/) override {}
};

struct StateAt {
    ChargeState state;
    float time;
};

// The player's car at z = 0 driving along -x, and an enemy car of another actor in the ramming
// lane beside it, 4 units toward -z, on a road. Both kinematic; the enemy's body is a trigger.
class CarTest : public ::testing::Test {
protected:
    CarTest() : stepping(Runtime::StepPhysicsInFixedSteps(host.app(), physics)) {
        ApplyLayerCollisions(physics);
        Runtime::GameObject& road = host.world().CreateGameObject("Road");
        road.transform().SetPosition({0, -0.5f, 0});
        road.AddComponent<Runtime::BoxCollider>().SetSize({2000, 1, 40});
        player = &MakeCar("Player", {0, 0, 0}, Layers::PlayerVehicle, false, playerActor);
        enemy = &MakeCar("Enemy", {0, 0, -4}, Layers::EnemyVehicle, true, enemyActor);
        enemy->canCharge = true;
        enemy->ChargeStateChanged.Add([this](ChargeState state) {
            states.push_back({state, static_cast<float>(Runtime::Time::time()) - startTime});
        });
    }

    CarController& MakeCar(const std::string& name, glm::vec3 position, int layer, bool trigger, TestActor*& actor) {
        Runtime::GameObject& root = host.world().CreateGameObject(name + "Actor");
        actor = &root.AddComponent<TestActor>();
        Runtime::GameObject& body = host.world().CreateGameObject(name);
        body.transform().SetParent(&root.transform(), false);
        body.transform().SetPosition(position);
        body.SetLayer(layer);
        auto& box = body.AddComponent<Runtime::BoxCollider>();
        box.SetSize({4, 1.5f, 2});
        box.SetCenter({0, 0.75f, 0});
        box.SetTrigger(trigger);
        body.AddComponent<Runtime::Rigidbody>().SetKinematic(true);
        auto& car = body.AddComponent<CarController>();
        car.hp = 100;
        car.targetVelocity = 10.0f;
        car.targetPosition = position.z;
        car.Initialize(actor, name == "Player", false, nullptr);
        return car;
    }

    [[nodiscard]] float PlayerZ() const { return player->transform().position().z; }

    Runtime::TestHost host;
    Runtime::Physics physics;
    Runtime::ScopedConnection stepping;
    TestActor* playerActor = nullptr;
    TestActor* enemyActor = nullptr;
    CarController* player = nullptr;
    CarController* enemy = nullptr;
    std::vector<StateAt> states;
    float startTime = 0.0f;
};

// A ram that meets nothing (the player is moved out of reach): wind-up, lunge, return, and the
// next ram 3 seconds after the return ended.
TEST_F(CarTest, AChargeRunsItsStatesOnTimeAndTheNextWaitsThreeSecondsAfterTheReturn) {
    player->transform().SetPosition({0, 0, 30});
    player->targetPosition = 30.0f;
    enemy->StartMovement(0.0f, &player->transform());
    player->transform().SetPosition({0, 0, 0}); // the lane is taken from here...
    enemy->AllowCharge(+1.0f);
    player->transform().SetPosition({0, 0, 30}); // ...and the player is gone before the lunge
    EXPECT_FLOAT_EQ(enemy->targetPosition, -4.0f);
    startTime = static_cast<float>(Runtime::Time::time());
    host.RunFor(8.5);

    // The return covers the lunge's 2.8 units past the lane at 8 units a second.
    const std::vector<StateAt> expected{
        {ChargeState::Start, 3.0f},     {ChargeState::Positioned, 3.5f}, {ChargeState::Back, 3.8f},
        {ChargeState::Back, 3.8f},      {ChargeState::Finished, 4.15f},  {ChargeState::Start, 7.15f},
        {ChargeState::Positioned, 7.65f}, {ChargeState::Back, 7.95f},    {ChargeState::Back, 7.95f},
        {ChargeState::Finished, 8.3f},
    };
    ASSERT_EQ(states.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(states[i].state, expected[i].state) << i;
        EXPECT_NEAR(states[i].time, expected[i].time, 0.06f) << i;
    }
    EXPECT_FALSE(enemy->isCharging);
    EXPECT_NEAR(enemy->transform().position().z, -4.0f, 0.2f);
    EXPECT_FLOAT_EQ(player->currentHp, 100);
}

TEST_F(CarTest, ACarThatMayNotChargeNeverDoesAndAReturnThatCannotMoveEndsAtOnce) {
    enemy->canCharge = false;
    enemy->StartMovement(0.0f, &player->transform());
    enemy->AllowCharge(+1.0f);
    host.RunFor(4.0);
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(enemy->allowCharge);

    // Standing still (a static encounter), a ram never gets back to its lane by driving: the
    // return ends when it starts.
    enemy->canCharge = true;
    enemy->targetVelocity = 0.0f;
    enemy->AllowCharge(+1.0f);
    startTime = static_cast<float>(Runtime::Time::time());
    host.RunFor(3.9);
    ASSERT_GE(states.size(), 5u);
    EXPECT_EQ(states[4].state, ChargeState::Finished);
    EXPECT_NEAR(states[4].time, 3.8f, 0.06f);
    EXPECT_FALSE(enemy->isCharging);
}

// Only a lunging car rams; the rammed car takes a quarter of its maximum hit points as area damage
// and is knocked aside, and the rammer returns.
TEST_F(CarTest, OnlyALungeRamsAndNeverTheRammersOwnSide) {
    enemy->StartMovement(0.0f, &player->transform());
    enemy->AllowCharge(+1.0f);
    Runtime::Collider& playerBody = *player->gameObject().GetComponent<Runtime::Collider>();
    struct Case {
        ChargeState state;
        bool rams;
    };
    const Case cases[] = {{ChargeState::None, false},  {ChargeState::Start, false}, {ChargeState::Hit, false},
                          {ChargeState::Back, false},  {ChargeState::Finished, false}};
    for (const Case& each : cases) {
        enemy->currentChargeState = each.state;
        enemy->HandleTriggerContact(playerBody);
        EXPECT_EQ(enemy->currentChargeState, each.state);
        EXPECT_EQ(player->currentHp, 100);
        EXPECT_FALSE(player->isCharging);
    }

    // A car of the rammer's own side and a skip trigger are never rammed.
    Runtime::GameObject& wingman = host.world().CreateGameObject("Wingman");
    wingman.transform().SetParent(&enemyActor->transform(), false);
    auto& friendCar = wingman.AddComponent<CarController>();
    friendCar.Initialize(enemyActor, false, false, nullptr);
    auto& friendBox = wingman.AddComponent<Runtime::BoxCollider>();
    Runtime::GameObject& skip = host.world().CreateGameObject("Skip");
    skip.SetLayer(Layers::SkipEncounter);
    skip.transform().SetParent(&player->transform(), false);
    auto& skipBox = skip.AddComponent<Runtime::BoxCollider>();
    enemy->currentChargeState = ChargeState::Positioned;
    enemy->HandleTriggerContact(friendBox);
    enemy->HandleTriggerContact(skipBox);
    EXPECT_EQ(enemy->currentChargeState, ChargeState::Positioned);
    EXPECT_FALSE(friendCar.isCharging);

    states.clear();
    enemy->HandleTriggerContact(playerBody);
    // Rammed from its own lane, the rammer is back at once.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].state, ChargeState::Hit);
    EXPECT_EQ(states[1].state, ChargeState::Back);
    EXPECT_EQ(states[2].state, ChargeState::Finished);
    EXPECT_EQ(player->currentHp, 75);
    EXPECT_TRUE(player->isCharging); // knocked aside
    EXPECT_FALSE(player->Dodge(-1.0f));
}

TEST_F(CarTest, ALungeIntoThePlayersCarRamsItThroughTheTriggerAndKnocksItAside) {
    enemy->StartMovement(0.0f, &player->transform());
    enemy->AllowCharge(+1.0f);
    startTime = static_cast<float>(Runtime::Time::time());
    float widest = 0.0f;
    ASSERT_TRUE(host.RunUntil([&] {
        widest = std::max(widest, PlayerZ());
        return enemy->currentChargeState == ChargeState::Finished;
    }, 600));
    std::vector<ChargeState> seen;
    for (const StateAt& each : states)
        seen.push_back(each.state);
    const std::vector<ChargeState> expected{ChargeState::Start, ChargeState::Positioned, ChargeState::Hit,
                                            ChargeState::Back, ChargeState::Finished};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(player->currentHp, 75);
    // Knocked 3 units aside, away from the rammer, and brought back into its lane.
    ASSERT_TRUE(host.RunUntil([&] {
        widest = std::max(widest, PlayerZ());
        return !player->isCharging;
    }, 120));
    EXPECT_NEAR(widest, 3.0f, 0.35f);
    EXPECT_NEAR(PlayerZ(), 0.0f, 0.2f);
    EXPECT_FALSE(player->isCharging);
    EXPECT_FLOAT_EQ(player->moveSpeed, 0.0f);
}

// A dodge steps 4 units aside, pauses, and comes back; it cannot start while another scripted
// move of the same car runs.
TEST_F(CarTest, ADodgeStartsOnlyWhenNoOtherScriptedMoveRuns) {
    struct Case {
        const char* situation;
        bool knockedBack;
        bool dodging;
        bool started;
    };
    const Case cases[] = {
        {"free", false, false, true},
        {"during a knock-back", true, false, false},
        {"during a dodge", false, true, false},
    };
    for (const Case& each : cases) {
        host.RunFor(3.0); // whatever ran before has ended
        ASSERT_FALSE(player->isCharging) << each.situation;
        if (each.knockedBack)
            player->ChargeHitImpact(+1.0f);
        if (each.dodging) {
            ASSERT_TRUE(player->Dodge(+1.0f));
        }
        host.RunFrames(3);
        EXPECT_EQ(player->Dodge(+1.0f), each.started) << each.situation;
    }

    host.RunFor(3.0);
    ASSERT_TRUE(player->Dodge(+1.0f));
    float widest = 0.0f;
    host.RunFor(0.4);
    widest = PlayerZ();
    EXPECT_NEAR(widest, 4.0f, 0.3f); // 0.25 s at 16 units a second, then a pause
    host.RunFor(1.0);
    EXPECT_NEAR(PlayerZ(), 0.0f, 0.2f);
    EXPECT_FALSE(player->isCharging);
}

TEST_F(CarTest, ADestroyedCarStopsItsRamAndSaysNone) {
    enemy->StartMovement(0.0f, &player->transform());
    enemy->AllowCharge(+1.0f);
    host.RunFor(3.2);
    ASSERT_EQ(enemy->currentChargeState, ChargeState::Start);
    enemy->OnHit(-1.0f, enemy->transform().position(), false, true, std::nullopt, false);
    EXPECT_EQ(enemy->currentChargeState, ChargeState::None);
    const std::size_t count = states.size();
    host.RunFor(2.0);
    EXPECT_EQ(states.size(), count);
}

// A tyre shot off: the wheel takes over the visible wheel, which sits on its rim at 60 % of the
// radius; before that the visible wheel only spins.
TEST_F(CarTest, ATyreShotOffDropsTheWheelToItsRimAndCountsForTheMissions) {
    Runtime::GameObject& mount = host.world().CreateGameObject("WheelFL");
    mount.transform().SetParent(&player->transform(), false);
    mount.transform().SetLocalPosition({-1.2f, 0.45f, 0.9f});
    mount.transform().SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
    auto& wheel = mount.AddComponent<Runtime::WheelCollider>();
    wheel.radius = 0.45f;
    Runtime::GameObject& tyreObject = host.world().CreateGameObject("Tyre");
    tyreObject.transform().SetParent(&mount.transform(), false);
    auto& tyre = tyreObject.AddComponent<DestroyablePart>();
    tyre.hp = 1;
    player->wheels = {&wheel};
    player->wheelsDestroyables = {&tyre};
    player->Initialize(playerActor, true, false, nullptr);
    EXPECT_FALSE(wheel.enabled());

    const glm::quat before = tyreObject.transform().localRotation();
    host.RunFrames(10);
    EXPECT_LT(std::abs(glm::dot(before, tyreObject.transform().localRotation())), 0.9999f); // spinning
    EXPECT_NEAR(tyreObject.transform().position().y, 0.45f, 1e-3f);

    player->OnHit(1.0f, tyreObject.transform().position(), false, &tyre, true, nullptr, true);
    EXPECT_TRUE(tyre.wasSelfDestroyed);
    EXPECT_TRUE(wheel.enabled());
    EXPECT_NEAR(wheel.radius, 0.27f, 1e-5f);
    EXPECT_EQ(playerActor->tyres, 1);
    host.RunFrames(5);
    EXPECT_NEAR(tyreObject.transform().position().y, 0.27f, 0.03f); // on the rim: 60 % of 0.45
    glm::vec3 pose;
    glm::quat turn;
    wheel.GetWorldPose(pose, turn);
    EXPECT_NEAR(glm::distance(pose, tyreObject.transform().position()), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(wheel.motorTorque, 550.0f);
}

TEST_F(CarTest, ATyreLostInTheCarsExplosionIsNoShotTyre) {
    Runtime::GameObject& mount = host.world().CreateGameObject("WheelFL");
    mount.transform().SetParent(&enemy->transform(), false);
    auto& wheel = mount.AddComponent<Runtime::WheelCollider>();
    Runtime::GameObject& tyreObject = host.world().CreateGameObject("Tyre");
    tyreObject.transform().SetParent(&mount.transform(), false);
    auto& tyre = tyreObject.AddComponent<DestroyablePart>();
    tyre.disableOnDestroy = true;
    enemy->wheels = {&wheel};
    enemy->wheelsDestroyables = {&tyre};
    enemy->Initialize(enemyActor, false, false, nullptr);
    enemy->OnHit(-1.0f, enemy->transform().position(), true, true, std::nullopt, false);
    EXPECT_TRUE(wheel.enabled()); // every wheel takes over once the car is a wreck
    EXPECT_FLOAT_EQ(wheel.radius, 0.5f);
    EXPECT_EQ(enemyActor->tyres, 0);
}

// The weave sweeps the lane from edge to edge at `moveSpeed`, never past an edge, however fast.
TEST_F(CarTest, TheWeaveReachesEachEdgeOfTheLaneAndTurnsThereAtAnySpeed) {
    for (const float speed : {1.0f, 4.0f, 9.0f}) {
        enemy->transform().SetPosition({0, 0, -4});
        enemy->targetPosition = -4.0f;
        enemy->randomCenterOffset = glm::vec3(0, 0, 1);
        enemy->StartMovement(speed, &player->transform());
        float low = 1e9f;
        float high = -1e9f;
        int turns = 0;
        float last = enemy->randomCenterOffset.z;
        for (int frame = 0; frame < 240; ++frame) {
            host.RunFrames(1);
            const float z = enemy->transform().position().z;
            low = std::min(low, z);
            high = std::max(high, z);
            if (enemy->randomCenterOffset.z != last) {
                ++turns;
                last = enemy->randomCenterOffset.z;
            }
        }
        EXPECT_GE(low, -5.0f - 1e-3f) << speed;
        EXPECT_LE(high, -3.0f + 1e-3f) << speed;
        EXPECT_GE(turns, 2) << speed; // it turned at the edges instead of trembling at one
    }
}

} // namespace
} // namespace Game
