/*
 * Drives a vehicle through its public calls and compares the hit points, armour, parts, physics
 * and looks it ends with. The vehicle hangs under an actor, and the vehicle's damage event, the
 * parts' destroyed events and the actor's callbacks write to one shared log, so a single
 * comparison checks both what was reported and in which order. The tests set up parts and settings
 * first, then call Initialize, then hit, collide or run frames. Hits and contacts are passed in by
 * hand; a simulation runs only for the wreck and blast tests, and the engine sound test starts the
 * whole game.
 */
#include "game/actors/VehicleController.h"

#include "game/GameLayers.h"
#include "game/actors/ActorController.h"
#include "game/actors/DestroyablePart.h"
#include "runtime/camera/CameraImpulseSource.h"
#include "runtime/camera/VirtualCameraBrain.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/testing/TestHost.h"
#include "tests/game/support/GameFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Game {
namespace {

// An actor that writes down what its vehicles report, in order.
class RecordingActor final : public Runtime::Cloneable<RecordingActor, ActorController> {
public:
    // Not owned, and used by the callbacks without a null check, so it must be set before the
    // vehicle can report anything. The fixture points it at its own log right after adding the
    // actor.
    std::vector<std::string>* log = nullptr;
    void OnVehicleDestroyed(VehicleController& vehicle) override {
        log->push_back("vehicle destroyed " + vehicle.gameObject().name());
    }
    void OnPartDestroyed(VehicleController& /*vehicle*/, DestroyablePart& part) override {
        // The flag is read at the moment of the call, so the " hit" suffix also proves that
        // wasHitWhenDestroyed was set before the actor was told.
        log->push_back("part " + part.gameObject().name() + (part.wasHitWhenDestroyed ? " hit" : ""));
    }
    void HandleTriggerContact(Runtime::Collider& collider) override {
        log->push_back("trigger " + collider.gameObject().name());
    }
};

// Builds the smallest tree a vehicle needs: an actor at the root and the car below it. The
// constructor stops short of Initialize, so that a test can still add parts, effects and settings
// that must be in place by then.
class VehicleTest : public ::testing::Test {
protected:
    VehicleTest() {
        actorObject = &host.world().CreateGameObject("Actor");
        actor = &actorObject->AddComponent<RecordingActor>();
        actor->log = &log;
        vehicleObject = &Child("Car", actorObject->transform());
        vehicle = &vehicleObject->AddComponent<VehicleController>();
        // With 100 hit points, damage and percentage are the same number, which the status effect
        // thresholds below rely on.
        vehicle->hp = 100;
        vehicle->DamageReceived.Add([this](float hp, float armor, float damage, glm::vec3 point, bool area,
                                           bool ragdoll) {
            // Hit points and armour are what is left after the hit, while the shown damage is what
            // was dealt: a hit of 15 on 10 armour logs "damage 95/0 shown 15".
            log.push_back("damage " + Number(hp) + "/" + Number(armor) + " shown " + Number(damage) +
                          (area ? " area" : "") + (ragdoll ? " ragdoll" : ""));
            lastPoint = point;
        });
    }

    // Prints whole values without decimals so that expected log lines stay readable: 95.0 gives
    // "95", 10.5 gives "10.500000". The finite check comes first because converting NaN or
    // infinity to an integer is undefined, and long long is needed for the 2147483648 of the
    // clamped hit.
    static std::string Number(float value) {
        return std::isfinite(value) && value == std::floor(value) ? std::to_string(static_cast<long long>(value))
                                                                  : std::to_string(value);
    }
    Runtime::GameObject& Child(const std::string& name, Runtime::Transform& parent) {
        Runtime::GameObject& object = host.world().CreateGameObject(name);
        object.transform().SetParent(&parent, false);
        return object;
    }
    // Adds a part below the vehicle; the tests do this before Initialize. A part's death can leave
    // two log lines, "destroyed X" from the part's own event and "part X" from the actor, and
    // several tests depend on telling them apart.
    DestroyablePart& Part(const std::string& name, std::int32_t hp, float damageModifier = 1.0f) {
        auto& part = Child(name, vehicleObject->transform()).AddComponent<DestroyablePart>();
        part.hp = hp;
        part.damageModifier = damageModifier;
        // Switching the object off is the default here; the wreck test turns it off again to let
        // its door fly.
        part.disableOnDestroy = true;
        part.destroyed.Add([this](DestroyablePart& dead) { log.push_back("destroyed " + dead.gameObject().name()); });
        return part;
    }
    Runtime::ParticleSystem& Effect(const std::string& name) {
        auto& effect = Child(name, vehicleObject->transform()).AddComponent<Runtime::ParticleSystem>();
        // The effect must be silent at the start, so that isPlaying() turning true can only mean
        // that the vehicle played it.
        effect.playOnAwake = false;
        effect.Stop();
        return effect;
    }
    void Initialize(DestroyablePart* driver = nullptr, bool hasExplosives = false) {
        vehicle->Initialize(actor, false, hasExplosives, driver);
    }
    // Compares by address, so two parts with the same name are not confused. The entries are
    // handles that have to be resolved with Get() first.
    [[nodiscard]] bool Alive(const DestroyablePart& part) const {
        for (const auto& entry : vehicle->GetCurrentDestroyableParts())
            if (entry.Get() == &part)
                return true;
        return false;
    }

