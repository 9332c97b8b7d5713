/*
 * Runs a DestroyablePart in a live test world and checks how damage is counted, how a hit reaches
 * the owning vehicle and what Destroy leaves behind for each combination of settings. The fixture
 * builds an Actor, Car, Door hierarchy and counts how often the part's destroyed event fires. The
 * parameterised suite reuses that fixture: it copies one row's flags onto the part, initialises
 * it, calls Destroy once and compares the result with the row's expectations.
 */
#include "game/actors/DestroyablePart.h"

#include "game/GameLayers.h"
#include "game/actors/VehicleController.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Game {
namespace {

class DestroyablePartTest : public ::testing::Test {
protected:
    DestroyablePartTest() {
        // The car needs a parent of its own: an ejected part is expected under the car's parent,
        // which a car at the root could not tell from having no parent.
        Runtime::GameObject& actor = host.world().CreateGameObject("Actor");
        vehicleObject = &host.world().CreateGameObject("Car");
        vehicleObject->transform().SetParent(&actor.transform(), false);
        vehicle = &vehicleObject->AddComponent<VehicleController>();
        Runtime::GameObject& object = host.world().CreateGameObject("Door");
        object.transform().SetParent(&vehicleObject->transform(), false);
        part = &object.AddComponent<DestroyablePart>();
        part->destroyed.Add([this](DestroyablePart&) { ++deaths; });
    }

    Runtime::TestHost host;
    Runtime::GameObject* vehicleObject = nullptr;
    VehicleController* vehicle = nullptr;
    DestroyablePart* part = nullptr;
    int deaths = 0;
};

TEST_F(DestroyablePartTest, APartThatIsNotDestroyableNeverLosesHitPoints) {
    part->hp = 5;
    part->destroyable = false;
    EXPECT_FALSE(part->ApplyDamage(100, false, true));
    EXPECT_EQ(part->hp, 5);
    // From 5 hit points, 4 damage leaves 1 and returns false; the last point returns true, so the
    // result marks the hit that destroys.
    part->destroyable = true;
    EXPECT_FALSE(part->ApplyDamage(4, false, true));
    EXPECT_TRUE(part->ApplyDamage(1, true, false));
    EXPECT_TRUE(part->wasHitWhenDestroyed);
    EXPECT_TRUE(part->IsDestroyed());
}

TEST_F(DestroyablePartTest, AHitGoesToItsVehicleAsAPartHitOrIsAnErrorWithoutOne) {
    ::Testing::LogCapture capture;
    // The door already hangs under the car here, yet it counts as having no vehicle until the
    // vehicle's Initialize has run.
    part->OnHit(10, {}, false, true, std::nullopt, true);
    EXPECT_TRUE(capture.Contains("'Door' was hit but belongs to no vehicle"));
    part->hp = 30;
    part->damageModifier = 2.0f;
    vehicle->Initialize(nullptr, false, false, nullptr);
    part->OnHit(10, {}, false, true, std::nullopt, false);
    // The modifier scales the hit for both sides: 10 x 2 = 20 takes the part from 30 to 10 and
    // leaves the vehicle at 80.
    EXPECT_EQ(vehicle->currentHp, 80) << "the part's modifier";
    EXPECT_EQ(part->hp, 10);
    EXPECT_EQ(part->GetTag(), vehicleObject->tag());
}

// Rows fill this by position, so the order of the fields must match the order of the values in the
// table below.
struct DeathCase {
    const char* name;
    bool disableOnDestroy;
    bool ejectable;
    bool ejectOnGlobalDestroy;
    bool rigidbody;
    bool global;
    // Expected:
    bool activeAfter;
    bool ejected;
    int deaths;
    // Not the same as ejected: a part that stays in place with its rigidbody still gets the body
    // returned.
    bool returnsBody;
    bool particles;
};

class DestroyablePartDeath : public DestroyablePartTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DestroyablePartDeath, SwitchedOffThrownOffOrLeftInPlace) {
    const DeathCase& c = GetParam();
    part->disableOnDestroy = c.disableOnDestroy;
    part->ejectable = c.ejectable;
    part->ejectOnGlobalDestroy = c.ejectOnGlobalDestroy;
    part->gameObject().AddComponent<Runtime::BoxCollider>();
    if (c.rigidbody)
        part->gameObject().AddComponent<Runtime::Rigidbody>();
    Runtime::GameObject& smoke = host.world().CreateGameObject("Smoke");
    smoke.transform().SetParent(&part->transform(), false);
    auto& particles = smoke.AddComponent<Runtime::ParticleSystem>();
    // Kept from starting and stopped, so that isPlaying after Destroy can only come from Destroy
    // itself.
    particles.playOnAwake = false;
    particles.Stop();
    part->destroyParticles = &particles;
    Runtime::GameObject& glass = host.world().CreateGameObject("Glass");
    part->disableObjectsOnDestroy.emplace_back(&glass);
    part->Initialize(vehicle, false);

    Runtime::Rigidbody* body = part->Destroy({0, 0, -3}, c.global);

    EXPECT_EQ(part->hp, 0);
    EXPECT_EQ(part->wasSelfDestroyed, !c.global);
    EXPECT_EQ(part->gameObject().activeSelf(), c.activeAfter);
    EXPECT_EQ(part->ejected, c.ejected);
    EXPECT_EQ(deaths, c.deaths);
    EXPECT_EQ(body != nullptr, c.returnsBody);
    EXPECT_EQ(particles.isPlaying(), c.particles);
    // The smoke began as a child of the part and would be switched off with it, so it has to move
    // to the car to stay visible.
    if (c.disableOnDestroy && c.particles) {
        EXPECT_EQ(smoke.transform().parent(), &vehicleObject->transform()) << "the smoke outlives the part";
    }
    // The glass hangs outside the part, so only the list can switch it off: that happens in
    // ThrownOff, but not in ThrownOffByTheExplosion.
    EXPECT_EQ(glass.activeSelf(), c.global || c.disableOnDestroy) << "switched off outside an explosion";
    if (c.ejected) {
        EXPECT_EQ(part->transform().parent(), vehicleObject->transform().parent());
        EXPECT_EQ(part->gameObject().layer(), Layers::Destroyed);
        EXPECT_FALSE(body->isKinematic());
        EXPECT_FLOAT_EQ(body->drag(), 0.1f);
    }
}

// Neighbouring rows isolate one flag: ThrownOffByTheExplosion and KeptOnInTheExplosion differ only
// in ejectOnGlobalDestroy. Row names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DestroyablePart, DestroyablePartDeath,
    ::testing::Values(
        // switched off, ejectable, ejected in an explosion, body, explosion; then: active, ejected,
        // deaths, a body back, smoke
        DeathCase{"SwitchedOff", true, true, true, true, false, false, false, 1, false, true},
        DeathCase{"SwitchedOffInAnExplosionNonEjectableNoSmoke", true, false, true, true, true, false, false, 1, false,
                  false},
        DeathCase{"ThrownOff", false, true, true, true, false, true, true, 1, true, true},
        DeathCase{"ThrownOffByTheExplosion", false, true, true, true, true, true, true, 1, true, true},
        DeathCase{"KeptOnInTheExplosion", false, true, false, true, true, true, false, 1, true, true},
        DeathCase{"NotEjectableStays", false, false, true, true, false, true, false, 1, true, true},
        DeathCase{"WithoutABodyOnlyItsEvent", false, true, true, false, false, true, false, 1, false, true}),
    [](const ::testing::TestParamInfo<DeathCase>& info) { return info.param.name; });

} // namespace
} // namespace Game
