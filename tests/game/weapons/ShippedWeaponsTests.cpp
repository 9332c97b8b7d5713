// The weapons that ship: their templates build without a complaint, and a shipped gunner fires
// with the shipped trails and holes, a shipped grenadier throws a shipped grenade on its animation;
// the player's shipped cars keep their tyres under a ram.
#include "core/engine/SceneObjectTemplates.h"
#include "core/reflection/CoreTypes.h"
#include "data/DataTypes.h"
#include "game/GameComponentTypes.h"
#include "game/GameTypes.h"
#include "game/actors/DestroyablePart.h"
#include "game/enemies/CarController.h"
#include "game/templates/TemplateLoader.h"
#include "game/shop/ShopBuilding.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/Grenadier.h"
#include "game/weapons/Gunner.h"
#include "game/weapons/Missile.h"
#include "runtime/anim/Animator.h"
#include "runtime/platform/Resources.h"
#include "runtime/render/ParticleSystem.h"
#include "tests/game/weapons/WeaponScene.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using Velmora::Engine::SceneObjectTemplates;

// Each test gets the real resource folder, a full type registry and a loader over it. `types` is
// declared before `loader`, which is built on it, so the registry also outlives the loader on the
// way down.
class ShippedWeaponsTest : public ::testing::Test {
protected:
    ShippedWeaponsTest() : previous(Runtime::CurrentResources()) {
        // The switch comes before the loader registers its folder, and the component types go in
        // before that too, so that templates are read from the shipped resources with every type
        // known. The scene, being a member, was already built under the previous resources.
        Runtime::SetCurrentResources(resources);
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        RegisterGameTypes(types);
        RegisterGameComponentTypes(types);
        RegisterTemplateComponents(loader);
        loader.RegisterFolder();
    }
    ~ShippedWeaponsTest() override {
        // Templates and shared materials are held statically and would outlive the fixture. They
        // are cleared here, while the scene and loader still exist, so the next test cannot pick
        // up objects built from this one's resources.
        SceneObjectTemplates::Clear();
        TemplateLoader::ClearSharedMaterials();
        Runtime::SetCurrentResources(previous);
    }
    // Places a copy in the scene and leaves the loaded template untouched. The path must name a
    // template that loads, because the pointer is dereferenced right after the check; a fatal
    // assertion is not possible in a function that returns a value.
    Runtime::GameObject& Make(const char* path, glm::vec3 position) {
        Runtime::GameObject* original = SceneObjectTemplates::Load(path);
        EXPECT_NE(original, nullptr) << path;
        Runtime::GameObject& made = Runtime::Instantiate(*original);
        made.transform().SetPosition(position);
        return made;
    }

    Runtime::Resources resources{ROVANTO_RESOURCES_DIR};
    Runtime::Resources previous;
    WeaponTesting::WeaponScene scene; // its pool is replaced by the shipped one below
    Testing::LogCapture log;
    Velmora::TypeRegistry types;
    TemplateLoader loader{types};
};

TEST_F(ShippedWeaponsTest, TheWeaponTemplatesBuildAndCarryTheirParts) {
    for (const char* path : {"Prefabs/Projectiles/Grenade", "Prefabs/Projectiles/Missile", "Prefabs/Effects/Trail",
                             "Prefabs/Effects/Hole", "Prefabs/Gunners/EnemyGunner_AK",
                             "Prefabs/Gunners/EnemyGunner_Grenade", "Prefabs/Gunners/EnemyGunner_Rocket"})
        EXPECT_NE(SceneObjectTemplates::Load(path), nullptr) << path;
    // Comparing with an empty list, rather than asking for its size, makes a failure print the
    // loader's messages.
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});

    Runtime::GameObject& grenade = Make("Prefabs/Projectiles/Grenade", {0, 5, 0});
    const auto* component = grenade.GetComponent<Grenade>();
    ASSERT_NE(component, nullptr);
    // These references are filled in from the template, so an empty one means a part that was not
    // found or not linked.
    EXPECT_TRUE(component->grenade);
    EXPECT_TRUE(component->explosionParticles);
    EXPECT_TRUE(component->explosionOnWaterParticles);
    EXPECT_TRUE(component->transformForUiTarget);
    EXPECT_NE(grenade.transform().Find("Model/Clickable"), nullptr);

    Runtime::GameObject& ak = Make("Prefabs/Gunners/EnemyGunner_AK", {20, 0, 0});
    auto* gunner = ak.GetComponent<Gunner>();
    ASSERT_NE(gunner, nullptr);
    // Initialize comes before the checks, so they see the gunner in the state in which it would be
    // used.
    gunner->Initialize();
    EXPECT_TRUE(gunner->gunBarrel);
    EXPECT_TRUE(gunner->weaponObject);
    EXPECT_TRUE(gunner->shootParticles);
    EXPECT_TRUE(gunner->animationController);
    EXPECT_NE(gunner->GetDestroyablePart(), nullptr);
    EXPECT_TRUE(gunner->gunnerAnimator);

    Runtime::GameObject& shop = Make("Prefabs/Shop", {0, 0, 0});
    auto* building = shop.GetComponent<ShopBuilding>();
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(building->gate);
    building->OpenGate(0.5f);
    // Runs slightly longer than the 0.5 s opening, so the gate is measured at rest at its full
    // height.
    scene.host.RunFor(0.6);
    EXPECT_NEAR(building->gate->localPosition().y, 3.6f, 1e-4f);
    // Checked again because the shop was not among the templates loaded above, so its complaints
    // could only have come since.
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
}

