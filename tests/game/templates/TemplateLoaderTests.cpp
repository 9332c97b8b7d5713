/*
 * Checks how JSON templates become object trees, for the shipped files and for small texts with
 * deliberate mistakes. A test registers text or the whole folder with the loader, fetches the
 * built source through `SceneObjectTemplates::Load`, and inspects either that source or a copy
 * made in the host's world. Complaints come in two stages, some at registration and some when the
 * tree is built, so `loader.errors()` is compared after the loads. Templates and shared materials
 * are kept outside the loader and outlive it, which is why the fixture clears them between tests.
 */
#include "game/templates/TemplateLoader.h"

#include "core/engine/SceneObjectTemplates.h"
#include "game/GameComponentTypes.h"
#include "core/reflection/CoreTypes.h"
#include "data/DataTypes.h"
#include "game/GameTypes.h"
#include "game/actors/EnemyController.h"
#include "game/drone/PlayerDrone.h"
#include "game/enemies/AircraftController.h"
#include "game/enemies/CarController.h"
#include "game/enemies/EnemyBaseController.h"
#include "game/enemies/MiningTruckEnemyController.h"
#include "game/enemies/ShipController.h"
#include "runtime/camera/PathCart.h"
#include "runtime/physics/WheelCollider.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "game/GameLayers.h"
#include "game/actors/DestroyablePart.h"
#include "game/vehicles/Shadow.h"
#include "runtime/camera/CameraImpulseSource.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/platform/Resources.h"
#include "runtime/render/ParticleSystem.h"
#include "localization/label/Label.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using Velmora::Engine::SceneObjectTemplates;

// Gives each test its own world, log capture, type registry and loader, while the current
// resources are switched for the whole process. Materials are looked up by name in a static store,
// so without the cleanup a "Glass" or "Paint" left by one test could satisfy a lookup in the next.
class TemplateLoaderTest : public ::testing::Test {
protected:
    // `previous` is taken in the initializer list, before the body replaces the current resources;
    // taken any later, it would hold the shipped folder itself and the destructor would restore
    // nothing.
    TemplateLoaderTest() : previous(Runtime::CurrentResources()) {
        Runtime::SetCurrentResources(Runtime::Resources(ROVANTO_RESOURCES_DIR));
        Velmora::RegisterCoreTypes(types); // the vectors and enumerations of component fields
        Velmora::Data::RegisterDataTypes(types);
        RegisterGameTypes(types);
        RegisterGameComponentTypes(types);
        RegisterTemplateComponents(loader);
    }
    // This body runs before the members are destroyed, so the host and its world still exist while
    // the templates and materials are cleared.
    ~TemplateLoaderTest() override {
        SceneObjectTemplates::Clear();
        TemplateLoader::ClearSharedMaterials();
        Runtime::SetCurrentResources(previous);
    }

    Runtime::Resources previous;
    Runtime::TestHost host;
    // The tests of shipped vehicles search this for "has no node" as well as reading
    // `loader.errors()`, so an unresolved node reference fails them even if it is only logged.
    Testing::LogCapture log;
    Velmora::TypeRegistry types;
    // Must stay declared after `types`: members are constructed in declaration order and this one
    // takes the registry as its argument. The registry is still empty at that point, and the
    // constructor body fills it before a test registers a template.
    TemplateLoader loader{types};
};

