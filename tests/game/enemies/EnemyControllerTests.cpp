/*
 * Drives enemy controllers in a small simulated world and checks how they chase, arm themselves
 * from an encounter record, fire, mark targets, count kills, charge and, for the truck, rush,
 * respawn gunners and crush vehicles. The fixture builds an enemy with a vehicle, gunner mounts
 * and templates, and initializes it. Tests then usually hand it a record through SetEnemyData,
 * give it a target or position, and step the host by frames or seconds. The fake game and the fake
 * display write to one shared log, so comparing that log checks the order of calls as well as
 * their content.
 */
#include "game/actors/EnemyController.h"

#include "game/GameLayers.h"
#include "game/actors/DestroyablePart.h"
#include "game/actors/VehicleController.h"
#include "game/enemies/CarController.h"
#include "game/enemies/EnemyBaseController.h"
#include "game/enemies/MiningTruckEnemyController.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/Projectile.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "tests/game/support/ActorFakes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Game {
namespace {

using GameTesting::CallLog;
using GameTesting::FakeGameController;
using GameTesting::RecordingGunner;

// The display calls enemies make.
class MarkerHud final : public NullGameplayHud {
public:
    // Keeps a reference to the caller's log, which must outlive this object. Sharing it with the
    // fake game is what lets a test see display calls and game calls interleaved.
    explicit MarkerHud(CallLog& log) : log_(log) {}
    void ShowMessage(const std::string& message) override { log_.push_back("hud message " + message); }
    void ShowUiTarget(Runtime::Transform* target) override { log_.push_back("hud target " + target->gameObject().name()); }
    // Writes one line per target, so an empty list leaves no trace in the log, and two targets
    // would give two entries from one call.
    void ShowUiTargets(const std::vector<DestroyablePart*>& targets) override {
        for (const DestroyablePart* target : targets)
            log_.push_back("hud targets " + target->gameObject().name());
    }
    void ShowGrenadeHintMessage(Runtime::Transform* target) override {
        log_.push_back("hud grenade hint " + target->gameObject().name());
    }
    void HideGrenadeHintMessage() override { log_.push_back("hud grenade hint off"); }

private:
    CallLog& log_;
};

// An enemy actor of type T with one vehicle of type V that has two gunner layouts (one mount, then
// two), and gunner templates "AK" and "Rocket" (a recording gunner on its own body part).
class EnemyTest : public ::testing::Test {
protected:
    // The body runs once every member exists, which is why the display is linked to the game here:
    // hud is declared after game and is not yet built when game is.
    EnemyTest() : stepping(Runtime::StepPhysicsInFixedSteps(host.app(), physics)), game(log), hud(log) {
        ApplyLayerCollisions(physics);
        game.hud = &hud;
        templates.emplace("AK", &GunnerTemplate("AK"));
        templates.emplace("Rocket", &GunnerTemplate("Rocket"));
        player = &host.world().CreateGameObject("PlayerTarget").transform();
    }

    // Builds a gunner with known numbers that later checks scale: 10 hit points and a rate of fire
    // of 0.5. The world holds the object, while the templates map keeps just a pointer to it.
    Runtime::GameObject& GunnerTemplate(const std::string& id) {
        Runtime::GameObject& root = host.world().CreateGameObject("Gunner" + id);
        auto& gunner = root.AddComponent<RecordingGunner>();
        gunner.weaponData.weaponId = id;
        gunner.weaponData.rateOfFire = 0.5f;
        auto& part = root.AddComponent<DestroyablePart>();
        part.hp = 10;
        part.disableOnDestroy = true;
        // The template is switched off once its components are set up, so it is a model to spawn
        // from and not a gunner taking part in the scene.
        root.SetActive(false);
        return root;
    }

