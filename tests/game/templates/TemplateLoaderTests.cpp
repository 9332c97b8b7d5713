#include "game/templates/TemplateLoader.h"

#include "core/engine/SceneObjectTemplates.h"
#include "game/GameComponentTypes.h"
#include "core/reflection/CoreTypes.h"
#include "data/DataTypes.h"
#include "game/GameTypes.h"
#include "game/actors/EnemyController.h"
#include "game/actors/PlayerController.h"
#include "game/actors/VehicleController.h"
#include "runtime/platform/Resources.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using Velmora::Engine::SceneObjectTemplates;

class TemplateLoaderTest : public ::testing::Test {
protected:
    TemplateLoaderTest() : previous(Runtime::CurrentResources()) {
        Runtime::SetCurrentResources(Runtime::Resources(ROVANTO_RESOURCES_DIR));
        Velmora::RegisterCoreTypes(types); // the vectors and enumerations of component fields
        Velmora::Data::RegisterDataTypes(types);
        RegisterGameTypes(types);
        RegisterGameComponentTypes(types);
        RegisterTemplateComponents(loader);
    }
    ~TemplateLoaderTest() override {
        SceneObjectTemplates::Clear();
        TemplateLoader::ClearSharedMaterials();
        Runtime::SetCurrentResources(previous);
    }

    Runtime::Resources previous;
    Runtime::TestHost host;
    Testing::LogCapture log;
    Velmora::TypeRegistry types;
    TemplateLoader loader{types};
};

// Every shipped template builds without a complaint, and the vehicles carry what spawning needs.
TEST_F(TemplateLoaderTest, EveryShippedTemplateBuildsAndVehiclesShareTheGlass) {
    EXPECT_GE(loader.RegisterFolder(), 16);
    for (const char* vehicle : {"Prefabs/Vehicles/Jeep", "Prefabs/Vehicles/Truck", "Prefabs/Vehicles/Racer"}) {
        SCOPED_TRACE(vehicle);
        Runtime::GameObject* built = SceneObjectTemplates::Load(vehicle);
        ASSERT_NE(built, nullptr);
        auto* player = built->GetComponent<PlayerController>();
        ASSERT_NE(player, nullptr);
        EXPECT_FLOAT_EQ(player->targetVelocity, 50.0f);
        ASSERT_NE(player->FirstVehicle(), nullptr);
        EXPECT_FLOAT_EQ(player->FirstVehicle()->maxHp, 100.0f);
        bool glass = false;
        for (auto* renderer : built->GetComponentsInChildren<Runtime::MeshRenderer>(true))
            glass = glass || renderer->sharedMaterial == TemplateLoader::SharedMaterial("Glass");
        EXPECT_TRUE(glass);
    }
    for (const char* world : {"Desert", "Forest", "Snow", "City", "Volcano", "Coast"})
        EXPECT_NE(SceneObjectTemplates::Load(std::string("Prefabs/Road/Chunk_") + world), nullptr) << world;
    EXPECT_EQ(loader.errors(), std::vector<std::string>{});
    ASSERT_NE(TemplateLoader::SharedMaterial("Glass"), nullptr);
    EXPECT_TRUE(TemplateLoader::SharedMaterial("Glass")->transparent);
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
    EXPECT_FALSE(loader.RegisterText("Prefabs/NotJson", "{\"root\": "));
    Runtime::GameObject* built = SceneObjectTemplates::Load("Prefabs/Broken");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(SceneObjectTemplates::Load("Prefabs/NotJson"), nullptr);

    EXPECT_EQ(built->name(), "Car");
    EXPECT_EQ(built->transform().localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(built->layer(), 0);
    ASSERT_NE(built->GetComponent<EnemyController>(), nullptr);
    EXPECT_EQ(built->GetComponent<EnemyController>()->currencyReward, 10);
    ASSERT_EQ(built->transform().childCount(), 3u);
    EXPECT_EQ(built->transform().GetChild(0).gameObject().GetComponent<Runtime::MeshRenderer>(), nullptr);
    EXPECT_NE(built->transform().GetChild(1).gameObject().GetComponent<Runtime::MeshRenderer>(), nullptr);
    const auto& door = built->transform().GetChild(2).gameObject();
    EXPECT_FALSE(door.activeSelf());
    const auto paint = TemplateLoader::SharedMaterial("Paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(door.GetComponent<Runtime::MeshRenderer>()->sharedMaterial, paint);
    EXPECT_EQ(paint->color, glm::vec4(1.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(paint->lit);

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
    ASSERT_EQ(loader.errors().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(loader.errors()[i].starts_with(expected[i])) << loader.errors()[i];
    EXPECT_TRUE(log.Contains("Prefabs/Broken.json: /root/children/0/primitive"));
}

} // namespace
} // namespace Game