// Every shipped template builds without a complaint, and the vehicles carry what spawning needs.
TEST_F(TemplateLoaderTest, EveryShippedTemplateBuildsAndVehiclesShareTheGlass) {
    // The returned count is held to a lower bound, so adding templates does not break the test
    // while losing many of them does.
    EXPECT_GE(loader.RegisterFolder(), 16);
    for (const char* vehicle : {"Prefabs/Vehicles/Jeep", "Prefabs/Vehicles/Truck", "Prefabs/Vehicles/Racer"}) {
        SCOPED_TRACE(vehicle);
        Runtime::GameObject* built = SceneObjectTemplates::Load(vehicle);
        ASSERT_NE(built, nullptr);
        auto* player = built->GetComponent<PlayerController>();
        ASSERT_NE(player, nullptr);
        EXPECT_FLOAT_EQ(player->targetVelocity, 50.0f);
        ASSERT_NE(player->FirstVehicle(), nullptr);
        EXPECT_EQ(player->FirstVehicle()->hp, 100);
        // Looks for one renderer in the tree that holds the very object stored as "Glass".
        // Pointers are compared, not colours, so a separate material with the same look would not
        // pass.
        bool glass = false;
        for (auto* renderer : built->GetComponentsInChildren<Runtime::MeshRenderer>(true))
            glass = glass || renderer->sharedMaterial == TemplateLoader::SharedMaterial("Glass");
        EXPECT_TRUE(glass);
    }
    for (const char* world : {"Desert", "Forest", "Snow", "City", "Volcano", "Coast"})
        EXPECT_NE(SceneObjectTemplates::Load(std::string("Prefabs/Road/Chunk_") + world), nullptr) << world;
    // Has to come after the loads, because mistakes in a template's nodes are recorded when its
    // tree is built and not when its text is registered.
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
    // Two null pointers would also have compared equal in the search above, so this shows that the
    // material really exists. It also guards the dereference that follows.
    ASSERT_NE(TemplateLoader::SharedMaterial("Glass"), nullptr);
    EXPECT_TRUE(TemplateLoader::SharedMaterial("Glass")->transparent);
}

// A copy of every shipped car finds the nodes, effects and materials its vehicle names.
TEST_F(TemplateLoaderTest, ShippedCarsCarryABodyGunnerLayoutsADriverAndEffects) {
    loader.RegisterFolder();
    for (const char* name : {"Bandit", "Buggy", "Hotrod", "Jeep", "Muscle", "Pickup", "Racer", "Rover", "Truck", "Van"}) {
        SCOPED_TRACE(name);
        const Runtime::GameObject* source = SceneObjectTemplates::Load(std::string("Prefabs/Vehicles/") + name);
        ASSERT_NE(source, nullptr);
        // The checks run on a copy in the world, so the references tested below must still be set
        // after `Instantiate`.
        Runtime::GameObject& car = host.world().Instantiate(*source);
        car.SetActive(true);
        auto* vehicle = car.GetComponentInChildren<VehicleController>();
        ASSERT_NE(vehicle, nullptr);
        auto* body = vehicle->gameObject().GetComponent<Runtime::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic());
        EXPECT_NE(vehicle->gameObject().GetComponent<Runtime::BoxCollider>(), nullptr);
        // Layout k is for k + 1 gunners: index 0 holds one position and index 1 holds two. The
        // sizes are asserted, not just expected, because the next lines index into the list.
        ASSERT_EQ(vehicle->gunnerPositions.size(), 2u);
        ASSERT_EQ(vehicle->gunnerPositions[0].positions.size(), 1u);
        ASSERT_EQ(vehicle->gunnerPositions[1].positions.size(), 2u);
        for (const auto& layout : vehicle->gunnerPositions)
            for (const auto& position : layout.positions)
                EXPECT_TRUE(position);
        EXPECT_TRUE(vehicle->driverPosition);
        EXPECT_TRUE(vehicle->explosionParticles);
        EXPECT_TRUE(vehicle->hitParticles);
        ASSERT_EQ(vehicle->hpStatusParticles.size(), 3u);
        for (const auto& effect : vehicle->hpStatusParticles) {
            ASSERT_TRUE(effect);
            // The car is already active here, so this also shows that activating it does not set
            // off the damage effects.
            EXPECT_FALSE(effect->isPlaying());
        }
        EXPECT_TRUE(vehicle->impulseSource);
        EXPECT_NE(vehicle->colorMaterial, nullptr);
        // The detail material must be the shared "Rim" object itself, while the colour material
        // above only has to be set.
        EXPECT_EQ(vehicle->detailMaterial, TemplateLoader::SharedMaterial("Rim"));
        // Rules out the vehicle's own transform as the point to shoot at.
        EXPECT_NE(vehicle->GetShootingTarget(), &vehicle->transform());
        const Runtime::Transform* driver = vehicle->transform().Find("Driver");
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(driver->gameObject().GetComponent<DestroyablePart>(), nullptr);
        EXPECT_FALSE(driver->gameObject().GetComponent<DestroyablePart>()->destroyable) << "the player's driver never dies";
        EXPECT_NE(vehicle->gameObject().GetComponent<Shadow>(), nullptr);
    }
    // Placed after the loop so that a message from any of the ten copies counts, whether it was
    // logged while loading, copying or activating.
    EXPECT_FALSE(log.Contains("has no node"));
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
}