TEST_F(ShippedWeaponsTest, AShippedGunnerDrawsShippedTrailsAndAShippedGrenadierThrowsOnItsAnimation) {
    // TrailPool is reached through a single Instance, so the scene's own pool has to go before
    // shots can draw on the shipped one. The frame that follows lets the removal take effect and
    // the new pool take its place.
    Runtime::Destroy(&scene.pool->gameObject());
    auto& pool = scene.host.world().CreateGameObject("ShippedPool").AddComponent<TrailPool>();
    scene.host.RunFrames(1);
    EXPECT_EQ(TrailPool::Instance(), &pool);
    EXPECT_EQ(pool.TrailCount(), 10);

    Runtime::GameObject& ak = Make("Prefabs/Gunners/EnemyGunner_AK", {20, 0, 0});
    auto* gunner = ak.GetComponent<Gunner>();
    gunner->Initialize();
    gunner->EnableGunner();
    // Puts the last shot far enough back that the rate of fire cannot refuse this one, although
    // the scene has only just started.
    gunner->lastFireTime = -10.0f;
    gunner->TryShot(0xFFFFFFFFu, nullptr, {0, 1, 0}, glm::vec3(0.0f));
    // Total minus free gives the trails in use: one for the one shot.
    EXPECT_EQ(pool.TrailCount() - pool.FreeTrails(), 1);
    // The animator moves to its new state on an update, not inside TryShot, so a frame has to pass
    // first.
    scene.host.RunFrames(1);
    EXPECT_EQ(gunner->gunnerAnimator->currentState(), "Fire");

    Runtime::GameObject& thrower = Make("Prefabs/Gunners/EnemyGunner_Grenade", {20, 0, 4});
    auto* grenadier = thrower.GetComponent<Grenadier>();
    ASSERT_NE(grenadier, nullptr);
    grenadier->Initialize();
    grenadier->EnableGunner();
    grenadier->lastFireTime = -10.0f;
    // Declared before the connection whose handler writes to it, so it outlives that handler.
    Projectile* thrown = nullptr;
    Runtime::ScopedConnection shot =
        grenadier->Shot.Add([&](const WeaponData&, Projectile* projectile) { thrown = projectile; });
    Runtime::GameObject& target = scene.Node("Target", {0, 1, 0});
    EXPECT_FALSE(grenadier->projectileObject->activeSelf()); // hidden until the throw comes back
    // Order matters here: the grenade is put in the hand first, then TryShot starts the throw. The
    // grenade itself appears only when the animation reaches the release, so Shot is raised later
    // and not from within TryShot.
    grenadier->EnableProjectile();
    grenadier->TryShot(0xFFFFFFFFu, &target.transform(), {0, 1, 0}, glm::vec3(0.0f));
    EXPECT_EQ(thrown, nullptr); // the throw waits for the animation
    scene.host.RunFor(0.5);
    ASSERT_NE(thrown, nullptr);
    auto* grenade = dynamic_cast<Grenade*>(thrown);
    ASSERT_NE(grenade, nullptr);
    // The grenade carries its thrower's own destroyable part as the deflect target, not the target
    // it was thrown at.
    EXPECT_EQ(grenade->deflectTarget.Get(), grenadier->GetDestroyablePart());
    // The grenade in the hand is hidden once the real one is in flight, and the later part of the
    // same animation shows it again.
    EXPECT_FALSE(grenadier->projectileObject->activeSelf());
    scene.host.RunFor(0.5);
    EXPECT_TRUE(grenadier->projectileObject->activeSelf()); // "EnableProjectile"
}

// A ram is area damage that reaches every live part (a quarter of the car's hit points, however
// far upgrades took them): the player's tyres must not go with it, or one ram leaves the car on
// no wheels.
TEST_F(ShippedWeaponsTest, ARamLeavesThePlayersCarsOnTheirTyres) {
    for (const char* name : {"Bandit", "Buggy", "Hotrod", "Jeep", "Muscle", "Pickup", "Racer", "Rover", "Truck", "Van"}) {
        const std::string path = std::string("Prefabs/Vehicles/") + name;
        Runtime::GameObject& car = Make(path.c_str(), {0, 0, 0});
        // Searched for in the children too, so the controller need not sit on the template's root.
        auto* vehicle = car.GetComponentInChildren<CarController>();
        ASSERT_NE(vehicle, nullptr) << name;
        // Set before Initialize so that the car starts with 1000 hit points and the 250 below is
        // exactly a quarter.
        vehicle->hp = 1000;
        vehicle->Initialize(nullptr, true, false, nullptr);
        const std::size_t parts = vehicle->GetCurrentDestroyableParts().size();
        // At least four parts, one for each tyre; with none, the comparison after the ram would
        // hold without proving anything.
        EXPECT_GE(parts, 4u) << name;
        vehicle->OnHit(250.0f, vehicle->transform().position(), true, true, std::nullopt, true);
        // 1000 - 250 = 750 shows that the ram did land, so an unchanged number of parts means they
        // withstood it and not that the hit was ignored.
        EXPECT_EQ(vehicle->currentHp, 750) << name;
        EXPECT_EQ(vehicle->GetCurrentDestroyableParts().size(), parts) << name;
    }
}

} // namespace
} // namespace Game
