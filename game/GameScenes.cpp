/*
 * Takes the game from its data files to its first scene: templates are registered, the tuning data
 * is loaded and checked, the boot and game scenes are added, and the boot scene is loaded. Each
 * scene is a function that creates its objects when the scene is built, so adding it creates
 * nothing yet. The tuning data travels by shared pointers from the start-up to the game
 * controller.
 */
#include "game/GameScenes.h"

#include "core/engine/SceneObjectTemplates.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "game/AppInitController.h"
#include "game/GameComponentTypes.h"
#include "game/GameLayers.h"
#include "game/weapons/TrailPool.h"
#include "game/content/TuningData.h"
#include "game/GameController.h"
#include "game/camera/CameraController.h"
#include "game/road/ChunksController.h"
#include "game/templates/TemplateLoader.h"
#include "game/ui/UIController.h"
#include "runtime/loop/App.h"
#include "runtime/objects/World.h"
#include "runtime/physics/Physics.h"
#include "runtime/platform/Resources.h"
#include "runtime/render/Light.h"
#include "runtime/scene/SceneManager.h"

#include <glm/gtc/quaternion.hpp>

namespace Game {
namespace {
bool& Developer() {
    static bool developer = false;
    return developer;
}
} // namespace

// The game scene reads the flag while it is built, so a later change reaches only the next build
// of that scene.
void SetDeveloperMode(bool developer) { Developer() = developer; }
bool DeveloperMode() { return Developer(); }

void AddGameScenes(Runtime::SceneManager& scenes, std::function<GameContent()> content) {
    scenes.AddScene("Boot", [](Runtime::World& world) {
        world.CreateGameObject("AppInitController").AddComponent<AppInitController>();
    });
    scenes.AddScene("Game", [content = std::move(content)](Runtime::World& world) {
        if (auto* physics = Runtime::Physics::TryCurrent())
            ApplyLayerCollisions(*physics);
        Runtime::GameObject& sun = world.CreateGameObject("Sun");
        // The right-hand factor applies first: 50 degrees about x, then -35 degrees about y.
        // Swapping the factors would give another direction.
        sun.transform().SetRotation(glm::angleAxis(glm::radians(-35.0f), glm::vec3(0, 1, 0)) *
                                    glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0)));
        sun.AddComponent<Runtime::Light>();

        auto& camera = world.CreateGameObject("CameraRig").AddComponent<CameraController>();
        auto& road = world.CreateGameObject("Road").AddComponent<ChunksController>();
        world.CreateGameObject("TrailPool").AddComponent<TrailPool>();
        auto& ui = UI::UIController::Create(world, DeveloperMode());

        auto& controller = world.CreateGameObject("GameController").AddComponent<GameController>();
        // Without a content function the three configs stay null; otherwise it is called again for
        // each build.
        const GameContent data = content ? content() : GameContent{};
        controller.playerConfig = data.playerConfig;
        controller.levelsConfig = data.levelsConfig;
        controller.missionsConfig = data.missionsConfig;
        controller.cameraController = &camera;
        controller.chunksController = &road;
        controller.uiController = &ui;
        controller.developerTools = DeveloperMode();
        controller.glassMaterial = TemplateLoader::SharedMaterial("Glass");
    });
}

std::string StartGame(Runtime::App& app) {
    auto& types = Velmora::TypeRegistry::Global();
    TemplateLoader templates(types);
    RegisterTemplateComponents(templates);
    (void)templates.RegisterFolder();

    ContentReferences references;
    references.templateExists = [](std::string_view path) {
        return Velmora::Engine::SceneObjectTemplates::Load(path) != nullptr;
    };
    auto tuning = std::make_shared<TuningData>(TuningData::Load(Runtime::CurrentResources(), types, references));
    if (!tuning->usable)
        return "The tuning data under resources/Game cannot be used; the game stops before reading the save.";
    // Each pointer shares ownership of the whole TuningData but points at one member, so the data
    // lives as long as one of the three is held, even after the local pointer is gone.
    GameContent content{std::shared_ptr<const PlayerConfig>(tuning, &tuning->playerConfig),
                        std::shared_ptr<const LevelsConfig>(tuning, &tuning->levelsConfig),
                        std::shared_ptr<const MissionsConfig>(tuning, &tuning->missionsConfig)};
    AddGameScenes(app.scenes(), [content] { return content; });
    app.scenes().LoadScene(0);
    app.scenes().ApplyPendingLoad();
    return {};
}

} // namespace Game