    Runtime::TestHost host;
    // The pointers from here on do not own anything; the objects live in the host's world.
    Runtime::GameObject* actorObject = nullptr;
    RecordingActor* actor = nullptr;
    Runtime::GameObject* vehicleObject = nullptr;
    VehicleController* vehicle = nullptr;
    std::vector<std::string> log;
    // Holds the point of the latest damage event only and is overwritten by the next one, so a
    // test reads it right after the hit it cares about.
    glm::vec3 lastPoint{0.0f};
};

// --- Body hits -------------------------------------------------------------------------------

struct BodyHit {
    const char* name;
    // Written to the vehicle after Initialize, as the armour the hit meets.
    std::int32_t armor;
    float damage;
    float partModifier; // 0: a hit on the body itself
    // When false, the part still passes its damage on but the event reports 0.
    bool partShowsDamage;
    bool area;
    // Puts a switched-off explosive part under the vehicle's explosive mount.
    bool explosiveMount;
    std::int32_t hpAfter;
    std::int32_t armorAfter;
    // The whole expected log, compared exactly, so an extra or missing report fails the case as
    // well. Empty means that the hit must be ignored without a report.
    std::vector<std::string> log;
};

class VehicleBodyHit : public VehicleTest, public ::testing::WithParamInterface<BodyHit> {};

TEST_P(VehicleBodyHit, ArmourSoaksWhatItCanAndTheRestReachesTheHitPoints) {
    const BodyHit& c = GetParam();
    DestroyablePart* part = nullptr;
    // A modifier of 0 leaves part null and selects the body overload below. The panel gets 1000
    // hit points so that it outlives the largest part hit here, 10 × 2.5 = 25, and adds no line of
    // its own.
    if (c.partModifier > 0.0f) {
        part = &Part("Panel", 1000, c.partModifier);
        part->showDamage = c.partShowsDamage;
    }
    if (c.explosiveMount) {
        Runtime::GameObject& mount = Child("Mount", vehicleObject->transform());
        vehicle->explosiveTransform = &mount.transform();
        Runtime::GameObject& barrel = Child("Barrel", mount.transform());
        auto& explosive = barrel.AddComponent<DestroyablePart>();
        explosive.damageModifier = 100.0f;
        explosive.hp = 1000;
        // The mount is still expected to blow up in the area case, so the vehicle has to find this
        // part although its object is inactive.
        barrel.SetActive(false); // the explosive was not chosen
    }
    Initialize();
    // Set after Initialize so that the case's armour is what the hit meets, whatever Initialize
    // left there.
    vehicle->currentArmor = c.armor;
    ::Testing::LogCapture capture;

    // The two overloads differ in the fourth argument: a part pointer here, a flag in the body
    // version. Both take whether the hit is an area hit third.
    if (part != nullptr)
        vehicle->OnHit(c.damage, {1, 2, 3}, c.area, part, true, nullptr, false);
    else
        vehicle->OnHit(c.damage, {1, 2, 3}, c.area, true, std::nullopt, false);

    EXPECT_EQ(vehicle->currentHp, c.hpAfter);
    EXPECT_EQ(vehicle->currentArmor, c.armorAfter);
    EXPECT_EQ(log, c.log);
    // The warning is expected for infinity as well as for NaN, and must be absent for 1e30, which
    // is huge but finite and is clamped instead of ignored.
    EXPECT_EQ(capture.Contains("not a number"), !std::isfinite(c.damage));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity shares NaN's outcome: hit points stay at 100, armour at 10, and no event is sent.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Damage is rounded half to even, so 10.5 takes 10 and 11.5 takes 12. A negative damage means
// everything: 500 armour plus 100 hit points show as 600. The clamped hit shows 2147483648 because
// a float cannot hold 2147483647 and rounds it up. The explosive mount needs an area hit that gets
// past the armour: 10 against 0 armour destroys the vehicle, while 10 against 20 leaves 10 armour
// and the mount intact.
INSTANTIATE_TEST_SUITE_P(
    Vehicle, VehicleBodyHit,
    ::testing::Values(
        BodyHit{"Armour10Hit10", 10, 10, 0, true, false, false, 100, 0, {"damage 100/0 shown 10"}},
        BodyHit{"Armour10Hit5", 10, 5, 0, true, false, false, 100, 5, {"damage 100/5 shown 5"}},
        // Armour soaks its 10 and only 5 reaches the hit points.
        BodyHit{"Armour10Hit15", 10, 15, 0, true, false, false, 95, 0, {"damage 95/0 shown 15"}},
        BodyHit{"NoArmourHit30", 0, 30, 0, true, false, false, 70, 0, {"damage 70/0 shown 30"}},
        BodyHit{"HalfGoesToEvenDown", 0, 10.5f, 0, true, false, false, 90, 0, {"damage 90/0 shown 10"}},
        BodyHit{"HalfGoesToEvenUp", 0, 11.5f, 0, true, false, false, 88, 0, {"damage 88/0 shown 12"}},
        BodyHit{"NegativeTakesEverythingWhateverTheArmour",
                500,
                -1,
                0,
                true,
                false,
                false,
                0,
                0,
                {"damage 0/0 shown 600", "vehicle destroyed Car"}},
        BodyHit{"NotANumberIsIgnored", 10, kNaN, 0, true, false, false, 100, 10, {}},
        BodyHit{"InfiniteIsIgnored", 10, kInf, 0, true, false, false, 100, 10, {}},
        BodyHit{"HugeIsClamped",
                10,
                1e30f,
                0,
                true,
                false,
                false,
                0,
                0,
                {"damage 0/0 shown 2147483648", "vehicle destroyed Car"}},
        BodyHit{"ThePartsModifierScales", 0, 10, 2.5f, true, false, false, 75, 0, {"damage 75/0 shown 25"}},
        BodyHit{"APartThatHidesItsDamageShowsNone", 0, 10, 1, false, false, false, 90, 0, {"damage 90/0 shown 0"}},
        BodyHit{"AnAreaHitBlowsUpAnExplosiveMountChosenOrNot",
                0,
                10,
                0,
                true,
                true,
                true,
                0,
                0,
                {"damage 0/0 shown 0 area", "vehicle destroyed Car"}},
        BodyHit{"AnAreaHitTheArmourStopsDoesNot", 20, 10, 0, true, true, true, 100, 10, {"damage 100/10 shown 10 area"}},
        BodyHit{"APlainHitLeavesTheMountAlone", 0, 10, 0, true, false, true, 90, 0, {"damage 90/0 shown 10"}}),
    [](const ::testing::TestParamInfo<BodyHit>& info) { return info.param.name; });

TEST_F(VehicleTest, HitsOnADestroyedVehicleOrOnAPartItLostAreIgnored) {
    // Hangs under the actor and not under the vehicle, so it is a valid part that is not in this
    // vehicle's list.
    DestroyablePart& stranger = Child("Stranger", actorObject->transform()).AddComponent<DestroyablePart>();
    Initialize();
    vehicle->OnHit(10, {}, false, &stranger, true, nullptr, false);
    EXPECT_EQ(vehicle->currentHp, 100);
    // Any negative damage kills, which makes -1 the short way to a destroyed vehicle in these
    // tests.
    vehicle->OnHit(-1, {}, false, true, std::nullopt, false);
    // Drops the lines of the kill, so that whatever is in the log afterwards comes from the hit on
    // the wreck.
    log.clear();
    vehicle->OnHit(10, {}, false, true, std::nullopt, false);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(vehicle->IsDestroyed());
}

TEST_F(VehicleTest, AShownHitPlaysTheHitEffectWhereItLanded) {
    Runtime::ParticleSystem& sparks = Effect("Sparks");
    vehicle->hitParticles = &sparks;
    Initialize();
    // The last argument marks a shot. Without it the hit counts and is shown, but no sparks fly;
    // one point of damage keeps the vehicle alive for the second try.
    vehicle->OnHit(1, {3, 2, 1}, false, true, std::nullopt, false);
    EXPECT_FALSE(sparks.isPlaying()) << "not a shot hit";
    vehicle->OnHit(1, {3, 2, 1}, false, true, std::nullopt, true);
    EXPECT_TRUE(sparks.isPlaying());
    // The effect is moved to the hit point before it is looked at, so one effect object can serve
    // hits anywhere on the vehicle.
    EXPECT_EQ(sparks.transform().position(), glm::vec3(3, 2, 1));
}

TEST_F(VehicleTest, TriggersReachTheActor) {
    auto& zone = host.world().CreateGameObject("SkipZone").AddComponent<Runtime::BoxCollider>();
    // The vehicle learns its actor from Initialize. A contact that comes earlier has nobody to go
    // to and must be dropped without failing.
    vehicle->HandleTriggerContact(zone);
    EXPECT_TRUE(log.empty()) << "no actor yet";
    Initialize();
    vehicle->HandleTriggerContact(zone);
    EXPECT_EQ(log, std::vector<std::string>{"trigger SkipZone"});
}

// --- Destroying collisions -------------------------------------------------------------------

struct CrashCase {
    const char* name;
    std::int32_t hp;
    std::int32_t armor;
    // When false the collision carries an empty contact list, and the vehicle's own position has
    // to stand in for the missing point.
    bool contactPoint;
    std::int32_t hpAfter;
    std::int32_t armorAfter;
};

class VehicleCrash : public VehicleTest, public ::testing::WithParamInterface<CrashCase> {};

// The damage is the hit points, plus the armour only if the hit points are the larger. With 40 hit
// points and 10 armour that is 50, which leaves nothing. With 10 hit points and 40 armour it is
// 10, which the armour takes alone: 40 - 10 = 30 left and the hit points untouched.
TEST_P(VehicleCrash, ADestroyingLayerHitsForTheHitPointsAndTheArmourOnlyWhenTheyExceedIt) {
    const CrashCase& c = GetParam();
    vehicle->hp = c.hp;
    // The field is a bit mask, so the layer number has to go through LayerBit; the truck below is
    // put on the same layer.
    vehicle->destroyOnCollisionLayers = LayerBit(Layers::EnemyVehicle);
    // Differs from the contact point (5, 1, 2) so that lastPoint shows which of the two was used.
    vehicleObject->transform().SetPosition({7, 0, 2});
    Initialize();
    vehicle->currentArmor = c.armor;
    Runtime::GameObject& truck = host.world().CreateGameObject("Truck");
    truck.SetLayer(Layers::EnemyVehicle);
    Runtime::Collision collision;
    // The collision names the other object, whose layer is the one tested against the mask.
    collision.gameObject = &truck;
    if (c.contactPoint)
        collision.contacts.push_back({{5, 1, 2}, {1, 0, 0}, 0.0f});

    vehicle->HandleCollisionContact(collision);

    EXPECT_EQ(vehicle->currentHp, c.hpAfter);
    EXPECT_EQ(vehicle->currentArmor, c.armorAfter);
    EXPECT_EQ(lastPoint, c.contactPoint ? glm::vec3(5, 1, 2) : glm::vec3(7, 0, 2));
}

INSTANTIATE_TEST_SUITE_P(Vehicle, VehicleCrash,
                         ::testing::Values(CrashCase{"HitPointsAboveArmourDestroy", 40, 10, true, 0, 0},
                                           CrashCase{"ArmourAboveHitPointsSoaks", 10, 40, true, 10, 30},
                                           CrashCase{"WithoutContactPointsAtTheVehicle", 10, 40, false, 10, 30}),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return info.param.name; });

// Each half breaks one condition and keeps the other: first the layer matches but the vehicle is
// not initialized, then it is initialized but the layer no longer matches.
TEST_F(VehicleTest, OtherLayersAndAnUninitializedVehicleDoNotCrash) {
    vehicle->destroyOnCollisionLayers = LayerBit(Layers::EnemyVehicle);
    Runtime::GameObject& wall = host.world().CreateGameObject("Wall");
    wall.SetLayer(Layers::EnemyVehicle);
    Runtime::Collision collision;
    collision.gameObject = &wall;
    vehicle->HandleCollisionContact(collision);
    EXPECT_TRUE(log.empty()) << "not initialized";
    Initialize();
    // Same wall and same collision object; only the layer changes, so nothing else can explain why
    // the second contact is ignored.
    wall.SetLayer(Layers::Default);
    vehicle->HandleCollisionContact(collision);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(vehicle->currentHp, 100);
}

// --- Status effects --------------------------------------------------------------------------

TEST_F(VehicleTest, StatusEffectsStartAtHalfAQuarterAndATenthOfTheHitPoints) {
    // The order carries the meaning: entry 0 is for half, entry 1 for a quarter and entry 2 for a
    // tenth of the hit points.
    std::vector<Runtime::ParticleSystem*> effects{&Effect("Smoke"), &Effect("Fire"), &Effect("Sparks")};
    for (auto* effect : effects)
        vehicle->hpStatusParticles.emplace_back(effect);
    Initialize();
    // One digit per effect in list order, so "010" means that only the quarter's effect plays.
    const auto playing = [&] {
        std::string state;
        for (auto* effect : effects)
            state += effect->isPlaying() ? '1' : '0';
        return state;
    };

    // One hit crosses the half and the quarter together. Only the lower threshold may start its
    // effect, or a heavy hit would show both.
    vehicle->OnHit(80, {}, false, true, std::nullopt, false); // 100 % to 20 %
    EXPECT_EQ(playing(), "010") << "entry 1, not entry 0";
    // 20 - 12 = 8, below a tenth. This step adds its effect to the quarter's instead of replacing
    // it.
    vehicle->OnHit(12, {}, false, true, std::nullopt, false); // to 8 %
    EXPECT_EQ(playing(), "011");

    // Heals by writing the field directly. That does not touch the effects, so they are stopped by
    // hand to give the slower descent a clean start.
    vehicle->currentHp = 100;
    for (auto* effect : effects)
        effect->Stop();
    vehicle->OnHit(55, {}, false, true, std::nullopt, false); // to 45 %
    EXPECT_EQ(playing(), "100");
    // 45 - 25 = 20. Unlike the first hit, the half's effect is already playing here and has to be
    // stopped when the quarter's starts.
    vehicle->OnHit(25, {}, false, true, std::nullopt, false); // to 20 %: the quarter replaces the half
    EXPECT_EQ(playing(), "010");
}

TEST_F(VehicleTest, FewerThanThreeStatusEffectsShowNone) {
    Runtime::ParticleSystem& smoke = Effect("Smoke");
    vehicle->hpStatusParticles = {&smoke, &Effect("Fire")};
    Initialize();
    // 100 - 95 = 5 lies below each of the three thresholds, so the short list is the only thing
    // that can keep the effects off.
    vehicle->OnHit(95, {}, false, true, std::nullopt, false);
    EXPECT_FALSE(smoke.isPlaying());
}

// --- Parts -----------------------------------------------------------------------------------

TEST_F(VehicleTest, APartThatDiesLeavesTheListAndIsReportedAfterTheBodyHit) {
    DestroyablePart& gunner = Part("Gunner", 30);
    Initialize();
    // A part hit counts twice: the gunner goes from 30 to 10 and the body from 100 to 80. The
    // second hit brings them to 0 and 70, which kills the part but not the vehicle.
    vehicle->OnHit(20, {}, false, &gunner, true, nullptr, false);
    EXPECT_EQ(gunner.hp, 10);
    vehicle->OnHit(10, {}, false, &gunner, true, nullptr, false);
    // The body's event comes first, then the part's own event, then the report to the actor, which
    // can therefore rely on the part being dead.
    EXPECT_EQ(log, (std::vector<std::string>{"damage 80/0 shown 20", "damage 70/0 shown 10", "destroyed Gunner",
                                             "part Gunner hit"}));
    EXPECT_FALSE(Alive(gunner));
    EXPECT_FALSE(gunner.gameObject().activeSelf()) << "switched off";
    EXPECT_FALSE(vehicle->IsDestroyed());
}

TEST_F(VehicleTest, APartHitThatTakesEverythingKillsThePartWithTheVehicle) {
    DestroyablePart& gunner = Part("Gunner", 30);
    DestroyablePart& wheel = Part("Wheel", 500);
    Initialize();
    vehicle->currentArmor = 20;
    // 120 is exactly the 20 armour plus the 100 hit points, so this also checks the border case of
    // a hit that leaves nothing over. The gunner's 30 are less than 120, so the part counts as
    // killed by the hit.
    vehicle->OnHit(120, {}, false, &gunner, true, nullptr, false);
    // The part is reported (hit) before the explosion takes every remaining part with it.
    EXPECT_EQ(log, (std::vector<std::string>{"damage 0/0 shown 120", "part Gunner hit", "destroyed Gunner",
                                             "destroyed Wheel", "vehicle destroyed Car"}));
    EXPECT_TRUE(gunner.wasHitWhenDestroyed);
    EXPECT_FALSE(wheel.wasHitWhenDestroyed);
    EXPECT_FALSE(wheel.wasSelfDestroyed);
}

TEST_F(VehicleTest, ABodyKillByAPartWeakerThanTheHitPointsDoesNotCountThePart) {
    DestroyablePart& tank = Part("Tank", 1000);
    Initialize();
    // The hit of 150 kills the body but would not have killed the tank with its 1000 hit points.
    // The tank therefore dies of the explosion only: no part report and no hit flag.
    vehicle->OnHit(150, {}, false, &tank, true, nullptr, false);
    EXPECT_EQ(log, (std::vector<std::string>{"damage 0/0 shown 150", "destroyed Tank", "vehicle destroyed Car"}));
    EXPECT_FALSE(tank.wasHitWhenDestroyed);
}

TEST_F(VehicleTest, AreaDamageReachesEveryLivePartFromTheLastAndTheDriversDeathEndsTheVehicleWithoutExplosion) {
    // Created first and so expected to be handled last. Going through the parts from the end lets
    // the others take their damage before the driver's death ends the vehicle.
    DestroyablePart& driver = Part("Driver", 3);
    Part("Gunner", 4);
    DestroyablePart& armour = Part("Armour", 50);
    Runtime::ParticleSystem& explosion = Effect("Explosion");
    vehicle->explosionParticles = &explosion;
    Initialize(&driver);

    // The third argument makes it an area hit, so the 5 goes to the body (100 to 95) and to each
    // part: the armour drops from 50 to 45, then the gunner with 4 and the driver with 3 die. No
    // part has to be named for that.
    vehicle->OnHit(5, {}, true, true, std::nullopt, false);

    EXPECT_EQ(log, (std::vector<std::string>{"damage 95/0 shown 5 area", "destroyed Gunner", "part Gunner hit",
                                             "destroyed Driver", "part Driver hit", "vehicle destroyed Car"}));
    EXPECT_EQ(armour.hp, 45);
    EXPECT_TRUE(vehicle->IsDestroyed());
    EXPECT_FALSE(explosion.isPlaying()) << "a driver's death is no explosion";
    EXPECT_TRUE(Alive(armour)) << "no explosion takes the remaining parts";
}

TEST_F(VehicleTest, APartHitWithoutBodyDamageLeavesTheBodyAndTheEvent) {
    DestroyablePart& window = Part("Window", 5);
    Initialize();
    // The fifth argument is false here: the part takes its damage but passes none on, so the body
    // stays whole and no damage event is sent. The part's death is still reported in full.
    vehicle->OnHit(5, {}, false, &window, false, nullptr, false);
    EXPECT_EQ(vehicle->currentHp, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed Window", "part Window hit"}));
}

TEST_F(VehicleTest, TheDriverSitsAtItsPlaceAndTheExplosiveOnAChosenMount) {
    Runtime::GameObject& seat = Child("Seat", vehicleObject->transform());
    seat.transform().SetLocalPosition({0, 1, 0});
    vehicle->driverPosition = &seat.transform();
    DestroyablePart& driver = Child("Driver", actorObject->transform()).AddComponent<DestroyablePart>();
    // An offset that must be gone afterwards. Were the driver only moved under the seat without
    // clearing its local position, it would sit at (4, 4, 4) from it.
    driver.transform().SetLocalPosition({4, 4, 4});
    Runtime::GameObject& barrel = Child("Barrel", vehicleObject->transform());
    vehicle->explosiveTransform = &barrel.transform();
    Runtime::GameObject& left = Child("Left", vehicleObject->transform());
    Runtime::GameObject& right = Child("Right", vehicleObject->transform());
    vehicle->possibleExplosiveLocations = {&left.transform(), &right.transform()};

    Initialize(&driver, true);

    EXPECT_EQ(driver.transform().parent(), &seat.transform());
    EXPECT_EQ(driver.transform().localPosition(), glm::vec3(0.0f));
    EXPECT_TRUE(barrel.activeSelf());
    const Runtime::Transform* mount = barrel.transform().parent();
    // Either place is accepted, since the test does not fix which one the vehicle picks.
    EXPECT_TRUE(mount == &left.transform() || mount == &right.transform());
    EXPECT_EQ(vehicle->driver.Get(), &driver);
    EXPECT_EQ(vehicle->currentHp, 100);
    EXPECT_TRUE(vehicle->initialized);

    // Lets the same vehicle be set up a second time, now without explosives; the barrel left on by
    // the first round has to be switched off.
    vehicle->initialized = false;
    Initialize(nullptr, false);
    EXPECT_FALSE(barrel.activeSelf()) << "not wanted";
}

// --- Movement --------------------------------------------------------------------------------

TEST_F(VehicleTest, DrivesAlongMinusXChangesLaneAtOneUnitASecondAndFallsToTheRoad) {
    auto& source = vehicleObject->AddComponent<Runtime::CameraImpulseSource>();
    vehicle->impulseSource = &source;
    // Impulses are observed here: the source sits on the vehicle, and the brain in the same world
    // tells whether one is running.
    auto& brain = host.world().CreateGameObject("Camera").AddComponent<Runtime::VirtualCameraBrain>();
    vehicleObject->transform().SetPosition({0, 3, 0});
    // Given before Initialize on purpose. The 30 frames that follow would move the vehicle 5 units
    // if it drove already.
    vehicle->SetVelocity(10.0f);
    host.RunFrames(30);
    EXPECT_FLOAT_EQ(vehicleObject->transform().position().x, 0.0f) << "nothing before Initialize";

    Initialize();
    // Sets the lane to steer for, z = 2, which the vehicle approaches sideways from z = 0 while it
    // keeps driving.
    vehicle->UpdateLookAheadPosition(2.0f);
    // The argument is the height to stop at. From y = 3 that leaves a fall of 2.5 units.
    vehicle->SetFallingWithGravity(0.5f);
    // A steady fall of 9.81 units a second lands after about a quarter of a second.
    host.RunFrames(12);
    // 12 frames are 0.2 s, so the vehicle is at about 3 - 1.96 = 1.04 and still in the air. The
    // fall ends after 2.5 / 9.81 ≈ 0.255 s, between this check and the next.
    EXPECT_GT(vehicleObject->transform().position().y, 0.5f);
    EXPECT_FALSE(brain.HasImpulses());
    host.RunFrames(6);
    // Unchecked, 18 frames would bring it down to about 0.06, so the exact 0.5 shows that the
    // height is clamped at landing.
    EXPECT_FLOAT_EQ(vehicleObject->transform().position().y, 0.5f);
    EXPECT_FALSE(vehicle->applyFallingGravity);
    EXPECT_TRUE(brain.HasImpulses()) << "the landing shakes the camera";
    host.RunFrames(42); // one second in all
    const glm::vec3 at = vehicleObject->transform().position();
    EXPECT_NEAR(at.x, -10.0f, 0.2f);
    // Half of the way to the lane at z = 2 after one second, so the lane change goes at a steady
    // speed and does not jump.
    EXPECT_NEAR(at.z, 1.0f, 0.03f);
    EXPECT_FLOAT_EQ(at.y, 0.5f);

    // Another 1.5 s, though one second is enough for the rest of the way; the surplus would show a
    // vehicle that overshoots its lane.
    host.RunFrames(90);
    EXPECT_NEAR(vehicleObject->transform().position().z, 2.0f, 0.02f) << "and stays in its lane";

    vehicle->OnHit(-1, {}, false, true, std::nullopt, false);
    // Read after the kill and before the next frame, so that a single further frame of driving
    // would be noticed.
    const float stoppedAt = vehicleObject->transform().position().x;
    host.RunFrames(10);
    EXPECT_FLOAT_EQ(vehicleObject->transform().position().x, stoppedAt) << "a destroyed vehicle drives no more";
}

// --- Wrecks ----------------------------------------------------------------------------------

TEST_F(VehicleTest, AWreckFallsAndItsEjectablePartsAreThrownFromTheBlast) {
    Runtime::Physics physics;
    // Ties the physics to the host's frames, so RunFrames moves the bodies too. The result is kept
    // in a local for the whole test.
    auto stepping = Runtime::StepPhysicsInFixedSteps(host.app(), physics);
    vehicleObject->AddComponent<Runtime::BoxCollider>().SetSize({4, 1, 2});
    auto& body = vehicleObject->AddComponent<Runtime::Rigidbody>();
    vehicleObject->transform().SetPosition({0, 5, 0});
    DestroyablePart& door = Part("Door", 10);
    // Part() asks for the object to be switched off at death, which would take the door out of the
    // scene instead of letting it fly.
    door.disableOnDestroy = false;
    // Off to the +z side, while the blast is set at z = 0. Only this offset gives the velocity
    // check below a direction to test.
    door.transform().SetLocalPosition({0, 0.5f, 1.5f});
    door.gameObject().AddComponent<Runtime::BoxCollider>().SetSize({1, 1, 0.1f});
    auto& doorBody = door.gameObject().AddComponent<Runtime::Rigidbody>();
    // The part does not get its body by being on the same object here; it is handed over
    // explicitly, as the one to throw.
    door.partRigidbody = &doorBody;
    vehicle->explosionForce = 20.0f;
    Initialize();
    host.RunFrames(5);
    // As long as the vehicle lives, both bodies are kinematic. Gravity would otherwise have pulled
    // the car below 5 within these frames.
    EXPECT_TRUE(body.isKinematic());
    EXPECT_TRUE(doorBody.isKinematic());
    EXPECT_FLOAT_EQ(vehicleObject->transform().position().y, 5.0f);

    // Half a unit below the vehicle's centre at y = 5, so the push on the wreck points upwards.
    vehicle->OnHit(-1, {0, 4.5f, 0}, false, true, std::nullopt, false);
    // A single frame, so that the velocities are read while they still come from the blast and
    // gravity has hardly slowed them.
    host.RunFrames(1);

    EXPECT_FALSE(body.isKinematic());
    EXPECT_FLOAT_EQ(body.drag(), 0.1f);
    EXPECT_TRUE(door.ejected);
    // Hung on the actor, the door no longer moves with the wreck.
    EXPECT_EQ(door.transform().parent(), &actorObject->transform()) << "off the vehicle";
    EXPECT_EQ(door.gameObject().layer(), Layers::Destroyed);
    EXPECT_FALSE(doorBody.isKinematic());
    EXPECT_GT(doorBody.velocity().z, 0.0f) << "thrown away from the blast";
    EXPECT_GT(body.velocity().y, 0.0f) << "the blast under it lifts the wreck";
    EXPECT_TRUE(body.useGravity());
    // 150 frames are 2.5 s, time enough for gravity to use up the lift and turn the wreck
    // downwards.
    host.RunFrames(150);
    EXPECT_LT(body.velocity().y, 0.0f) << "and it falls back";
}

TEST_F(VehicleTest, ABlastRightAtABodyPushesItUpWithoutTurningIt) {
    Runtime::Physics physics;
    auto stepping = Runtime::StepPhysicsInFixedSteps(host.app(), physics);
    Runtime::GameObject& crate = host.world().CreateGameObject("Crate");
    crate.AddComponent<Runtime::BoxCollider>();
    auto& body = crate.AddComponent<Runtime::Rigidbody>();
    // Without gravity the body keeps the speed the blast gave it, so it can be compared closely
    // after several frames.
    body.SetUseGravity(false);
    vehicle->explosionForce = 5.0f;
    // A torque well above zero, so that the missing spin comes from the blast's position and not
    // from a setting that allows none.
    vehicle->explosionTorque = 10.0f;
    host.RunFrames(3); // a physics step or more
    // The blast sits exactly at the body's position, where the direction away from it has no
    // length and cannot be normalized. The expected answer is straight up with the full force as
    // speed, 5 units a second, and no NaN. The vehicle only lends its settings and needs no
    // Initialize for this.
    vehicle->AddExplosionOnDestroy(body, crate.transform().position());
    host.RunFrames(3);
    const glm::vec3 velocity = body.velocity();
    EXPECT_NEAR(velocity.y, 5.0f, 1e-3f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-4f);
    EXPECT_EQ(body.angularVelocity(), glm::vec3(0.0f));
}

// --- Looks -----------------------------------------------------------------------------------

TEST_F(VehicleTest, LowQualityMakesEachPaintCheapOnceAndHigherQualitiesRestoreIt) {
    // Held by shared pointer and given to several vehicles below: a change that one makes to the
    // paint is seen by the others.
    auto paint = std::make_shared<Runtime::Material>();
    paint->color = {0.5f, 0.0f, 0.0f, 1.0f};
    auto trim = std::make_shared<Runtime::Material>();
    trim->color = {0.2f, 0.2f, 0.2f, 1.0f};
    vehicle->colorMaterial = paint;
    vehicle->detailMaterial = trim;
    // A second vehicle painted the same goes low after the first.
    auto& twin = Child("Twin", actorObject->transform()).AddComponent<VehicleController>();
    twin.colorMaterial = paint;

    vehicle->SetQuality(QualitySetting::Low, "Cube_City");
    // A copy on purpose. A reference would follow the shared paint, and the comparisons below
    // would then compare it with itself.
    const Runtime::Material cheap = *paint;
    EXPECT_FALSE(paint->lit);
    EXPECT_NE(paint->color, glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(trim->lit);
    EXPECT_EQ(vehicle->reflectionCube(), "Cube_City");
    // The paint is already cheap when the twin gets to it. Converting it once more would start
    // from the cheap colour and drift further from the original.
    twin.SetQuality(QualitySetting::Low);
    EXPECT_EQ(paint->color, cheap.color) << "the cheap look of the original colour, not of the cheap one";
    vehicle->SetQuality(QualitySetting::Low);
    EXPECT_EQ(paint->color, cheap.color);

    // Puts back the exact colours from before, although two vehicles have turned the paint low in
    // the meantime and only one of them leaves low quality.
    vehicle->SetQuality(QualitySetting::Medium);
    EXPECT_TRUE(paint->lit);
    EXPECT_EQ(paint->color, glm::vec4(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(trim->color, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(vehicle->lastQualitySetting, QualitySetting::Medium);

    // The twin went low while the first did not follow; a later car at high quality sees the
    // shared paint still cheap and restores it.
    twin.SetQuality(QualitySetting::Low);
    // This vehicle never went low, so it has no colour of its own to restore. What the paint
    // looked like before must be known beyond the vehicle that changed it.
    auto& later = Child("Later", actorObject->transform()).AddComponent<VehicleController>();
    later.colorMaterial = paint;
    later.SetQuality(QualitySetting::High);
    EXPECT_TRUE(paint->lit);
}

TEST_F(VehicleTest, AColourChangeRepaintsThePaintedRenderersOnlyAndLayersTurnEnemy) {
    auto paint = std::make_shared<Runtime::Material>();
    paint->color = {0.12f, 0.35f, 0.85f, 1.0f}; // a blue paint shows the colour given, not a mix
    vehicle->colorMaterial = paint;
    auto& body = Child("Body", vehicleObject->transform()).AddComponent<Runtime::MeshRenderer>();
    // Sharing the very same material object is what marks a renderer as painted; the tyre below
    // gets a separate one and must be passed over.
    body.sharedMaterial = paint;
    auto& tyre = Child("Tyre", vehicleObject->transform()).AddComponent<Runtime::MeshRenderer>();
    tyre.sharedMaterial = std::make_shared<Runtime::Material>();
    vehicle->ChangeColor({0, 1, 0, 1});
    EXPECT_EQ(body.EffectiveColor(), glm::vec4(0, 1, 0, 1));
    // The new colour goes on the renderer and not into the shared material, or other vehicles with
    // the same paint would change with it.
    EXPECT_EQ(paint->color, glm::vec4(0.12f, 0.35f, 0.85f, 1.0f));
    EXPECT_FALSE(tyre.color().has_value());

    body.gameObject().SetLayer(Layers::PlayerVehicle);
    body.gameObject().AddComponent<Runtime::BoxCollider>();
    tyre.gameObject().SetLayer(Layers::PlayerWheels);
    tyre.gameObject().AddComponent<Runtime::SphereCollider>();
    Runtime::GameObject& gunner = Child("Gunner", vehicleObject->transform());
    gunner.SetLayer(Layers::PlayerVehicleParts);
    gunner.AddComponent<Runtime::BoxCollider>();
    Runtime::GameObject& flag = Child("Flag", vehicleObject->transform());
    flag.SetLayer(Layers::PlayerVehicle); // no collider: left alone
    // Each player layer has its own enemy counterpart, for vehicle, wheels and parts. Two collider
    // types are used, so the change cannot depend on boxes alone.
    vehicle->ChangeLayersToEnemy();
    EXPECT_EQ(body.gameObject().layer(), Layers::EnemyVehicle);
    EXPECT_EQ(tyre.gameObject().layer(), Layers::EnemyWheels);
    EXPECT_EQ(gunner.layer(), Layers::EnemyVehicleParts);
    EXPECT_EQ(flag.layer(), Layers::PlayerVehicle);
}

TEST_F(VehicleTest, TheShootingTargetFallsBackToTheVehicleNode) {
    Initialize();
    // No target has been assigned yet, so callers get the vehicle's own transform instead of null.
    EXPECT_EQ(vehicle->GetShootingTarget(), &vehicleObject->transform());
    Runtime::GameObject& roof = Child("Roof", vehicleObject->transform());
    vehicle->shootingTarget = &roof.transform();
    EXPECT_EQ(vehicle->GetShootingTarget(), &roof.transform());
}

// The engine sound through the running audio service: one voice at a time, let go when stopped.
TEST(VehicleEngineSoundTest, FadesInOnceAndIsLetGoWhenStopped) {
    // The vehicle comes from a running game here, because the sound needs the audio service that
    // the bare test host above is not given.
    GameTesting::GameFixture game;
    ASSERT_TRUE(game.Start());
    VehicleController* vehicle = game.Controller()->Player()->FirstVehicle();
    ASSERT_NE(vehicle, nullptr);
    // Clears what the start of the game may have left playing, so that the null below speaks for
    // the missing key alone.
    vehicle->StopEngineSound();
    vehicle->PlayEngineSound(1.0f);
    EXPECT_EQ(vehicle->engineAudioSource, nullptr) << "no engine key";

    vehicle->engineSoundKey = "gameplay_loop2";
    vehicle->PlayEngineSound(1.0f);
    ASSERT_NE(vehicle->engineAudioSource, nullptr);
    // Kept to compare identities: a second play call must leave this source in place, not replace
    // it with a new one.
    const auto first = vehicle->engineAudioSource;
    game.host->RunFrames(2);
    vehicle->PlayEngineSound(1.0f);
    EXPECT_EQ(vehicle->engineAudioSource, first) << "already playing";

    vehicle->StopEngineSound();
    EXPECT_EQ(vehicle->engineAudioSource, nullptr);
}

} // namespace
} // namespace Game