    // T is the controller under test and V the vehicle component on its child body. Tests that
    // need several enemies in one world pass different names, and the body's name is derived from
    // the enemy's.
    template <typename T, typename V = VehicleController> T& MakeEnemy(const std::string& name = "Enemy") {
        Runtime::GameObject& root = host.world().CreateGameObject(name);
        T& enemy = root.AddComponent<T>();
        Runtime::GameObject& body = host.world().CreateGameObject(name + "Body");
        body.transform().SetParent(&root.transform(), false);
        body.SetLayer(Layers::PlayerVehicle); // made an enemy layer by the enemy's set-up
        auto& box = body.AddComponent<Runtime::BoxCollider>();
        box.SetSize({4, 1.5f, 2});
        box.SetTrigger(true);
        body.AddComponent<Runtime::Rigidbody>().SetKinematic(true);
        V& vehicle = body.AddComponent<V>();
        // Index n holds the layout for n + 1 gunners: one recorded gunner stands on "Single", two
        // stand on "Left" and "Right". Tests look up these mount names through the gunner's
        // parent.
        vehicle.gunnerPositions.resize(2);
        vehicle.gunnerPositions[0].positions.emplace_back(&Mount("Single", body.transform(), {0, 2, 0}));
        vehicle.gunnerPositions[1].positions.emplace_back(&Mount("Left", body.transform(), {0, 2, 1}));
        vehicle.gunnerPositions[1].positions.emplace_back(&Mount("Right", body.transform(), {0, 2, -1}));
        enemy.baseHp = 100;
        // Comes last because the set-up works on the finished hierarchy: the vehicle, its layer
        // and its mounts have to be in place under the root, and baseHp has to be known.
        enemy.Initialize(&game, false);
        return enemy;
    }

    // The position is local to the parent, so a mount moves along with the vehicle or base it is
    // attached to.
    Runtime::Transform& Mount(const std::string& name, Runtime::Transform& parent, glm::vec3 at) {
        Runtime::GameObject& mount = host.world().CreateGameObject(name);
        mount.transform().SetParent(&parent, false);
        mount.transform().SetLocalPosition(at);
        return mount.transform();
    }

    // Makes a record with one gunner entry per template name, in order. The list is taken by value
    // so that the names can be moved out of it. An empty list gives an enemy without gunners.
    static EncounterEnemyData Record(std::vector<std::string> gunnerTemplates) {
        EncounterEnemyData record;
        for (std::string& name : gunnerTemplates) {
            EncounterEnemyGunnerData gunner;
            gunner.gunnerTemplate = std::move(name);
            gunner.hpModifier = 1.0f;
            record.gunners.push_back(gunner);
        }
        // With both ends of the start delay at zero there is no random wait, so a test can expect
        // shots from the first frame that has a target.
        record.minEnemyStartShotTime = 0.0f;
        record.maxEnemyStartShotTime = 0.0f;
        return record;
    }

    // Gives null in three cases: the index is past the end, the slot is empty, or the gunner there
    // is not a RecordingGunner. Tests that dereference the result directly rely on the slot being
    // filled.
    static RecordingGunner* GunnerOf(const EnemyController& enemy, std::size_t index) {
        return index < enemy.gunners.size() ? dynamic_cast<RecordingGunner*>(enemy.gunners[index].Get()) : nullptr;
    }