// Enemy vehicles are bodies on the enemy layer; their drivers and the base's explosives are parts.
TEST_F(TemplateLoaderTest, ShippedEnemiesCarryABodyPartsAndEffects) {
    loader.RegisterFolder();
    for (const char* name : {"Sedan", "Pickup", "BossTruck", "Quad", "Drone", "Base"}) {
        SCOPED_TRACE(name);
        const Runtime::GameObject* source = SceneObjectTemplates::Load(std::string("Prefabs/Enemies/") + name);
        ASSERT_NE(source, nullptr);
        Runtime::GameObject& enemy = host.world().Instantiate(*source);
        enemy.SetActive(true);
        auto* vehicle = enemy.GetComponentInChildren<VehicleController>();
        ASSERT_NE(vehicle, nullptr);
        // The layer is read from the node that holds the vehicle controller, which need not be the
        // root that `Instantiate` returned.
        EXPECT_EQ(vehicle->gameObject().layer(), Layers::EnemyVehicle);
        ASSERT_NE(vehicle->gameObject().GetComponent<Runtime::Rigidbody>(), nullptr);
        EXPECT_TRUE(vehicle->gameObject().GetComponent<Runtime::Rigidbody>()->isKinematic());
        EXPECT_TRUE(vehicle->explosionParticles);
        EXPECT_EQ(vehicle->hpStatusParticles.size(), 3u);
        // Checks that the listed mounts are set, not how many there are; an enemy with no layouts
        // passes this loop. The number of layouts differs by kind and is pinned in the controllers
        // test further down.
        for (const auto& layout : vehicle->gunnerPositions)
            for (const auto& position : layout.positions)
                EXPECT_TRUE(position);
        EXPECT_NE(vehicle->GetShootingTarget(), &vehicle->transform());
        // Parts belong on a layer of their own, apart from the vehicle's, so the two can be told
        // apart by layer alone.
        for (const DestroyablePart* part : enemy.GetComponentsInChildren<DestroyablePart>(true))
            EXPECT_EQ(part->gameObject().layer(), Layers::EnemyVehicleParts);
    }
    const auto* base = SceneObjectTemplates::Load("Prefabs/Enemies/Base");
    // The path goes down two levels from the root: the child "Vehicle", then its child
    // "Explosives". This reads the source, not the copy made in the loop.
    const auto* explosives = base->transform().Find("Vehicle/Explosives");
    ASSERT_NE(explosives, nullptr);
    ASSERT_NE(explosives->gameObject().GetComponent<DestroyablePart>(), nullptr);
    EXPECT_GE(explosives->gameObject().GetComponent<DestroyablePart>()->damageModifier, 100.0f);
    EXPECT_FALSE(log.Contains("has no node"));
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
}

