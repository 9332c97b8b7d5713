/*
 * Checks how grenades and missiles are thrown, what they do on contact and when they disappear.
 * The throw velocity is tested first as a plain function, with the height on arrival worked out
 * independently of it. The grenade tests then share a rig whose constructor has already launched
 * the grenade; they feed it hand-made contacts, tap it or let time run, and read the outcome from
 * the recorded events, the hits on probe parts and the state of the effects. The missile tests
 * build their own scenes and mix a hand-made contact with real flight through the physics.
 */
#include "game/weapons/Grenade.h"

#include "game/GameLayers.h"
#include "game/actors/DestroyablePart.h"
#include "game/weapons/Missile.h"
#include "runtime/render/ParticleSystem.h"
#include "tests/game/weapons/WeaponScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Game {
namespace {

using WeaponTesting::TargetProbe;
using WeaponTesting::WeaponScene;

// Passed to ThrowVelocity and used again in HeightOnArrival, so the arc and its check fall at the
// same rate.
constexpr float kG = 9.81f;

// Where a body thrown at `velocity` is when it has gone the horizontal distance to `to`.
float HeightOnArrival(glm::vec3 from, glm::vec3 to, glm::vec3 velocity) {
    // Flight time is horizontal distance over horizontal speed, so the velocity must not be
    // vertical; only the arc cases come here. At 45 degrees over 10 level units the speed is about
    // 9.9, the horizontal part 7.0 and the time 1.43 s: the rise of 10 and the fall of 10 cancel,
    // and the start height comes back.
    const float d = std::hypot(to.x - from.x, to.z - from.z);
    const float t = d / std::hypot(velocity.x, velocity.z);
    return from.y + velocity.y * t - 0.5f * kG * t * t;
}

TEST(ThrowVelocityTest, ArcsReachTheTargetAndEveryOtherCaseFallsBackWithoutNaN) {
    // Both arcs must arrive at the target at the requested angle and are asserted alike; the two
    // names record which formula can serve the case. Straight means no usable arc: a throw
    // directly at the target with the fallback speed.
    enum class Kind { QuickArc, ExactArc, Straight };
    struct Case {
        const char* name;
        glm::vec3 to;
        float angle;
        float gravity;
        Kind kind;
    };
    const glm::vec3 from(0, 1, 0);
    for (const Case& c : {
             // With h the height difference, the quick formula needs d + h / tan θ above zero and
             // sin 2θ other than zero. For the target far below, d is 10 and h is -20, which gives
             // -10. A flat throw divides by zero, yet a drop of 5 still has an exact answer: about
             // 1.01 s of fall, so a speed of about 9.9. At the target's own level there is no fall
             // to use, and at 90 degrees there is no horizontal speed.
             Case{"level, 45", {10, 1, 0}, 45.0f, kG, Kind::QuickArc},
             Case{"level, 30, sideways", {6, 1, 8}, 30.0f, kG, Kind::QuickArc},
             Case{"far below: the quick root is negative", {10, -19, 0}, 45.0f, kG, Kind::ExactArc},
             Case{"flat throw down a drop", {10, -4, 0}, 0.0f, kG, Kind::ExactArc},
             Case{"flat throw at a level target", {10, 1, 0}, 0.0f, kG, Kind::Straight},
             Case{"straight up", {10, 1, 0}, 90.0f, kG, Kind::Straight},
             Case{"beyond straight up", {10, 1, 0}, 120.0f, kG, Kind::Straight},
             Case{"no gravity", {10, 1, 0}, 45.0f, 0.0f, Kind::Straight},
             Case{"target at the thrower", {0, 1, 0}, 45.0f, kG, Kind::Straight},
             Case{"target right above", {0, 6, 0}, 45.0f, kG, Kind::Straight},
         }) {
        // The last argument is the fallback speed, which the Straight cases expect back as the
        // length of the velocity.
        const glm::vec3 v = ThrowVelocity(from, c.to, c.angle, c.gravity, 20.0f);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << c.name;
        switch (c.kind) {
        case Kind::QuickArc:
        case Kind::ExactArc:
            EXPECT_NEAR(HeightOnArrival(from, c.to, v), c.to.y, 1e-3f) << c.name;
            EXPECT_NEAR(std::atan2(v.y, std::hypot(v.x, v.z)), glm::radians(c.angle), 1e-4f) << c.name;
            break;
        case Kind::Straight: {
            EXPECT_NEAR(glm::length(v), 20.0f, 1e-4f) << c.name;
            // A target equal to the start has no direction to normalize; straight up is the
            // expected answer there.
            const glm::vec3 toward = c.to == from ? glm::vec3(0, 1, 0) : glm::normalize(c.to - from);
            EXPECT_NEAR(glm::dot(glm::normalize(v), toward), 1.0f, 1e-5f) << c.name;
            break;
        }
        }
    }
    // The quick formula itself, above the thrower: (d + h / tan θ) g / sin 2θ.
    const glm::vec3 up = ThrowVelocity(from, {10, 3, 0}, 45.0f, kG, 20.0f);
    // Here d is 10 and h is 2, so at 45 degrees the squared speed is (10 + 2) * 9.81 = 117.7 and
    // the speed about 10.85. This check compares the speed, not the height on arrival.
    EXPECT_NEAR(glm::length(up), std::sqrt(12.0f * kG), 1e-3f);
}

// A car (the vehicle) with a door that takes hits, a grenade in the air and its thrower's part.
struct GrenadeRig {
    // Declaration order matters: members are built top to bottom, so the scene must precede the
    // nodes taken from it, and the grenade's object must precede the effects made as its children.
    // Destruction runs the other way, so the connections go before the event list and the scene
    // they refer to.
    WeaponScene scene;
    Runtime::GameObject& car = scene.Node("Car", {0, 0, 0});
    VehicleController& vehicle = car.AddComponent<VehicleController>();
    TargetProbe& door = scene.Target("Door", {0, 1, 0}, {2, 1, 1}, &car);
    Runtime::GameObject& throwerObject = scene.Node("Thrower", {30, 2, 0});
    DestroyablePart& thrower = throwerObject.AddComponent<DestroyablePart>();
    Runtime::GameObject& object = scene.Node("Grenade", {20, 3, 0});
    Runtime::ParticleSystem& explosion = Effect("Explosion");
    Runtime::ParticleSystem& waterExplosion = Effect("WaterExplosion");
    Runtime::GameObject& model = scene.Node("Model", {20, 3, 0}, &object);
    Runtime::GameObject& marker = scene.Node("UiTarget", {20, 3.5f, 0}, &object);
    // Added once the named children exist. The rig passes none of them to the grenade, which has
    // to find them by itself.
    Grenade& grenade = object.AddComponent<Grenade>();
    std::vector<std::string> events;
    Runtime::ScopedConnection attached, deflectedEvent, explodedEvent;

