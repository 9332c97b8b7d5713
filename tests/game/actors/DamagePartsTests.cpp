// What a part does beyond its hit points: the outline flash, hit and death animations, ragdolls,
// burn and electric effects, the head-shot message and the "Scout" rule on bones; the shop's gate.
#include "game/actors/DestroyablePart.h"

#include "game/GameLayers.h"
#include "game/actors/ElectricShockEffect.h"
#include "game/actors/RagdollPart.h"
#include "game/actors/VehicleController.h"
#include "game/shop/ShopBuilding.h"
#include "game/weapons/Gunner.h"
#include "game/weapons/GunnerAnimations.h"
#include "runtime/anim/Animator.h"
#include "runtime/fx/Outline.h"
#include "runtime/render/ParticleSystem.h"
#include "tests/game/weapons/WeaponScene.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using WeaponTesting::WeaponScene;

// A car with a gunner figure (part "Gunner" with a body and a head bone) in a scene with physics.
struct PartRig {
    // Members are initialised in the order they are declared, and each node needs its parent, so
    // the scene comes first, then the car, then the figure.
    WeaponScene scene;
    Runtime::GameObject& car = scene.Node("Car", {0, 0, 0}, &scene.Node("Actor", {0, 0, 0}));
    VehicleController& vehicle = car.AddComponent<VehicleController>();
    Runtime::GameObject& figure = scene.Node("Gunner", {0, 1, 0}, &car);
    // Bone runs while the rig is still being initialised and uses scene and figure, so both have
    // to be declared above this line.
    Runtime::GameObject& body = Bone("Body", {0, 1, 0}, false);
    Runtime::GameObject& head = Bone("Head", {0, 2, 0}, true);
    DestroyablePart& part = figure.AddComponent<DestroyablePart>();
    int deaths = 0;
    // The handler captures the rig's address, so a rig must not be copied or moved. Declared last,
    // the connection is also dropped first.
    Runtime::ScopedConnection died;

    PartRig() {
        part.hp = 100;
        part.messageAfterDestroy = "headshot";
        died = part.destroyed.Add([this](DestroyablePart&) { ++deaths; });
    }
    // The isHead flag is the only difference between the two bones apart from name and position;
    // it decides whether a kill shows the part's message.
    Runtime::GameObject& Bone(const char* name, glm::vec3 position, bool isHead) {
        Runtime::GameObject& bone = scene.Node(name, position, &figure);
        bone.AddComponent<Runtime::Rigidbody>();
        bone.AddComponent<Runtime::BoxCollider>().SetSize({0.6f, 0.6f, 0.6f});
        bone.AddComponent<RagdollPart>().head = isHead;
        return bone;
    }
    // Call this after a test has finished changing the rig, since the part is set up here from the
    // fields as they stand.
    void Start(bool player = false) {
        vehicle.Initialize(nullptr, player, false, nullptr);
        // The vehicle may already have initialised the part; the cached pointer shows that, so the
        // part is not initialised twice.
        if (!part.cachedVehicleController)
            part.Initialize(&vehicle, player);
        scene.host.RunFrames(1);
    }
    // The tests call this before Start, so the part has its animator when it is initialised.
    Runtime::Animator& Animate() {
        auto& animator = figure.AddComponent<Runtime::Animator>();
        animator.SetController(GunnerAnimations::Find("Rifle"));
        part.animator = &animator;
        return animator;
    }
};

TEST(DamagePartsTest, EnemyPartsFlashAWhiteOutlineThatFadesInHalfASecondPlayerPartsHaveNone) {
    PartRig rig;
    rig.Start();
    // Fetched after Start, because the outline is not something the rig adds itself.
    Runtime::Outline* outline = rig.part.outline.Get();
    ASSERT_NE(outline, nullptr);
    EXPECT_FALSE(outline->IsShown());
    EXPECT_FLOAT_EQ(outline->width(), 3.0f);
    rig.part.ApplyDamage(1, false, true);
    EXPECT_TRUE(outline->IsShown());
    EXPECT_EQ(outline->color(), glm::vec4(1.0f));
    rig.scene.host.RunFor(0.25);
    // Halfway through the half second the flash has visibly faded; the bound is loose, so the
    // exact curve is left open.
    EXPECT_LT(outline->color().a, 0.9f);
    rig.part.ApplyDamage(1, false, true); // a new hit starts the flash again
    EXPECT_FLOAT_EQ(outline->color().a, 1.0f);
    // Counted from the second hit, 0.6 s is past the whole fade, so the outline is hidden again
    // and its alpha is zero.
    rig.scene.host.RunFor(0.6);
    EXPECT_FALSE(outline->IsShown());
    EXPECT_FLOAT_EQ(outline->color().a, 0.0f);

    PartRig player;
    player.Start(true);
    EXPECT_FALSE(player.part.outline);
    EXPECT_EQ(player.figure.GetComponent<Runtime::Outline>(), nullptr);
}