// A wreck that falls comes to rest on the road and the ground beside it.
TEST_F(TemplateLoaderTest, ShippedRoadChunksCarryTheirGround) {
    loader.RegisterFolder();
    Runtime::Physics physics;
    // Physics is advanced from the host's application, so the balls move only while `RunFrames` is
    // running below.
    auto stepping = Runtime::StepPhysicsInFixedSteps(host.app(), physics);
    const Runtime::GameObject* source = SceneObjectTemplates::Load("Prefabs/Road/Chunk_City");
    ASSERT_NE(source, nullptr);
    host.world().Instantiate(*source).SetActive(true);
    std::vector<Runtime::Rigidbody*> balls;
    // The balls start at height 2, beside the middle line at x = 3. One is at the centre and the
    // others are 20 units away in each direction along z, so ground under the centre alone is not
    // enough.
    for (const float z : {0.0f, 20.0f, -20.0f}) {
        Runtime::GameObject& ball = host.world().CreateGameObject("Ball");
        ball.transform().SetPosition({3, 2, z});
        ball.AddComponent<Runtime::SphereCollider>();
        balls.push_back(&ball.AddComponent<Runtime::Rigidbody>());
    }
    host.RunFrames(120);
    // At rest a ball's centre lies at y = 0.5, which is 1.5 below its start, and anything from
    // 0.45 to 0.55 passes. With no ground beneath it a ball would have kept falling past that. The
    // z printed on failure tells which ball it was.
    for (const Runtime::Rigidbody* ball : balls)
        EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f) << ball->transform().position().z;
}

// A node's `rigidbody` and `collider` keys create components without an entry under `components`.
// Three mistakes sit among the good values: a drag given as text, a negative height and an unknown
// shape. Each may cost only its own value or collider, and the rest of the crate must still be
// built.
TEST_F(TemplateLoaderTest, BodiesAndCollidersComeFromTheirNodeKeys) {
    // Registration succeeds in spite of the mistakes, since the text is valid JSON.
    ASSERT_TRUE(loader.RegisterText("Prefabs/Bodies", R"({"root": {"name": "Crate",
        "rigidbody": {"kinematic": true, "gravity": false, "mass": 40, "drag": "lots"},
        "collider": {"shape": "Box", "size": [2, 1, 3], "center": [0, 0.5, 0]},
        "children": [{"name": "Zone", "collider": {"shape": "Sphere", "radius": 4, "trigger": true}},
                     {"name": "Pole", "collider": {"shape": "Capsule", "radius": 0.2, "height": -1}},
                     {"name": "Odd", "collider": {"shape": "Cone"}}]}})"));
    const Runtime::GameObject* crate = SceneObjectTemplates::Load("Prefabs/Bodies");
    ASSERT_NE(crate, nullptr);
    const auto* body = crate->GetComponent<Runtime::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    EXPECT_FLOAT_EQ(body->mass(), 40.0f);
    // The text "lots" falls back to a drag of 0, while the mass of 40 in the same object is kept.
    EXPECT_FLOAT_EQ(body->drag(), 0.0f);
    const auto* box = crate->GetComponent<Runtime::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), glm::vec3(2, 1, 3));
    EXPECT_EQ(box->center(), glm::vec3(0, 0.5f, 0));
    const auto* zone = crate->transform().Find("Zone")->gameObject().GetComponent<Runtime::SphereCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTrigger());
    EXPECT_FLOAT_EQ(zone->radius(), 4.0f);
    const auto* pole = crate->transform().Find("Pole")->gameObject().GetComponent<Runtime::CapsuleCollider>();
    ASSERT_NE(pole, nullptr);
    // The height of -1 is refused and reads the default of 2; the capsule itself stays.
    EXPECT_FLOAT_EQ(pole->height(), 2.0f);
    // Asks for the base collider type, so quietly substituting some other shape for the cone would
    // fail here too.
    EXPECT_EQ(crate->transform().Find("Odd")->gameObject().GetComponent<Runtime::Collider>(), nullptr);
    // Children are numbered from 0 in file order, so Zone is 0, Pole is 1 and Odd is 2. Zone has
    // no mistake and so does not appear.
    EXPECT_EQ(loader.errors(), (std::vector<std::string>{
                                   "Prefabs/Bodies.json: /root/rigidbody/drag: not a number of 0 or more; reads the default",
                                   "Prefabs/Bodies.json: /root/children/1/collider/height: not a number of 0 or more; reads the default",
                                   "Prefabs/Bodies.json: /root/children/2/collider/shape: unknown collider shape 'Cone'; dropped"}));
}

