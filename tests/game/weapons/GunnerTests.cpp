/*
 * Fires gunners in a small simulated scene and checks when a shot is let through, what each ray
 * hits and what it leaves behind. Most tests build a GunnerRig, which counts the Shot and
 * OutOfAmmunition events, then advance the scene's host by frames or seconds and call Fire.
 * Targets record their hits, and the scene reports the trails and holes in use. Every test builds
 * its own scene, and the table-driven ones build a new rig per case so that no ammunition, delay
 * or hit carries over. The minigun and tesla checks call their calculations directly, without
 * firing.
 */
#include "game/weapons/Gunner.h"

#include "game/weapons/MinigunGunner.h"
#include "game/weapons/TeslaGunner.h"
#include "tests/game/weapons/WeaponScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Game {
namespace {

using WeaponTesting::TargetProbe;
using WeaponTesting::WeaponScene;

// All 32 bits are set, so used as a mask it leaves nothing out.
constexpr std::uint32_t kAll = 0xFFFFFFFFu;

// Member order matters: the references point into `scene`, so it is built first, and the two
// connections come last, so they are dropped before the counters and the scene go. The handlers
// capture `this`, so a rig has to stay where it was constructed.
struct GunnerRig {
    WeaponScene scene;
    Runtime::GameObject& object = scene.Node("Gunner", {0, 0, 0});
    Runtime::GameObject& barrel = scene.Node("Barrel", {0, 1, 0}, &object);
    Gunner& gunner = object.AddComponent<Gunner>();
    int shots = 0;
    int empties = 0;
    Runtime::ScopedConnection shotConnection;
    Runtime::ScopedConnection emptyConnection;