    // Connects the listeners first, then lets one frame run before launching. The damage of 10 is
    // a percentage of the hit vehicle's points, so 200 here makes a hit of 20. The thrower's 5
    // points only mean it is alive and can be aimed at.
    GrenadeRig() {
        vehicle.hp = 200;
        thrower.hp = 5;
        grenade.SetDeflectTarget(&thrower);
        attached = grenade.Attached.Add([this](Runtime::Transform&) { events.emplace_back("Attached"); });
        deflectedEvent = grenade.Deflected.Add([this] { events.emplace_back("Deflected"); });
        explodedEvent = grenade.Exploded.Add([this] { events.emplace_back("Exploded"); });
        scene.host.RunFrames(1);
        grenade.SetData(10.0f, {0, 1, 0}, CameraType::Left, EncounterType::Normal);
    }
    // Runs during member initialization and relies on scene and object being ready. The effect is
    // stopped and cleared, so that a later isPlaying() can only come from the explosion.
    Runtime::ParticleSystem& Effect(const char* name) {
        auto& node = scene.Node(name, {20, 3, 0}, &object);
        auto& effect = node.AddComponent<Runtime::ParticleSystem>();
        effect.Stop(true, Runtime::ParticleSystemStopBehavior::StopEmittingAndClear);
        return effect;
    }
    // Calls the contact handler directly with just the other object and no contact points, so the
    // two need not be near each other and no physics step is involved.
    void Touch(Runtime::GameObject& other) {
        Runtime::Collision collision;
        collision.gameObject = &other;
        grenade.OnCollisionEnter(collision);
    }
};

TEST(GrenadeTest, AStuckGrenadeExplodesAfterItsFuseForItsShareOfTheCarsHitPoints) {
    GrenadeRig rig;
    // Thrown from the road: the road's speed comes off its x.
    EXPECT_NEAR(rig.grenade.grenadeRigidbody->velocity().x, rig.grenade.initialVelocity.x - 50.0f, 1e-3f);
    // The door is what gets touched, but the grenade must hang on the car that owns it, as the
    // parent check below shows.
    rig.Touch(rig.door.gameObject());
    EXPECT_EQ(rig.events, std::vector<std::string>{"Attached"});
    EXPECT_TRUE(rig.grenade.canBeDeflected);
    EXPECT_EQ(rig.object.transform().parent(), &rig.car.transform());
    EXPECT_EQ(rig.model.layer(), Layers::PlayerProjectile);
    // Kinematic while stuck, so the physics does not pull it off the moving car.
    EXPECT_TRUE(rig.grenade.grenadeRigidbody->isKinematic());
    EXPECT_FALSE(rig.marker.activeSelf());
    rig.Touch(rig.door.gameObject()); // already stuck: nothing
    EXPECT_EQ(rig.events.size(), 1u);

    // Brackets the fuse: still whole after 3.4 s, gone off by 3.6 s.
    rig.scene.host.RunFor(3.4);
    EXPECT_FALSE(rig.grenade.exploded);
    rig.scene.host.RunFor(0.2);
    EXPECT_TRUE(rig.grenade.exploded);
    ASSERT_EQ(rig.door.hits.size(), 1u);
    EXPECT_FLOAT_EQ(rig.door.hits[0].damage, 20.0f); // 10 % of 200
    EXPECT_TRUE(rig.door.hits[0].areaDamage);
    EXPECT_TRUE(rig.door.hits[0].applyDamageToBody);
    EXPECT_TRUE(rig.explosion.isPlaying());
    EXPECT_FALSE(rig.model.activeSelf());
    EXPECT_EQ(rig.events, (std::vector<std::string>{"Attached", "Exploded"}));
    // The spent grenade goes away: asked by name only, since its object is freed then.
    rig.scene.host.RunFor(5.1);
    EXPECT_EQ(rig.scene.host.world().Find("Grenade"), nullptr);
}

TEST(GrenadeTest, ATappedGrenadeFliesAtItsThrowerAndNeverHitsTheCarItWasStuckTo) {
    GrenadeRig rig;
    rig.Touch(rig.door.gameObject());
    // Well inside the fuse, so the tap comes while the grenade is still stuck.
    rig.scene.host.RunFor(1.0);
    rig.grenade.Deflect();
    EXPECT_EQ(rig.events, (std::vector<std::string>{"Attached", "Deflected"}));
    EXPECT_EQ(rig.object.transform().parent(), nullptr);
    EXPECT_FALSE(rig.grenade.grenadeRigidbody->isKinematic());
    // No frame has run since the tap, so the position read here is the one the throw started from.
    // The 50 is the road's speed, taken off x as at launch; in this case initialVelocity already
    // includes it.
    const glm::vec3 expected = rig.grenade.GetThrowVelocity(rig.object.transform().position(),
                                                            rig.throwerObject.transform().position()) -
                               glm::vec3(50, 0, 0);
    EXPECT_NEAR(glm::distance(rig.grenade.initialVelocity, expected), 0.0f, 1e-3f);
    rig.grenade.Deflect(); // once only
    EXPECT_EQ(rig.events.size(), 2u);

    // The door belongs to the car the grenade has just left, so this contact must neither explode
    // nor damage.
    rig.Touch(rig.door.gameObject()); // leaving the player's car
    EXPECT_FALSE(rig.grenade.exploded);
    EXPECT_TRUE(rig.door.hits.empty());

    Runtime::GameObject& enemy = rig.scene.Node("EnemyCar", {30, 0, 0});
    auto& enemyVehicle = enemy.AddComponent<VehicleController>();
    // The share is taken from the vehicle actually hit: 10 % of 300 is 30, not the 20 of the first
    // car.
    enemyVehicle.hp = 300;
    TargetProbe& enemyDoor = rig.scene.Target("EnemyDoor", {30, 1, 0}, {2, 1, 1}, &enemy);
    rig.Touch(enemyDoor.gameObject());
    ASSERT_EQ(enemyDoor.hits.size(), 1u);
    EXPECT_FLOAT_EQ(enemyDoor.hits[0].damage, 30.0f);
    EXPECT_TRUE(rig.grenade.exploded);
    EXPECT_EQ(rig.events.back(), "Exploded");
}

// A thrower without hit points, one switched off and none at all must lead to the same fallback
// velocity.
TEST(GrenadeTest, WithItsThrowerDeadATappedGrenadeTakesTheReversedVelocity) {
    struct Case {
        const char* name;
        bool dead;
        bool inactive;
        bool missing;
    };
    for (const Case& c : {Case{"dead", true, false, false}, Case{"inactive", false, true, false},
                          Case{"missing", false, false, true}}) {
        GrenadeRig rig;
        // Copied before the tap, because Deflect overwrites initialVelocity.
        const glm::vec3 launch = rig.grenade.initialVelocity;
        rig.Touch(rig.door.gameObject());
        if (c.dead)
            rig.thrower.hp = 0;
        if (c.inactive)
            rig.throwerObject.SetActive(false);
        if (c.missing)
            rig.grenade.SetDeflectTarget(nullptr);
        rig.grenade.Deflect();
        // Height is kept, z is mirrored, and x is mirrored with a further 55 taken off: a launch x
        // of -10 would give 10 - 55 = -45. The body gets exactly this velocity, with no second
        // deduction for the road.
        const glm::vec3 reversed(-55.0f - launch.x, launch.y, -launch.z);
        EXPECT_NEAR(glm::distance(rig.grenade.initialVelocity, reversed), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(glm::distance(rig.grenade.grenadeRigidbody->velocity(), reversed), 0.0f, 1e-3f) << c.name;
    }
}

// Each block builds a fresh rig, since a grenade explodes only once.
TEST(GrenadeTest, GroundWaterHitsAndLongFlightsEndTheGrenade) {
    {
        GrenadeRig rig;
        Runtime::GameObject& ground = rig.scene.Node("Ground", {0, 0, 0});
        rig.Touch(ground);
        EXPECT_TRUE(rig.grenade.exploded);
        EXPECT_TRUE(rig.explosion.isPlaying());
        EXPECT_FALSE(rig.waterExplosion.isPlaying());
    }
    {
        GrenadeRig rig;
        Runtime::GameObject& sea = rig.scene.Node("Sea", {0, -1, 0});
        // The layer alone selects the water effect in place of the normal one.
        sea.SetLayer(Layers::Water);
        rig.Touch(sea);
        EXPECT_TRUE(rig.grenade.exploded);
        EXPECT_FALSE(rig.explosion.isPlaying());
        EXPECT_TRUE(rig.waterExplosion.isPlaying());
        EXPECT_NEAR(rig.waterExplosion.transform().forward().y, 1.0f, 1e-5f); // turned to point up
    }
    {
        GrenadeRig rig; // shot in the air: it goes off, harming no one
        rig.grenade.OnHit(50.0f, {0, 0, 0}, false, true, std::nullopt, true);
        EXPECT_TRUE(rig.grenade.exploded);
        EXPECT_EQ(rig.events, std::vector<std::string>{"Exploded"});
    }
    {
        GrenadeRig rig; // not deflective: the first contact with a car damages and explodes
        // Set before the contact, which is where sticking or exploding is decided.
        rig.grenade.deflective = false;
        rig.Touch(rig.door.gameObject());
        EXPECT_EQ(rig.door.hits.size(), 1u);
        EXPECT_TRUE(rig.grenade.exploded);
    }
    {
        GrenadeRig rig; // nothing in the way: gone after ten seconds
        // The launch already happened in the rig, so this changes the flight and not the throw.
        rig.scene.physics.world().SetGravity(glm::vec3(0.0f));
        rig.scene.host.RunFor(9.9);
        EXPECT_FALSE(rig.object.IsDestroying());
        rig.scene.host.RunFor(0.2);
        EXPECT_EQ(rig.scene.host.world().Find("Grenade"), nullptr);
    }
}

// The rig has launched once as a Normal encounter; launching again as Base must leave the body
// with the whole initial velocity.
TEST(GrenadeTest, InBasesAndShopsTheRoadSpeedIsNotTakenOff) {
    GrenadeRig rig;
    rig.grenade.SetData(10.0f, {0, 1, 0}, CameraType::Left, EncounterType::Base);
    EXPECT_NEAR(rig.grenade.grenadeRigidbody->velocity().x, rig.grenade.initialVelocity.x, 1e-3f);
}

TEST(MissileTest, ABlastOnThreePartsOfOneVehicleDamagesTheBodyOnceAndEachPart) {
    WeaponScene scene;
    Runtime::GameObject& car = scene.Node("Car", {0, 0, 0});
    car.AddComponent<VehicleController>();
    TargetProbe& left = scene.Target("Left", {0, 1, -0.5f}, {0.5f, 0.5f, 0.5f}, &car);
    TargetProbe& middle = scene.Target("Middle", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, &car);
    TargetProbe& right = scene.Target("Right", {0, 1, 0.5f}, {0.5f, 0.5f, 0.5f}, &car);
    // Same car, but 5 units along z, beyond the blast: belonging to the vehicle is not enough to
    // be hit.
    TargetProbe& far = scene.Target("Far", {0, 1, 5}, {0.5f, 0.5f, 0.5f}, &car);
    Runtime::GameObject& object = scene.Node("Missile", {10, 1, 0});
    auto& missile = object.AddComponent<Missile>();
    scene.host.RunFrames(1);
    missile.SetData(7.0f, {0, 1, 0}, CameraType::Left, EncounterType::Shop);
    EXPECT_NEAR(missile.missileRigidbody->velocity().x, -80.0f, 1e-3f);
    EXPECT_EQ(missile.hitColliders().size(), Missile::kHitBufferSize);

    Runtime::Collision collision;
    collision.gameObject = &middle.gameObject();
    collision.contacts.push_back({{0.3f, 1.0f, 0.0f}, {1, 0, 0}, 0.0f});
    missile.OnCollisionEnter(collision);
    missile.OnCollisionEnter(collision); // exploded: the second contact is nothing
    // Which part carries the body's damage is left open; only the total of one counts, or a blast
    // over several parts would hurt the vehicle several times.
    int bodyHits = 0;
    for (TargetProbe* part : {&left, &middle, &right}) {
        ASSERT_EQ(part->hits.size(), 1u) << part->name();
        EXPECT_FLOAT_EQ(part->hits[0].damage, 7.0f);
        EXPECT_FALSE(part->hits[0].areaDamage);
        EXPECT_FALSE(part->hits[0].shotHit);
        bodyHits += part->hits[0].applyDamageToBody ? 1 : 0;
    }
    EXPECT_EQ(bodyHits, 1);
    EXPECT_TRUE(far.hits.empty());
    EXPECT_TRUE(missile.exploded);
}

// At 80 units per second a missile goes 1.6 units a physics step: more than three thin panels of
// a car together. Fired so that no step ends with it touching one, it still meets the first on its
// way, and its blast takes in all three with the body's damage once.
TEST(MissileTest, AtSpeedItMeetsTheFirstOfThreeThinPanelsInsteadOfPassingThem) {
    WeaponScene scene;
    scene.physics.world().SetGravity(glm::vec3(0.0f));
    Runtime::GameObject& car = scene.Node("Car", {0, 0, 0});
    car.AddComponent<VehicleController>();
    std::vector<TargetProbe*> panels;
    for (const float x : {0.0f, -0.3f, -0.6f})
        panels.push_back(&scene.Target("Panel", {x, 1, 0}, {0.1f, 1.0f, 1.0f}, &car));
    // Stands behind the panels and outside the car, to show that the missile stops at the first
    // panel and its blast does not reach this far.
    TargetProbe& beyond = scene.Target("Beyond", {-3, 1, 0}, {0.1f, 1.0f, 1.0f});
    // From 10.1, steps of 1.6 end at 0.5 and then at -1.1, while the panels span 0.05 to -0.65.
    // Neither end touches one, so only a check along the path can find them.
    Runtime::GameObject& object = scene.Node("Missile", {10.1f, 1, 0});
    auto& missile = object.AddComponent<Missile>();
    scene.host.RunFrames(1);
    const float step = Runtime::Time::fixedDeltaTime() * Missile::kSpeed;
    // Guards the premise: 0.6 between the outer panels, 0.1 of thickness and the ball's diameter
    // must fit in one step, or an ordinary overlap could make the test pass.
    ASSERT_GT(step, 0.6f + 0.1f + 2.0f * missile.colliderRadius); // farther a step than the panels and its ball
    missile.SetData(7.0f, {0, 1, 0}, CameraType::Left, EncounterType::Base);
    scene.host.RunFor(0.3);
    ASSERT_TRUE(missile.exploded);
    int bodyHits = 0;
    for (TargetProbe* panel : panels) {
        ASSERT_EQ(panel->hits.size(), 1u);
        // All three report the one point of impact, not a point on their own surface.
        EXPECT_NEAR(panel->hits[0].point.x, 0.05f, 0.02f); // on the first panel's face
        bodyHits += panel->hits[0].applyDamageToBody ? 1 : 0;
    }
    EXPECT_EQ(bodyHits, 1);
    EXPECT_TRUE(beyond.hits.empty());
}

TEST(MissileTest, AMissileAimedAtItselfKeepsItsHeadingAndAnUnspentOneGoesAfterFiveSeconds) {
    WeaponScene scene;
    scene.physics.world().SetGravity(glm::vec3(0.0f));
    Runtime::GameObject& object = scene.Node("Missile", {0, 5, 0});
    auto& missile = object.AddComponent<Missile>();
    scene.host.RunFrames(1);
    // The target is the missile's own position, so there is no direction to normalize and the
    // unrotated object's forward, +z, has to serve.
    missile.SetData(7.0f, {0, 5, 0}, CameraType::Left, EncounterType::Base);
    const glm::vec3 velocity = missile.missileRigidbody->velocity();
    EXPECT_NEAR(velocity.z, 80.0f, 1e-3f); // along its forward
    EXPECT_FALSE(std::isnan(velocity.x));
    // The lifetime is bracketed between 4.9 and 5.1 s, and the object is looked up by name because
    // it may already be freed.
    scene.host.RunFor(4.9);
    EXPECT_NE(scene.host.world().Find("Missile"), nullptr);
    scene.host.RunFor(0.2);
    EXPECT_EQ(scene.host.world().Find("Missile"), nullptr);
}

} // namespace
} // namespace Game