// Bad values read their defaults, bad references are dropped, each named by file and JSON path.
TEST_F(TemplateLoaderTest, BrokenTemplatesNameTheFileAndPathAndKeepTheRest) {
    ASSERT_TRUE(loader.RegisterText("Prefabs/Broken", R"({
      "materials": {"Paint": {"color": [1, "red", 0, 1], "lit": "maybe"}},
      "root": {"name": "Car", "position": [1, 2], "layer": 40,
        "components": [{"type": "Game.EnemyController", "fields": {"currencyReward": "lots"}},
                       {"type": "Game.Nothing"}],
        "children": [{"name": "Body", "primitive": "Cub"},
                     {"name": "Roof", "primitive": "Cube", "material": "Nope"},
                     {"name": "Door", "primitive": "Cube", "material": "Paint", "active": false}]}})"));
    // The text stops after the colon and cannot be parsed, so registration reports failure and
    // nothing is stored: loading this path below gives null.
    EXPECT_FALSE(loader.RegisterText("Prefabs/NotJson", "{\"root\": "));
    Runtime::GameObject* built = SceneObjectTemplates::Load("Prefabs/Broken");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(SceneObjectTemplates::Load("Prefabs/NotJson"), nullptr);

    EXPECT_EQ(built->name(), "Car");
    // `[1, 2]` is one number short, and the whole position falls back to zero instead of becoming
    // (1, 2, 0).
    EXPECT_EQ(built->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(built->layer(), 0);
    ASSERT_NE(built->GetComponent<EnemyController>(), nullptr);
    // "lots" cannot be read as an integer, so the field keeps its default of 10. The component
    // survives, and so it does next to the unknown type that is dropped.
    EXPECT_EQ(built->GetComponent<EnemyController>()->currencyReward, 10);
    // A child with a bad primitive or material is still a node, so all three remain and the
    // indexes below match the file.
    ASSERT_EQ(built->transform().childCount(), 3u);
    // Without a known primitive, Body is left as a node that draws nothing.
    EXPECT_EQ(built->transform().GetChild(0).gameObject().GetComponent<Runtime::MeshRenderer>(), nullptr);
    // For Roof only the material reference is dropped; the cube is still drawn.
    EXPECT_NE(built->transform().GetChild(1).gameObject().GetComponent<Runtime::MeshRenderer>(), nullptr);
    const auto& door = built->transform().GetChild(2).gameObject();
    EXPECT_FALSE(door.activeSelf());
    const auto paint = TemplateLoader::SharedMaterial("Paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(door.GetComponent<Runtime::MeshRenderer>()->sharedMaterial, paint);
    // Colours are repaired entry by entry, unlike the position above: in `[1, "red", 0, 1]` only
    // the second entry is replaced, by 1, giving (1, 1, 0, 1).
    EXPECT_EQ(paint->color, glm::vec4(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(paint->lit);

    // The order is part of the check. Materials are read at registration, so Paint's two errors
    // come before the one for NotJson, which was registered second. The node errors follow because
    // the tree is built on loading. Within a node, the layer and position come first, then the
    // components, then the children.
    const std::vector<std::string> expected = {
        "Prefabs/Broken.json: /materials/Paint/color/1: not a number; reads the default",
        "Prefabs/Broken.json: /materials/Paint/lit: not true or false; reads the default",
        "Prefabs/NotJson.json: /: ",
        "Prefabs/Broken.json: /root/layer: not a layer from 0 to 31; reads 0",
        "Prefabs/Broken.json: /root/position: not three numbers; reads the default",
        "Prefabs/Broken.json: /root/components/0/fields/currencyReward: 'lots' is not a System.Int64; reads the "
        "default",
        "Prefabs/Broken.json: /root/components/1/type: unknown component type 'Game.Nothing'; dropped",
        "Prefabs/Broken.json: /root/children/0/primitive: unknown primitive 'Cub'; dropped",
        "Prefabs/Broken.json: /root/children/1/material: unknown material 'Nope'; dropped",
    };
    // Stops the test on a different count, so that the loop never indexes past the end of the
    // recorded errors.
    ASSERT_EQ(loader.errors().size(), expected.size());
    // Only the beginnings are compared, because the entry for NotJson.json breaks off where the
    // description of the parse error would follow.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(loader.errors()[i].starts_with(expected[i])) << loader.errors()[i];
    // An error is logged as well as recorded, so it is visible without asking the loader.
    EXPECT_TRUE(log.Contains("Prefabs/Broken.json: /root/children/0/primitive"));
}

// Every enemy kind ships: cars that may ram, a quad, the truck, a flying drone, a base and a boat,
// each with its controller, mounts for its gunners and what its body needs; and the player's drone.
TEST_F(TemplateLoaderTest, ShippedEnemiesCarryTheirControllersAndThePlayersCarsTheirWheels) {
    loader.RegisterFolder();
    // Makes an active copy of a template in the host's world, and prints the path if the template
    // is not there.
    const auto copy = [&](const std::string& path) -> Runtime::GameObject& {
        const Runtime::GameObject* source = SceneObjectTemplates::Load(path);
        EXPECT_NE(source, nullptr) << path;
        Runtime::GameObject& made = host.world().Instantiate(*source);
        made.SetActive(true);
        return made;
    };
    // What is expected of one kind: whether its actor is the mining truck controller, whether its
    // car may charge, and how many gunner layouts it has.
    struct Kind {
        const char* name;
        bool truck;
        bool charges;
        std::size_t layouts;
    };
    // These four share a car controller with four wheels. The drone, the base and the boat have
    // controllers of other types and are checked one by one after the loop.
    for (const Kind& kind : {Kind{"Sedan", false, true, 2}, Kind{"Pickup", false, true, 3}, Kind{"Quad", false, false, 1},
                             Kind{"BossTruck", true, false, 3}}) {
        SCOPED_TRACE(kind.name);
        Runtime::GameObject& enemy = copy(std::string("Prefabs/Enemies/") + kind.name);
        auto* actor = enemy.GetComponent<EnemyController>();
        ASSERT_NE(actor, nullptr);
        // The cast gives null for any other type, so one comparison works both ways: BossTruck
        // must be a mining truck and the other three must not be.
        EXPECT_EQ(dynamic_cast<MiningTruckEnemyController*>(actor) != nullptr, kind.truck);
        EXPECT_GT(actor->baseHp, 0);
        EXPECT_FALSE(actor->randomColors.empty());
        EXPECT_NE(actor->hitLayerMask, 0u);
        auto* car = enemy.GetComponentInChildren<CarController>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->canCharge, kind.charges);
        ASSERT_EQ(car->wheels.size(), 4u);
        // Both lists are asserted to hold four entries because the loop below reads them with the
        // same index.
        ASSERT_EQ(car->wheelsDestroyables.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_TRUE(car->wheels[i]);
            ASSERT_TRUE(car->wheelsDestroyables[i]);
            EXPECT_GT(car->wheels[i]->radius, 0.0f);
        }
        ASSERT_EQ(car->gunnerPositions.size(), kind.layouts);
        // Layout k must hold k + 1 mounts. Pickup, with three layouts, therefore has lists of 1, 2
        // and 3 mounts, six in all.
        for (std::size_t k = 0; k < kind.layouts; ++k) {
            ASSERT_EQ(car->gunnerPositions[k].positions.size(), k + 1);
            for (const auto& mount : car->gunnerPositions[k].positions)
                EXPECT_TRUE(mount);
        }
        EXPECT_NE(car->colorMaterial, nullptr);
        // The checks so far describe what the template alone provides. Those on the driver and the
        // layer describe the enemy after setup, so this call has to come between them.
        actor->Initialize(nullptr, false);
        EXPECT_EQ(actor->drivers.size(), 1u);
        EXPECT_EQ(car->gameObject().layer(), 11); // an enemy vehicle once set up
    }

    Runtime::GameObject& flying = copy("Prefabs/Enemies/Drone");
    auto* aircraft = flying.GetComponentInChildren<AircraftController>();
    ASSERT_NE(aircraft, nullptr);
    // Asserted before the cart is used on the next two lines, which need it to have a path and to
    // run round it in a loop.
    ASSERT_TRUE(aircraft->dollyCart);
    EXPECT_TRUE(aircraft->dollyCart->HasPath());
    EXPECT_TRUE(aircraft->dollyCart->looped);
    EXPECT_TRUE(aircraft->followTransform);
    EXPECT_EQ(aircraft->rotors.size(), 4u);
    // One rotation axis for each of the four rotors.
    EXPECT_EQ(aircraft->rotorsRotationAxis.size(), 4u);
    EXPECT_TRUE(aircraft->countAsDroneForMission);
    ASSERT_EQ(aircraft->gunnerPositions.size(), 1u);
    EXPECT_TRUE(aircraft->gunnerPositions[0].positions[0]);

    Runtime::GameObject& base = copy("Prefabs/Enemies/Base");
    auto* bunker = base.GetComponent<EnemyBaseController>();
    ASSERT_NE(bunker, nullptr);
    // Here the list holds the mounts directly, with no layouts in between as on the vehicles
    // above.
    ASSERT_EQ(bunker->gunnerPositions.size(), 2u);
    for (const auto& mount : bunker->gunnerPositions)
        EXPECT_TRUE(mount);
    // Two entries, matching the number of mounts.
    EXPECT_EQ(bunker->overrideGunnersShotTime.size(), 2u);

    Runtime::GameObject& boat = copy("Prefabs/Enemies/Boat");
    auto* ship = boat.GetComponentInChildren<ShipController>();
    ASSERT_NE(ship, nullptr);
    EXPECT_TRUE(ship->trialParticles);
    EXPECT_TRUE(ship->waterExplosionParticleSystem);
    EXPECT_FLOAT_EQ(ship->sinkModifier, 4.0f);

    Runtime::GameObject& escort = copy("Prefabs/Drone/PlayerDrone");
    auto* drone = escort.GetComponent<PlayerDrone>();
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->cameraVariantsOffsets.size(), 4u);
    EXPECT_NE(drone->FirstVehicle(), nullptr);

    // The same ten cars as in the earlier test, this time asked for the car controller and its
    // wheels. Only the list sizes are compared here.
    for (const char* name : {"Bandit", "Buggy", "Hotrod", "Jeep", "Muscle", "Pickup", "Racer", "Rover", "Truck", "Van"}) {
        SCOPED_TRACE(name);
        Runtime::GameObject& player = copy(std::string("Prefabs/Vehicles/") + name);
        auto* car = player.GetComponentInChildren<CarController>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->wheels.size(), 4u);
        EXPECT_EQ(car->wheelsDestroyables.size(), 4u);
    }
    EXPECT_FALSE(log.Contains("has no node"));
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
}

} // namespace
} // namespace Game