TEST(DamagePartsTest, HitsAnimateEvenAPartThatTakesNoDamage) {
    PartRig rig;
    Runtime::Animator& animator = rig.Animate();
    // Blocks the damage but not the reaction: the hit points stay at 100 and the animation still
    // has to play.
    rig.part.destroyable = false;
    rig.Start();
    rig.part.ApplyDamage(10, false, true);
    EXPECT_EQ(rig.part.hp, 100);
    // The variant is one of 0, 1 and 2, so only its range is checked. It also names the state:
    // variant 2 leads to "Hit2".
    const int variant = animator.GetInteger(DestroyablePart::HitVariant);
    EXPECT_GE(variant, 0);
    EXPECT_LT(variant, 3);
    // The animator changes its state on the next frame, not within the hit.
    rig.scene.host.RunFrames(1);
    EXPECT_EQ(animator.currentState(), "Hit" + std::to_string(variant));
}

TEST(DamagePartsTest, PartDeathsByAnimatorBodyAndExplosion) {
    struct Case {
        const char* name;
        bool animator;
        // A ragdoll needs this flag and an animator; with the flag off, the animator plays a death
        // state instead.
        bool disableAnimator;
        // Passed to Destroy for a death in an explosion. The expected results are the same with
        // and without it.
        bool global;
        // Expected:
        bool ragdoll;
        const char* state; // the animator's state after a frame ("" without one)
    };
    for (const Case& c : {Case{"ragdoll", true, true, false, true, "Idle"},
                          Case{"death animation", true, false, false, false, "Death"},
                          Case{"death animation in an explosion", true, false, true, false, "Death"},
                          Case{"ragdoll in an explosion", true, true, true, true, "Idle"},
                          Case{"no animator, bones stay", false, true, false, false, ""}}) {
        // A new rig for each case, since a destroyed part cannot be used for the next.
        PartRig rig;
        Runtime::Animator* animator = c.animator ? &rig.Animate() : nullptr;
        rig.part.disableAnimator = c.disableAnimator;
        // With several variants the state's name may go on after "Death", so below only its
        // beginning is compared.
        rig.part.deathVariants = 2;
        rig.Start();
        // Until the death the bones are kinematic, so physics does not move them.
        for (auto* bone : {&rig.body, &rig.head})
            EXPECT_TRUE(bone->GetComponent<Runtime::Rigidbody>()->isKinematic()) << c.name;
        (void)rig.part.Destroy({0, 0, -2}, c.global);
        rig.scene.host.RunFrames(1);
        EXPECT_EQ(rig.deaths, 1) << c.name;
        EXPECT_EQ(rig.part.ejected, c.ragdoll) << c.name;
        for (auto* bone : {&rig.body, &rig.head}) {
            // Bones are let go only for a ragdoll, and the layer changes together with the body.
            // Without an animator both stay as they were, though the death is still counted once.
            EXPECT_EQ(!bone->GetComponent<Runtime::Rigidbody>()->isKinematic(), c.ragdoll) << c.name;
            EXPECT_EQ(bone->layer() == Layers::Ragdoll, c.ragdoll) << c.name;
        }
        if (animator != nullptr) {
            // A ragdoll's animator is switched off, which is why its state is still "Idle" after
            // the frame.
            EXPECT_EQ(animator->enabled(), !c.ragdoll) << c.name;
            EXPECT_EQ(animator->currentState().rfind(c.state, 0), 0u) << c.name << ": " << animator->currentState();
        }
        if (c.ragdoll) {
            // The figure leaves the car for the car's own parent, so the ragdoll no longer moves
            // with the car.
            EXPECT_EQ(rig.figure.transform().parent(), rig.car.transform().parent()) << c.name;
        }
    }
}

