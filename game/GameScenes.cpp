#include "game/GameScenes.h"

#include "game/AppInitController.h"
#include "game/GameController.h"
#include "game/camera/CameraController.h"
#include "game/road/ChunksController.h"
#include "game/templates/TemplateLoader.h"
#include "game/ui/UIController.h"
#include "runtime/objects/World.h"
#include "runtime/render/Light.h"
#include "runtime/scene/SceneManager.h"

#include <glm/gtc/quaternion.hpp>

namespace Game {

void AddGameScenes(Runtime::SceneManager& scenes, std::function<GameContent()> content) {
    scenes.AddScene("Boot", [](Runtime::World& world) {
        world.CreateGameObject("AppInitController").AddComponent<AppInitController>();
    });
    scenes.AddScene("Game", [content = std::move(content)](Runtime::World& world) {
        Runtime::GameObject& sun = world.CreateGameObject("Sun");
        sun.transform().SetRotation(glm::angleAxis(glm::radians(-35.0f), glm::vec3(0, 1, 0)) *
                                    glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0)));
        sun.AddComponent<Runtime::Light>();

        auto& camera = world.CreateGameObject("CameraRig").AddComponent<CameraController>();
        auto& road = world.CreateGameObject("Road").AddComponent<ChunksController>();
        auto& ui = UI::UIController::Create(world);

        auto& controller = world.CreateGameObject("GameController").AddComponent<GameController>();
        const GameContent data = content ? content() : GameContent{};
        controller.playerConfig = data.playerConfig;
        controller.levelsConfig = data.levelsConfig;
        controller.missionsConfig = data.missionsConfig;
        controller.cameraController = &camera;
        controller.chunksController = &road;
        controller.uiController = &ui;
        controller.glassMaterial = TemplateLoader::SharedMaterial("Glass");
    });
}

} // namespace Game