namespace Game {
namespace {

// Interface nodes: a rectangle, an image, a translated label and a slider wired to its fill; bad
// interface values keep their defaults, each named by its path.
TEST_F(TemplateLoaderTest, InterfaceNodesBuildTheirRectanglesAndParts) {
    // Three values are wrong on purpose: the fill "Spiral", a size with a single number, and the
    // alignment "Sideways". The text still registers.
    ASSERT_TRUE(loader.RegisterText("Prefabs/Test/Bar", R"({"root": {"name": "Bar",
      "rect": {"anchor": [0, 1], "pivot": [0, 1], "position": [40, -300], "size": [400, 40], "rotation": 5},
      "image": {"color": [0, 0, 0, 0.5], "raycast": false, "fill": "Spiral"},
      "slider": {"max": 50, "value": 20, "fill": "Fill"},
      "children": [
        {"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0]}, "image": {"fill": "Radial360", "fillAmount": 0.25}},
        {"name": "Label", "label": {"key": "boss", "size": 30, "align": "Sideways"}}]}})"));
    Runtime::GameObject* built = SceneObjectTemplates::Load("Prefabs/Test/Bar");
    ASSERT_NE(built, nullptr);
    const auto* rect = built->GetComponent<Runtime::UI::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->layout.anchorMin, glm::vec2(0, 1));
    // The template gives a single `anchor`, which sets both corners, so the minimum and the
    // maximum are the same (0, 1).
    EXPECT_EQ(rect->layout.anchorMax, glm::vec2(0, 1));
    EXPECT_EQ(rect->layout.anchoredPosition, glm::vec2(40, -300));
    EXPECT_EQ(rect->layout.sizeDelta, glm::vec2(400, 40));
    EXPECT_FLOAT_EQ(rect->rotationZ, 5.0f);
    const auto* image = built->GetComponent<Runtime::UI::Image>();
    EXPECT_EQ(image->colour, glm::vec4(0, 0, 0, 0.5f));
    EXPECT_FALSE(image->raycastTarget);
    // The unknown fill leaves a plain image, while the colour and the raycast setting from the
    // same object are kept.
    EXPECT_EQ(image->type, Runtime::UI::ImageType::Simple);
    const auto* slider = built->GetComponent<Runtime::UI::Slider>();
    EXPECT_FLOAT_EQ(slider->maxValue, 50.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 20.0f);
    // The template says nothing about interaction, and the slider comes out as one the player
    // cannot drag.
    EXPECT_FALSE(slider->interactable);
    Runtime::Transform* fill = built->transform().Find("Fill");
    // The slider names its fill by node name, and the reference must lead to the rectangle of that
    // very child. The child has to exist before the link can be made, although the slider belongs
    // to its parent.
    EXPECT_EQ(slider->fillRect.Get(), fill->gameObject().GetComponent<Runtime::UI::RectTransform>());
    const auto* fillImage = fill->gameObject().GetComponent<Runtime::UI::Image>();
    // "Radial360" is a known fill, so the image becomes a filled one at 0.25. The bad size on the
    // same node does not disturb it.
    EXPECT_EQ(fillImage->type, Runtime::UI::ImageType::Filled);
    EXPECT_FLOAT_EQ(fillImage->FillAmount(), 0.25f);
    const auto* label = built->transform().Find("Label")->gameObject().GetComponent<Velmora::Localization::Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LocalizedStringKey(), "boss");
    EXPECT_EQ(label->DefaultFontSize(), 30);
    const std::vector<std::string> expected = {
        "Prefabs/Test/Bar.json: /root/image/fill: unknown fill 'Spiral'; the image is not filled",
        "Prefabs/Test/Bar.json: /root/children/0/rect/size: not two numbers; reads the default",
        "Prefabs/Test/Bar.json: /root/children/1/label/align: unknown alignment 'Sideways'; reads MiddleCenter",
    };
    // The messages are compared whole and in order: the parent's own error first, then those of
    // child 0 and child 1.
    EXPECT_EQ(loader.errors(), expected);
}

} // namespace
} // namespace Game