TEST(DamagePartsTest, BurnAndElectricHitsStartTheirEffectsAndAShockIsExtendedByTheNextOne) {
    PartRig rig;
    auto& burn = rig.scene.Node("Burn", {0, 1, 0}, &rig.figure).AddComponent<Runtime::ParticleSystem>();
    // Stopped and cleared, so that playing later can only come from the burn hit.
    burn.Stop(true, Runtime::ParticleSystemStopBehavior::StopEmittingAndClear);
    rig.part.burnEffectParticles = &burn;
    Runtime::GameObject& skeleton = rig.scene.Node("Skeleton", {0, 1, 0}, &rig.figure);
    Runtime::GameObject& mesh = rig.scene.Node("Mesh", {0, 1, 0}, &rig.figure);
    Runtime::GameObject& shockObject = rig.scene.Node("Shock", {0, 1, 0}, &rig.figure);
    // Inactive while its fields are filled in, so both meshes are set by the time the effect
    // becomes active and hides the skeleton.
    shockObject.SetActive(false);
    auto& shock = shockObject.AddComponent<ElectricShockEffect>();
    shock.mainMesh = &mesh;
    shock.skeletonMesh = &skeleton;
    shockObject.SetActive(true);
    EXPECT_FALSE(skeleton.activeSelf()); // hidden from the start
    rig.part.electricEffect = &shock;
    rig.Start();

    rig.part.OnHit(1, {0, 1, 0}, false, true, std::string("Burn"), true);
    EXPECT_TRUE(burn.isPlaying());
    // The damage type given as a string picks the effect, so a burn must leave the shock alone.
    EXPECT_FALSE(shock.isPlaying);
    rig.part.OnHit(1, {0, 1, 0}, false, true, std::string("Electric"), true);
    EXPECT_TRUE(shock.isPlaying);
    // Counts changes of the mesh's visibility. About ten in sixty frames means one every 0.1 s,
    // and the tolerance of one allows for frames that do not fall exactly on a change.
    int swaps = 0;
    bool wasShown = mesh.activeSelf();
    for (int frame = 0; frame < 60; ++frame) { // a second of flicker
        rig.scene.host.RunFrames(1);
        swaps += mesh.activeSelf() != wasShown ? 1 : 0;
        wasShown = mesh.activeSelf();
        // Exactly one of the two meshes is visible in every frame, never both and never neither.
        EXPECT_NE(mesh.activeSelf(), skeleton.activeSelf());
    }
    EXPECT_NEAR(swaps, 10, 1);
    rig.part.OnHit(1, {0, 1, 0}, false, true, std::string("Electric"), true); // at 1 s: on until 2.5 s
    // A shock lasts 1.5 s, so the first alone would have ended at 1.5 s. At 2.2 s it is still on
    // because of the second hit, and at 2.6 s it is over.
    rig.scene.host.RunFor(1.2);
    EXPECT_TRUE(shock.isPlaying);
    rig.scene.host.RunFor(0.4);
    EXPECT_FALSE(shock.isPlaying);
    // However many changes there were, the end has to bring back the normal mesh.
    EXPECT_TRUE(mesh.activeSelf());
    EXPECT_FALSE(skeleton.activeSelf());
}

TEST(DamagePartsTest, AHeadBoneThatKillsItsPartShowsTheMessageABodyBoneDoesNot) {
    struct Case {
        bool head;
        std::optional<std::string> message;
    };
    for (const Case& c : {Case{true, "headshot"}, Case{false, std::nullopt}}) {
        PartRig rig;
        rig.Start();
        Runtime::GameObject& bone = c.head ? rig.head : rig.body;
        // The bone passes the hit on to its part: 500 is more than the part's 100 hit points, so
        // one hit kills, whichever bone it strikes.
        bone.GetComponent<RagdollPart>()->OnHit(500, {0, 2, 0}, false, true, std::nullopt, true);
        EXPECT_TRUE(rig.part.IsDestroyed());
        EXPECT_EQ(rig.part.GetMessage(), c.message) << c.head;
    }
    // A bone without a part is an error naming it, and nothing else.
    WeaponScene scene;
    // Started before the hit, so that it catches the error the bone logs.
    Testing::LogCapture log;
    auto& lone = scene.Node("Lone", {0, 0, 0}).AddComponent<RagdollPart>();
    lone.OnHit(5, {}, false, true, std::nullopt, true);
    EXPECT_TRUE(log.Contains("'Lone'"));
}