    GunnerRig() {
        gunner.gunBarrel = &barrel.transform();
        gunner.weaponData.damage = 10;
        gunner.weaponData.damageModifier = 1.0f;
        // With no interval between shots, two Fire calls in the same frame both go off. Tests that
        // are about the interval set their own.
        gunner.weaponData.rateOfFire = 0.0f;
        gunner.Initialize();
        shotConnection = gunner.Shot.Add([this](const WeaponData&, Projectile*) { ++shots; });
        emptyConnection = gunner.OutOfAmmunition.Add([this] { ++empties; });
    }
    // The default aim is at the barrel's own height, 1, so the ray runs level along +x.
    void Fire(glm::vec3 at = {10, 1, 0}) { gunner.TryShot(kAll, nullptr, at, glm::vec3(0.0f)); }
};

// The delay is 2 s. After 1 s the gunner must still refuse with about 1 s left, and after 2.05 s
// it must accept. At time scale 0 game time stands still, so a delay counted in game time would
// never end.
TEST(GunnerTest, TheStartDelayRunsInRealTimeThroughSlowMotionAndAFreeze) {
    struct Case {
        float timeScale;
    };
    for (const Case c : {Case{1.0f}, Case{0.25f}, Case{0.0f}}) {
        GunnerRig rig;
        rig.gunner.startFireDelay = 2.0f;
        rig.gunner.lastFireTime = -1000.0f; // the rate of fire is no limit here
        rig.gunner.ResetDelayTime();
        Runtime::Time::SetTimeScale(c.timeScale);
        rig.scene.host.RunFor(1.0);
        EXPECT_FALSE(rig.gunner.CanShot()) << c.timeScale;
        // The end time is a point on the real-time clock, so it may only be compared with
        // realtimeSinceStartup, not with the scaled game time.
        EXPECT_NEAR(rig.gunner.GetShotDelayEndTime() - Runtime::Time::realtimeSinceStartup(), 1.0, 0.05);
        rig.scene.host.RunFor(1.05);
        EXPECT_TRUE(rig.gunner.CanShot()) << c.timeScale;
    }
}

TEST(GunnerTest, RateOfFireCountsAModifierThatIsNoFactorAsOne) {
    struct Case {
        float modifier;
        float seconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A usable modifier divides the interval: 0.5 s / 2 = 0.25 s and 0.5 s / 0.5 = 1 s. Zero,
    // negative, NaN and infinite modifiers leave it at 0.5 s, so none of them can produce a zero,
    // negative or NaN interval.
    for (const Case c : {Case{1.0f, 0.5f}, Case{2.0f, 0.25f}, Case{0.5f, 1.0f}, Case{0.0f, 0.5f}, Case{-2.0f, 0.5f},
                         Case{nan, 0.5f}, Case{inf, 0.5f}}) {
        WeaponData data;
        data.rateOfFire = 0.5f;
        data.fireRateModifier = c.modifier;
        EXPECT_FLOAT_EQ(data.GetRateOfFire(), c.seconds) << c.modifier;
    }

    // Fired every frame for a second of game time at 0.25 s a shot: a shot at 0.25, 0.5, 0.75, 1.0.
    GunnerRig rig;
    rig.gunner.weaponData.rateOfFire = 0.25f;
    // One frame more than sixty, so the shot due at 1.0 s is not lost to rounding in the clock.
    for (int frame = 0; frame < 61; ++frame) {
        rig.scene.host.RunFrames(1);
        rig.Fire();
    }
    EXPECT_EQ(rig.shots, 4);

    // A minigun whose interval is 0 spins once per physics step, not infinitely fast.
    WeaponScene scene;
    auto& minigun = scene.Node("Minigun", {0, 0, 0}).AddComponent<MinigunGunner>();
    minigun.weaponData.rateOfFire = 0.0f;
    // One full turn per physics step: with a step of 0.02 s that would be 18000 degrees a second.
    // Dividing by the interval itself would give infinity.
    EXPECT_FLOAT_EQ(minigun.SpinSpeed(), 360.0f / Runtime::Time::fixedDeltaTime());
}

TEST(GunnerTest, AMagazineOfTenEmptiesOnceAndComesBackOnlyThroughCanEnableAfterTheCoolDown) {
    struct Case {
        bool refillsBeforeShooting; // enemies and the drone call CanEnable before each shot
        int shotsAfterCoolDown;
    };
    // At 0.05 s a shot the magazine is empty after about 0.5 s, and the 2 s cool-down then lasts
    // until about 2.5 s. The first 90 frames end at about 1.5 s, inside it; the next 150 end at
    // about 4 s, time enough for one more magazine but not for a second cool-down.
    for (const Case c : {Case{true, 10}, Case{false, 0}}) {
        GunnerRig rig;
        rig.gunner.weaponData.bullets = 10;
        rig.gunner.weaponData.coolDownTime = 2.0f;
        rig.gunner.weaponData.rateOfFire = 0.05f;
        const auto step = [&] {
            rig.scene.host.RunFrames(1);
            if (c.refillsBeforeShooting)
                (void)rig.gunner.CanEnable();
            rig.Fire();
        };
        for (int frame = 0; frame < 90; ++frame)
            step();
        EXPECT_EQ(rig.shots, 10);
        // Fire went on being called with the magazine empty, yet the event came once, not once per
        // refused attempt.
        EXPECT_EQ(rig.empties, 1);
        EXPECT_EQ(rig.gunner.GetCurrentBullets(), 0);
        EXPECT_NEAR(rig.gunner.lastReloadTime, 0.55f, 0.1f); // the tenth shot
        // Still cooling down.
        EXPECT_FALSE(rig.gunner.CanShot());
        for (int frame = 0; frame < 150; ++frame)
            step();
        // Without CanEnable the elapsed cool-down alone brings nothing back: the count stays at 10
        // shots and no second empty event follows.
        EXPECT_EQ(rig.shots - 10, c.shotsAfterCoolDown) << c.refillsBeforeShooting;
        EXPECT_EQ(rig.empties, c.refillsBeforeShooting ? 2 : 1);
        if (!c.refillsBeforeShooting) {
            EXPECT_TRUE(rig.gunner.CanEnable()); // the player's weapon switch refills it
            EXPECT_EQ(rig.gunner.GetCurrentBullets(), 10);
        }
    }
}

TEST(GunnerTest, FivePelletsAreFiveRaysTheFirstOnTheAimAndOneShotEvent) {
    GunnerRig rig;
    // The box is 1 deep, so its near face lies at x = 9.5, where the first pellet must land. It is
    // 4 high and 4 wide to catch the scattered pellets too.
    TargetProbe& target = rig.scene.Target("Car", {10, 1, 0}, {1, 4, 4});
    rig.scene.host.RunFrames(1);
    rig.gunner.weaponData.bulletsPerShot = 5;
    rig.Fire({10, 1, 0});
    EXPECT_EQ(rig.shots, 1);
    ASSERT_EQ(target.hits.size(), 5u);
    EXPECT_NEAR(target.hits[0].point.x, 9.5f, 1e-3f);
    EXPECT_NEAR(target.hits[0].point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(target.hits[0].point.z, 0.0f, 1e-4f);
    // Counts the pellets that landed away from the first one; all four others must, since only the
    // first follows the aim exactly.
    int spread = 0;
    for (std::size_t i = 1; i < 5; ++i)
        spread += glm::distance(target.hits[i].point, target.hits[0].point) > 1e-4f ? 1 : 0;
    EXPECT_EQ(spread, 4);
    // Trails and holes go by pellet, while the Shot event above goes by trigger pull.
    EXPECT_EQ(rig.scene.TrailsInUse(), 5);
    EXPECT_EQ(rig.scene.HolesInUse(), 5);

    // Fewer than one pellet counts as one.
    GunnerRig single;
    TargetProbe& other = single.scene.Target("Car", {10, 1, 0}, {1, 4, 4});
    single.scene.host.RunFrames(1);
    single.gunner.weaponData.bulletsPerShot = 0;
    single.Fire({10, 1, 0});
    EXPECT_EQ(other.hits.size(), 1u);
}

TEST(GunnerTest, HitsCarryTheWeaponsEffectExceptOnLowQualityAndHolesOnlyWithLeaveHoles) {
    struct Case {
        QualitySetting quality;
        bool leaveHoles;
        std::optional<std::string> effect;
        int holes;
    };
    // Effect and hole are independent: low quality drops the effect but keeps the hole, and
    // switching holes off keeps the effect.
    for (const Case& c : {Case{QualitySetting::High, true, "Burn", 1}, Case{QualitySetting::Medium, true, "Burn", 1},
                          Case{QualitySetting::Low, true, std::nullopt, 1},
                          Case{QualitySetting::High, false, "Burn", 0}}) {
        GunnerRig rig;
        TargetProbe& target = rig.scene.Target("Car", {10, 1, 0}, {1, 4, 4});
        rig.scene.host.RunFrames(1);
        rig.gunner.applyEffect = "Burn";
        rig.gunner.leaveHoles = c.leaveHoles;
        rig.gunner.SetQuality(c.quality);
        rig.Fire();
        ASSERT_EQ(target.hits.size(), 1u);
        EXPECT_EQ(target.hits[0].effect, c.effect);
        // The hit itself tells the target whether a hole is wanted, so this flag follows
        // leaveHoles and not the quality.
        EXPECT_EQ(target.hits[0].shotHit, c.leaveHoles);
        EXPECT_FALSE(target.hits[0].areaDamage);
        EXPECT_TRUE(target.hits[0].applyDamageToBody);
        EXPECT_FLOAT_EQ(target.hits[0].damage, 10.0f);
        EXPECT_EQ(rig.scene.HolesInUse(), c.holes);
    }
}

TEST(GunnerTest, MissesAndSceneryDrawTrailsToTheAimAndWaterSplashes) {
    GunnerRig rig;
    auto& water = rig.scene.Node("Sea", {0, -5, 0});
    water.SetLayer(4);
    // The box's top is at y = -4.5 and it reaches 50 units each way, so the level shot at height 1
    // passes over it and the downward one meets it.
    water.AddComponent<Runtime::BoxCollider>().SetSize({100, 1, 100});
    rig.scene.host.RunFrames(1);
    rig.Fire({10, 1, 0}); // nothing there
    EXPECT_EQ(rig.scene.TrailsInUse(), 1);
    EXPECT_EQ(rig.scene.HolesInUse(), 0);
    rig.Fire({0, -10, 0}); // straight down into the sea
    EXPECT_EQ(rig.scene.TrailsInUse(), 2);
    ASSERT_EQ(rig.scene.HolesInUse(), 1);
    const auto holes = rig.scene.host.world().FindObjectsOfType<Hole>();
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_FALSE(holes[0]->holeObject); // a splash: the template has no decal to show
    // The splash is parented to what was hit, so it moves along with it.
    EXPECT_EQ(&holes[0]->transform().parent()->gameObject(), &water);
}

TEST(GunnerTest, ADestroyedOrDelayedGunnerNeverFiresAndZeroVectorsGiveNoNaN) {
    GunnerRig rig;
    rig.gunner.startFireDelay = 5.0f;
    rig.gunner.ResetDelayTime();
    // No frame has run since the delay was set, so all 5 s are still to come and the shot must be
    // refused.
    rig.Fire();
    EXPECT_EQ(rig.shots, 0);

    // A quarter turn about y takes forward from +z to +x. Start and aim coincide below, so their
    // difference has no direction and normalising it would give NaN; the barrel's forward has to
    // stand in.
    rig.barrel.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const glm::vec3 direction = rig.gunner.GetShotDirection({1, 1, 1}, {1, 1, 1}, glm::vec3(0.0f));
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f); // the barrel's forward

    auto& pivot = rig.scene.Node("Pivot", {0, 0, 0}, &rig.object);
    const glm::quat before = glm::angleAxis(0.3f, glm::vec3(0, 1, 0));
    pivot.transform().SetRotation(before);
    rig.gunner.rotationTransform = &pivot.transform();
    rig.gunner.RotateBodyToTarget({0, 7, 0}); // straight above its own pivot
    const glm::quat after = pivot.transform().rotation();
    EXPECT_FALSE(std::isnan(after.w));
    // For unit quaternions a dot product of 1 means the same orientation: with no horizontal
    // offset to turn towards, the pivot keeps its 0.3 radians.
    EXPECT_NEAR(glm::dot(before, after), 1.0f, 1e-6f);
}

// An arc runs from the start to the goal and back again, so the start is both its first and last
// point and the goal lies in between. The goal must appear exactly, even when the distance is too
// long for the allowed number of steps.
TEST(GunnerTest, TheTeslaArcIsBoundedAndStraightWithoutSteps) {
    WeaponScene scene;
    auto& tesla = scene.Node("Tesla", {0, 0, 0}).AddComponent<TeslaGunner>();
    std::vector<glm::vec3> points;
    tesla.WalkArc({0, 0, 0}, {1000, 0, 0}, points); // far beyond 64 steps
    EXPECT_LE(points.size(), static_cast<std::size_t>(TeslaGunner::kMaxArcPoints));
    EXPECT_EQ(points.front(), glm::vec3(0, 0, 0));
    EXPECT_EQ(points.back(), glm::vec3(0, 0, 0));
    EXPECT_NE(std::find(points.begin(), points.end(), glm::vec3(1000, 0, 0)), points.end());

    // Steps of length 0 would never get nearer, so the walk goes straight there and back. The
    // exact match also shows that WalkArc drops the points left from the previous call.
    tesla.arcLength = 0.0f;
    tesla.WalkArc({0, 0, 0}, {10, 0, 0}, points);
    EXPECT_EQ(points, (std::vector<glm::vec3>{{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}));

    // Ten is no multiple of 0.9: eleven steps make 9.9 and leave 0.1, so this also covers a last
    // stretch shorter than a step.
    tesla.arcLength = 0.9f;
    tesla.inaccuracy = 0.0f; // every step straight at the goal
    tesla.WalkArc({0, 0, 0}, {10, 0, 0}, points);
    for (const glm::vec3& point : points) {
        EXPECT_NEAR(point.y, 0.0f, 1e-5f);
        EXPECT_NEAR(point.z, 0.0f, 1e-5f);
    }
    // A NaN in y or z would already have failed the comparisons above, which leaves x to check.
    for (const glm::vec3& point : points)
        EXPECT_FALSE(std::isnan(point.x));
}

} // namespace
} // namespace Game