    // Declaration order matters here. stepping is built from host and physics, and game and hud
    // are built from log, so each must come after what it uses; destruction then runs in the
    // opposite order.
    Runtime::TestHost host;
    Runtime::Physics physics;
    Runtime::ScopedConnection stepping;
    CallLog log;
    FakeGameController game;
    MarkerHud hud;
    GunnerTemplates templates;
    Runtime::Transform* player = nullptr;
    // Left at its defaults for ordinary encounters. The base test makes its own EncounterData with
    // another type.
    EncounterData normal;
};

// --- closing in --------------------------------------------------------------------------------

struct Chase {
    // Becomes the last part of the generated test name, so it may hold just letters, digits and
    // underscores and must be unique in the list.
    const char* name;
    // The enemy's speed as a multiple of the player's while it closes in: with the player at 10, a
    // value of 1.5 gives 15 and 0.5 gives 5.
    float k;
    float startDistance; // player x - enemy x
    float velocityAtStart;
    float secondsToArrive; // < 0: never counts as approaching
};

class ClosingIn : public EnemyTest, public ::testing::WithParamInterface<Chase> {};

// The player drives at 10 units a second toward -x; the enemy's target distance is 5.
TEST_P(ClosingIn, TheEnemyMovesAtKTimesThePlayersSpeedUntilItIsAtItsDistance) {
    const Chase& chase = GetParam();
    EnemyController& enemy = MakeEnemy<EnemyController>();
    EncounterEnemyData record = Record({});
    record.targetDistance = 5.0f;
    record.enemyGetCloserSpeedModifier = chase.k;
    enemy.SetEnemyData(record, {}, normal, 1.0f, 1.0f);
    VehicleController& vehicle = *enemy.FirstVehicle();
    // The player starts at x = 0, so placing the vehicle at minus startDistance makes player x
    // minus enemy x equal startDistance.
    vehicle.transform().SetPosition({-chase.startDistance, 0, 0});
    glm::vec3 playerAt(0.0f);
    // UpdateChasing returns how many vehicles are still closing in. This first call sets the
    // starting speed; if it already returns 0, the loop below is skipped and arrived stays at -1,
    // which is what the equal-speed case expects.
    int moving = enemy.UpdateChasing(10.0f, playerAt);
    EXPECT_FLOAT_EQ(vehicle.targetVelocity, chase.velocityAtStart);
    float arrived = -1.0f;
    // The limit of 180 frames is three seconds at 60 frames a second, well past the one second
    // expected, so an enemy that never arrives fails the check after the loop and does not hang
    // the test.
    for (int frame = 1; frame <= 180 && moving > 0; ++frame) {
        host.RunFrames(1);
        // The player is moved by the time of the frame just run, so its position and the vehicle's
        // describe the same moment when the distance is measured.
        playerAt.x -= 10.0f * Runtime::Time::deltaTime();
        moving = enemy.UpdateChasing(10.0f, playerAt);
        if (moving == 0)
            arrived = static_cast<float>(frame) / 60.0f;
    }
    EXPECT_EQ(moving, 0);
    if (chase.secondsToArrive < 0.0f) {
        EXPECT_LT(arrived, 0.0f);
    } else {
        EXPECT_NEAR(arrived, chase.secondsToArrive, 0.05f);
        // The gap changes by 5 units a second, about 0.083 a frame, so a tolerance of 0.25 allows
        // for stopping about three frames away from the exact distance. The 0.05 s above is the
        // same three frames.
        EXPECT_NEAR(playerAt.x - vehicle.transform().position().x, 5.0f, 0.25f);
    }
    EXPECT_FLOAT_EQ(vehicle.targetVelocity, 10.0f); // the player's speed once there
}

// At 1.5 the enemy does 15 against 10, so the gap grows from 0 to 5 in one second. At 0.5 it does
// 5, so the player makes up ground and the gap shrinks from 10 to 5 in one second. At 1 the gap
// cannot change, so there is no approach at all.
INSTANTIATE_TEST_SUITE_P(Enemies, ClosingIn,
                         ::testing::Values(Chase{"KOneNeverApproaches", 1.0f, 0.0f, 10.0f, -1.0f},
                                           Chase{"KOneAndAHalfFromFiveShort", 1.5f, 0.0f, 15.0f, 1.0f},
                                           Chase{"KHalfFallsBackFromTen", 0.5f, 10.0f, 5.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the record ----------------------------------------------------------------------------------

TEST_F(EnemyTest, TheRecordSetsHitPointsGunnersAndTheLaneWeave) {
    EnemyController& enemy = MakeEnemy<EnemyController>();
    EncounterEnemyData record = Record({"AK", "Rocket"});
    record.hpModifier = 1.5f;
    record.gunners[0].damageModifier = 2.0f;
    record.gunners[0].fireRateModifier = 0.0f; // counts 1
    record.gunners[1].hpModifier = -1.0f;       // counts 1
    record.randomCenterOffset = {2, 0, 1};
    record.spawnOffsetFromPlayer = {10, 0, -6};
    record.targetPositionOffset = 2.0f;
    // The last two arguments scale the whole encounter: 1.5 multiplies gunner damage (2 x 1.5 = 3
    // below) and 1.2 multiplies hit points, for the vehicle and its gunners alike.
    enemy.SetEnemyData(record, templates, normal, 1.5f, 1.2f);

    VehicleController& vehicle = *enemy.FirstVehicle();
    EXPECT_EQ(vehicle.gameObject().layer(), Layers::EnemyVehicle);
    EXPECT_EQ(vehicle.hp, 180); // 1.5 x 100 x 1.2
    EXPECT_EQ(vehicle.currentHp, 180);
    ASSERT_EQ(enemy.gunners.size(), 2u); // the two-gunner layout
    RecordingGunner* first = GunnerOf(enemy, 0);
    RecordingGunner* second = GunnerOf(enemy, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->weaponData.weaponId, "AK");
    EXPECT_EQ(first->transform().parent()->gameObject().name(), "Left");
    EXPECT_EQ(second->transform().parent()->gameObject().name(), "Right");
    EXPECT_FLOAT_EQ(first->weaponData.damageModifier, 3.0f);
    EXPECT_FLOAT_EQ(first->weaponData.fireRateModifier, 1.0f);
    EXPECT_EQ(second->GetDestroyablePart()->hp, 12); // 10 x 1 x 1.2
    EXPECT_EQ(vehicle.randomCenterOffset, glm::vec3(2, 0, 1));
    EXPECT_FLOAT_EQ(vehicle.destroyedSteeringAngle, -1.0f); // -6 + 2 is on the near side
    // The spawned gunners' bodies can be shot: they are parts of the vehicle.
    const auto& parts = vehicle.GetCurrentDestroyableParts();
    EXPECT_NE(std::find(parts.begin(), parts.end(), Runtime::Ref<DestroyablePart>(first->GetDestroyablePart())),
              parts.end());
}

TEST_F(EnemyTest, AMissingTemplateSpawnsNothingOnACarAndAnEmptySlotOnABase) {
    EnemyController& car = MakeEnemy<EnemyController>("Car");
    car.SetEnemyData(Record({"AK", "Missing"}), templates, normal, 1.0f, 1.0f);
    ASSERT_EQ(car.gunners.size(), 1u);
    // The mount follows from the number of recorded gunners, not the number spawned: two entries
    // choose the two-gunner layout, so the one that exists stands on "Left" and not on "Single".
    EXPECT_EQ(GunnerOf(car, 0)->transform().parent()->gameObject().name(), "Left");

    EnemyBaseController& base = MakeEnemy<EnemyBaseController>("Base");
    base.gunnerPositions = {&Mount("MountA", base.transform(), {0, 3, 0}), &Mount("MountB", base.transform(), {0, 3, 2})};
    // One range per gunner slot. The second has equal ends, so its delay is exactly 2 and cannot
    // be confused with the record's 0.25.
    base.overrideGunnersShotTime = {{-1.0f, 5.0f}, {2.0f, 2.0f}};
    EncounterEnemyData record = Record({"Missing", "Rocket"});
    record.minEnemyStartShotTime = 0.25f;
    record.maxEnemyStartShotTime = 0.25f;
    EncounterData baseEncounter;
    baseEncounter.encounterType = EncounterType::Base;
    base.SetEnemyData(record, templates, baseEncounter, 1.0f, 1.0f);
    ASSERT_EQ(base.gunners.size(), 2u);
    // The empty slot keeps the indices aligned, so the second gunner still gets the second mount
    // and the second shot time range.
    EXPECT_FALSE(base.gunners[0]);
    ASSERT_NE(GunnerOf(base, 1), nullptr);
    EXPECT_EQ(GunnerOf(base, 1)->transform().parent()->gameObject().name(), "MountB");
    EXPECT_FLOAT_EQ(GunnerOf(base, 1)->startFireDelay, 2.0f); // its own range
}

// --- every frame ---------------------------------------------------------------------------------

TEST_F(EnemyTest, GunnersFireAtTheTargetWhilePlayingAndTheWreckGoesTenSecondsAfterTheEnd) {
    EnemyController& enemy = MakeEnemy<EnemyController>();
    enemy.SetEnemyData(Record({"AK"}), templates, normal, 1.0f, 1.0f);
    player->SetPosition({-20, 1, 3});
    host.RunFrames(2);
    RecordingGunner& gunner = *GunnerOf(enemy, 0);
    EXPECT_EQ(gunner.shots, 0); // no target yet
    enemy.SetTarget(player);
    host.RunFrames(3);
    EXPECT_EQ(gunner.shots, 3);
    // The player stands at y = 1 and the shot is aimed at y = 1.5, half a unit above the target's
    // own position.
    EXPECT_EQ(gunner.lastTarget, glm::vec3(-20, 1.5f, 3));
    EXPECT_EQ(gunner.lastTargetNode, player);
    game.state = GameState::EncounterEnd;
    host.RunFrames(3);
    EXPECT_EQ(gunner.shots, 3);

    game.state = GameState::Playing;
    // Negative damage destroys the vehicle outright, whatever its hit points. The state is set
    // back to Playing first, so the unchanged shot count afterwards comes from the destruction and
    // not from the encounter having ended.
    enemy.FirstVehicle()->OnHit(-1.0f, glm::vec3(0.0f), false, true, std::nullopt, false);
    ASSERT_TRUE(enemy.isDestroyed);
    host.RunFor(9.9);
    EXPECT_TRUE(enemy.gameObject().activeSelf()); // the wreck stays in view
    EXPECT_EQ(gunner.shots, 3);
    host.RunFor(0.2);
    EXPECT_FALSE(enemy.gameObject().activeSelf());
}

TEST_F(EnemyTest, TheGamesFirstGrenadeIsMarkedAndItsHintFollowsTheGrenade) {
    EnemyController& enemy = MakeEnemy<EnemyController>();
    const auto grenade = [&](const std::string& name) -> Projectile& {
        Runtime::GameObject& object = host.world().CreateGameObject(name);
        object.AddComponent<Grenade>();
        return object.AddComponent<Projectile>();
    };
    Projectile& first = grenade("First");
    Projectile& second = grenade("Second");
    Projectile& bullet = host.world().CreateGameObject("Missile").AddComponent<Projectile>();
    const WeaponData weapon;
    // A shot without a projectile is allowed and marks nothing, as does the missile after it,
    // which carries no Grenade component.
    enemy.Shot(weapon, nullptr);
    enemy.Shot(weapon, &bullet);
    enemy.Shot(weapon, &first);
    enemy.Shot(weapon, &second);
    first.gameObject().GetComponent<Grenade>()->Attached.Raise(first.transform());
    first.gameObject().GetComponent<Grenade>()->Deflected.Raise();
    second.gameObject().GetComponent<Grenade>()->Exploded.Raise();
    enemy.hintAllGrenades = true;
    Projectile& third = grenade("Third");
    enemy.Shot(weapon, &third);
    // The second grenade gets no marker when thrown, yet its explosion hides the hint, so its
    // events are followed too. The third is marked because of hintAllGrenades, and without another
    // save, since the flag was stored with the first.
    const CallLog expected{"hud target First",       "flow save",         "hud grenade hint First",
                           "hud grenade hint off", "hud grenade hint off", "hud target Third"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(game.save.wasGrenadeThrowHint);
}

TEST_F(EnemyTest, KillsCountForTheMissionsAndTheDriverIsMarkedOnceWhenTheGunnersAreDown) {
    EnemyController& enemy = MakeEnemy<EnemyController>();
    enemy.SetEnemyData(Record({"AK"}), templates, normal, 1.0f, 1.0f);
    VehicleController& vehicle = *enemy.FirstVehicle();
    Runtime::GameObject& driverObject = host.world().CreateGameObject("Driver");
    auto& driver = driverObject.AddComponent<DestroyablePart>();
    vehicle.driver = &driver;
    auto& window = host.world().CreateGameObject("Window").AddComponent<DestroyablePart>();
    window.countAsWindowForMission = true;
    window.wasHitWhenDestroyed = true;

    enemy.OnPartDestroyed(vehicle, window); // a gunner still stands: no driver hint
    // Set by hand because OnPartDestroyed is called directly, with no hit before it. The gunner
    // has to count as down before the driver is marked.
    GunnerOf(enemy, 0)->GetDestroyablePart()->hp = 0;
    enemy.OnPartDestroyed(vehicle, *GunnerOf(enemy, 0)->GetDestroyablePart());
    enemy.OnPartDestroyed(vehicle, window); // the hint is given once
    enemy.OnTireDestroyed();
    vehicle.countAsCarForMission = true;
    vehicle.countAsQuadForMission = true;
    enemy.OnVehicleDestroyed(vehicle);
    // Windows count for mission 13 and the tire for 12. The vehicle has both flags set, so it
    // counts for missions 1 and 2 before the game is told that it was destroyed.
    const CallLog expected{"mission 13 +1", "hud targets Driver", "flow save", "mission 13 +1",
                           "mission 12 +1", "mission 1 +1",       "mission 2 +1", "flow vehicle destroyed"};
    EXPECT_EQ(log, expected);
}

TEST_F(EnemyTest, OnlyTheLastEnemyOfASideViewMayChargeTowardThePlayersSide) {
    struct Case {
        CameraType camera;
        bool allowed;
        float direction;
    };
    // The sign follows the camera side: +1 for Left, -1 for Right. Front and Back leave charging
    // off with direction 0, even though the car itself can charge.
    const Case cases[] = {{CameraType::Left, true, 1.0f},
                          {CameraType::Right, true, -1.0f},
                          {CameraType::Front, false, 0.0f},
                          {CameraType::Back, false, 0.0f}};
    int index = 0;
    for (const Case& each : cases) {
        EnemyController& enemy = MakeEnemy<EnemyController, CarController>("Car" + std::to_string(index++));
        auto& car = *dynamic_cast<CarController*>(enemy.FirstVehicle());
        car.canCharge = true;
        enemy.SetEnemyData(Record({}), {}, normal, 1.0f, 1.0f);
        enemy.OnPositioned(10.0f, player);
        enemy.SetIsLastEnemy(each.camera);
        EXPECT_EQ(car.allowCharge, each.allowed);
        EXPECT_FLOAT_EQ(car.chargeDirection, each.direction);
    }
}

// --- the truck -----------------------------------------------------------------------------------

TEST_F(EnemyTest, TheTruckRushesUntilItsBodyIsHitAndSpeedsUpAgainASecondLater) {
    auto& truck = MakeEnemy<MiningTruckEnemyController>();
    truck.SetEnemyData(Record({}), {}, normal, 1.0f, 1.0f);
    truck.SetTarget(player);
    VehicleController& body = *truck.FirstVehicle();
    body.hp = body.currentHp = 1000;
    truck.OnPositioned(10.0f, player);
    struct Step {
        const char* what;
        float seconds; // run before the check
        float velocity;
    };
    // The steps run in order on the same truck, so each starts from the state the last one left.
    // The hit drops the speed from 12 to the player's 10; after 0.9 s it is still 10, and at 0.9 +
    // 0.15 = 1.05 s the rush is back.
    const Step steps[] = {
        {"positioned", 0.0f, 12.0f},       {"body hit", 0.0f, 10.0f},          {"0.9 s later", 0.9f, 10.0f},
        {"1 s after the hit", 0.15f, 12.0f}, {"ragdoll hit", 0.0f, 12.0f},     {"still", 1.5f, 12.0f},
    };
    for (const Step& step : steps) {
        if (std::string(step.what) == "body hit")
            body.OnHit(5.0f, glm::vec3(0.0f), false, true, std::nullopt, false);
        // Raises the event directly with different damage arguments from an ordinary body hit. The
        // speed must stay at 12, both at once and 1.5 seconds later.
        if (std::string(step.what) == "ragdoll hit")
            body.DamageReceived.Raise(900.0f, 0.0f, 5.0f, glm::vec3(0.0f), false, true);
        if (step.seconds > 0.0f)
            host.RunFor(step.seconds);
        EXPECT_FLOAT_EQ(body.targetVelocity, step.velocity) << step.what;
    }
}

TEST_F(EnemyTest, ATrucksDeadGunnerComesBackHiddenTwoSecondsLaterOrItsSlotStaysEmpty) {
    auto& truck = MakeEnemy<MiningTruckEnemyController>();
    EncounterEnemyData record = Record({"AK"});
    record.gunners[0].fireRateModifier = 0.0f; // its respawn keeps the record's value...
    truck.SetEnemyData(record, templates, normal, 2.0f, 1.0f);
    truck.SetTarget(player);
    truck.OnPositioned(10.0f, player);
    VehicleController& body = *truck.FirstVehicle();
    // Far above the two hits of 50 dealt below, so the truck outlives both and its respawn timer
    // can run.
    body.hp = body.currentHp = 1000;
    Gunner* first = truck.gunners[0].Get();
    ASSERT_NE(first, nullptr);
    body.OnHit(50.0f, glm::vec3(0.0f), false, first->GetDestroyablePart(), true, nullptr, true);
    ASSERT_TRUE(first->IsDestroyed());
    host.RunFor(1.9);
    // Until the delay is over the slot still holds the dead gunner, so a filled slot does not mean
    // a living one. The swap falls between 1.9 s and 2.05 s after the hit.
    EXPECT_EQ(truck.gunners[0].Get(), first);
    host.RunFor(0.15);
    Gunner* second = truck.gunners[0].Get();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->transform().parent()->gameObject().name(), "Single");
    EXPECT_FLOAT_EQ(second->weaponData.damageModifier, 2.0f);
    EXPECT_FLOAT_EQ(second->weaponData.fireRateModifier, 0.0f);
    EXPECT_FLOAT_EQ(second->weaponData.GetRateOfFire(), 0.5f); // ...which fires at the plain rate
    const auto& parts = body.GetCurrentDestroyableParts();
    EXPECT_NE(std::find(parts.begin(), parts.end(), Runtime::Ref<DestroyablePart>(second->GetDestroyablePart())),
              parts.end());
    host.RunFrames(2);
    EXPECT_TRUE(second->enabled());

    // Without its template the gunner cannot come back: logged, and the slot stays empty.
    truck.cachedGunnerTemplates.clear();
    // Starts capturing before the hit, so the message logged when the respawn fails two seconds
    // later is caught.
    Testing::LogCapture capture;
    body.OnHit(50.0f, glm::vec3(0.0f), false, second->GetDestroyablePart(), true, nullptr, true);
    host.RunFor(2.1);
    EXPECT_FALSE(truck.gunners[0]);
    EXPECT_TRUE(capture.Contains("cannot bring back gunner 0"));
}

TEST_F(EnemyTest, TheTruckCrushesOtherSidesVehiclesButNeverItsOwn) {
    auto& truck = MakeEnemy<MiningTruckEnemyController>();
    truck.SetEnemyData(Record({}), {}, normal, 1.0f, 1.0f);
    Runtime::GameObject& victimObject = host.world().CreateGameObject("Victim");
    auto& victimBox = victimObject.AddComponent<Runtime::BoxCollider>();
    auto& victim = victimObject.AddComponent<VehicleController>();
    victim.hp = victim.currentHp = 80;
    victim.currentArmor = 30;
    victim.Initialize(nullptr, true, false, nullptr);
    // The contact handler is called directly with a collider, so no physics step is needed. The
    // truck's own body comes first and must keep its full 100 hit points.
    truck.HandleTriggerContact(*truck.FirstVehicle()->gameObject().GetComponent<Runtime::Collider>());
    EXPECT_EQ(truck.FirstVehicle()->currentHp, 100);
    truck.HandleTriggerContact(victimBox);
    // Crushing empties hit points and armor together: the 30 armor does not shield the 80 hit
    // points.
    EXPECT_EQ(victim.currentHp, 0);
    EXPECT_EQ(victim.currentArmor, 0);
}

} // namespace
} // namespace Game