TEST(DamagePartsTest, ScoutShotsCountThreeTimesOnBonesAndOnceOnTheBody) {
    struct Case {
        const char* weapon;
        bool atBone;
        int partHp; // after one shot of 10
    };
    // On a bone the Scout's 10 counts as 30 and leaves 70 of 100, while the other weapon leaves
    // 90. On the hull the part keeps its 100 and the vehicle loses a plain 10, from 1000 to 990.
    for (const Case& c : {Case{"Scout", true, 70}, Case{"ak", true, 90}, Case{"Scout", false, 100}}) {
        PartRig rig;
        // Only the body case gets a hull. It reaches from z 2.5 to 3.5 and the shooter is at z 20,
        // so the shot meets it before the figure at z 0.
        if (!c.atBone) {
            rig.car.AddComponent<Runtime::Rigidbody>().SetKinematic(true);
            auto& box = rig.scene.Node("Hull", {0, 0.5f, 3}, &rig.car);
            box.AddComponent<Runtime::BoxCollider>().SetSize({2, 1, 1});
        }
        rig.vehicle.hp = 1000;
        rig.vehicle.currentHp = 1000;
        rig.Start();
        Runtime::GameObject& gunnerObject = rig.scene.Node("Shooter", {0, 1, 20});
        Runtime::GameObject& barrel = rig.scene.Node("Barrel", {0, 1, 20}, &gunnerObject);
        auto& gunner = gunnerObject.AddComponent<Gunner>();
        gunner.gunBarrel = &barrel.transform();
        gunner.weaponData.weaponId = c.weapon;
        gunner.weaponData.damage = 10;
        gunner.weaponData.damageModifier = 1.0f;
        gunner.Initialize();
        // Puts the last shot well into the past, so the pause between shots cannot hold this one
        // back.
        gunner.lastFireTime = -10.0f;
        // The mask has all 32 bits set, so no layer is left out of the shot.
        gunner.TryShot(0xFFFFFFFFu, nullptr, c.atBone ? glm::vec3(0, 1, 0) : glm::vec3(0, 0.5f, 3),
                       glm::vec3(0.0f));
        EXPECT_EQ(rig.part.hp, c.partHp) << c.weapon << c.atBone;
        if (!c.atBone) {
            EXPECT_EQ(rig.vehicle.currentHp, 990) << "the roll itself on the body";
        }
    }
}

TEST(ShopBuildingTest, TheGateSlidesOpenAndShutAndAnOpeningIsCutShortByAClosing) {
    WeaponScene scene;
    Runtime::GameObject& building = scene.Node("Shop", {0, 0, 0});
    Runtime::GameObject& gate = scene.Node("Gate", {0, 0, 0}, &building);
    auto& shop = building.AddComponent<ShopBuilding>();
    shop.gate = &gate.transform();
    shop.gateOpenPosition = {0, 4, 0};
    shop.gateClosePosition = {0, 0, 0};
    shop.OpenGate(0.5f);
    scene.host.RunFor(0.25);
    // Out-cubic at half time gives 1 - 0.5³ = 0.875, so the gate is near 3.5 of 4. Linear motion
    // would give 2.0, which the first check excludes.
    const float halfway = gate.transform().localPosition().y;
    EXPECT_GT(halfway, 2.0f); // out-cubic: most of the way by half time
    EXPECT_LT(halfway, 4.0f);
    // The opening still has 0.25 s to run. If it were not stopped, two movements would work on the
    // same gate and could leave it away from 0.
    shop.CloseGate(0.5f);
    scene.host.RunFor(0.6);
    EXPECT_NEAR(gate.transform().localPosition().y, 0.0f, 1e-4f);
    // Opens once more from fully shut, to show that an interrupted opening does not spoil the next
    // one.
    shop.OpenGate(0.5f);
    scene.host.RunFor(0.6);
    EXPECT_NEAR(gate.transform().localPosition().y, 4.0f, 1e-4f);
}

} // namespace
} // namespace Game
