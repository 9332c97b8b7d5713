/*
 * Builds the gameplay display in a headless world, so that tests can start levels, run frames,
 * press its controls and read back what it asked for. The constructor registers the types,
 * switches the current resources, makes the camera, event system and canvas, then instantiates the
 * display's template, ties its links to members of the fixture and initializes it. Resources,
 * scene templates and the global time scale outlive one fixture, so the destructor puts them back.
 * If the template does not load, `hud` stays null, and StartLevel must not be called.
 */
#pragma once

#include "core/engine/SceneObjectTemplates.h"
#include "core/reflection/CoreTypes.h"
#include "data/DataTypes.h"
#include "game/GameComponentTypes.h"
#include "game/GameTypes.h"
#include "game/TimeScaleArbiter.h"
#include "game/actors/DestroyablePart.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/templates/TemplateLoader.h"
#include "game/ui/CustomButton.h"
#include "game/ui/GameInput.h"
#include "game/ui/GameplayHud.h"
#include "game/ui/UITargets.h"
#include "game/ui/WeaponSlotButton.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Resources.h"
#include "runtime/render/Camera.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiDriver.h"
#include "tests/support/LogCapture.h"

#include <memory>
#include <string>
#include <vector>

namespace HudTesting {

// The function-local static runs the lambda on the first call and skips it on later ones, so each
// fixture may call this without registering the types twice. The function is inline, so the flag
// is shared by the test sources that include it.
inline void RegisterTypesOnce() {
    static const bool registered = [] {
        auto& types = Velmora::TypeRegistry::Global();
        Velmora::RegisterCoreTypes(types);
        Velmora::Data::RegisterDataTypes(types);
        Game::RegisterGameTypes(types);
        Game::RegisterGameComponentTypes(types);
        return true;
    }();
    (void)registered;
}

// Three weapons: a pistol without a magazine, a rifle with one (2 s reload) and a gun whose
// magazine reloads at once.
inline std::shared_ptr<Game::PlayerConfig> Weapons() {
    auto config = std::make_shared<Game::PlayerConfig>();
    const auto weapon = [](const char* id, int bullets, float coolDown, float rate) {
        Game::WeaponData data;
        data.weaponId = id;
        data.bullets = bullets;
        data.coolDownTime = coolDown;
        data.rateOfFire = rate;
        data.frameColor = {0.2f, 0.4f, 0.9f, 1.0f};
        return data;
    };
    config->playerWeapons = {weapon("uzi", 0, 0.0f, 0.1f), weapon("ak", 30, 2.0f, 0.6f),
                             weapon("minigun", 5, 0.0f, 0.05f)};
    return config;
}

// The shipped gameplay display on a 1080 x 1920 canvas in a headless run, initialized, with its
// links on a record, a weapon table and a game camera of this fixture. `calls` records what it
// called back.
class HudFixture {
public:
    // The previous resources are copied in the initializer list, before the body replaces them, so
    // that the destructor can restore them.
    HudFixture() : previous_(Runtime::CurrentResources()) {
        RegisterTypesOnce();
        Game::TimeScaleArbiter::ResetGlobal();
        Runtime::SetCurrentResources(Runtime::Resources(ROVANTO_RESOURCES_DIR));
        Game::RegisterTemplateComponents(loader);
        (void)loader.RegisterFolder("Prefabs/UI");

        Runtime::World& world = host.world();
        (void)Runtime::CreateTweenRunner(world);
        auto& cameraObject = world.CreateGameObject("GameCamera");
        camera = &cameraObject.AddComponent<Runtime::Camera>();
        world.CreateGameObject("EventSystem").AddComponent<Runtime::UI::EventSystem>();
        auto& canvasObject = Runtime::UI::CreateUiObject(world, "Canvas");
        canvas = &canvasObject.AddComponent<Runtime::UI::Canvas>();
        canvas->scaleMode = Runtime::UI::ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1080.0f, 1920.0f};
        canvas->matchWidthOrHeight = 0.5f;
        // A failed load gives null here rather than an exception; the block below is then skipped
        // and construction ends before the links are set, so a test should check `hud` first.
        const Runtime::GameObject* hudTemplate = Velmora::Engine::SceneObjectTemplates::Load("Prefabs/UI/GameplayHud");
        if (hudTemplate != nullptr) {
            auto& built = Runtime::Instantiate(*hudTemplate, &canvasObject.transform());
            built.SetName("GameplayHud");
            built.SetActive(true);
            hud = built.GetComponent<Game::UI::GameplayHud>();
        }
        if (hud == nullptr)
            return;
        // The links capture `this` and read the members at the time of the call, so a test can
        // change `save`, `config` or `premium` between steps. They also tie the display to this
        // address: the fixture must not be copied or moved. They are set before Initialize so that
        // it can already use them.
        hud->links.saveData = [this] { return &save; };
        hud->links.saveRecord = [this] { calls.push_back("save"); };
        hud->links.playerConfig = [this] { return config.get(); };
        hud->links.isPremium = [this] { return premium; };
        hud->links.switchWeapon = [this](const std::string& id) { calls.push_back("switch " + id); };
        hud->links.enemyHeadForTutorial = [this] { return tutorialTargets; };
        hud->links.pause = [this] { calls.push_back("pause"); };
        // The icon is made from the item id itself, so an unknown id still gets one.
        hud->links.itemIcon = [](const std::string& id) {
            return std::optional(Runtime::UI::Sprite{id, 0, {{0, 0}, {1, 1}}, {120, 70}});
        };
        hud->links.uiCamera = [this] { return canvas; };
        hud->links.gameCamera = [this] { return camera; };
        hud->Initialize(nullptr);
        LayOut();
    }
    // The body runs before the members are destroyed, so the templates are cleared while the
    // loader and the world still exist.
    ~HudFixture() {
        Velmora::Engine::SceneObjectTemplates::Clear();
        Game::TimeScaleArbiter::ResetGlobal();
        Runtime::SetCurrentResources(previous_);
    }

    void LayOut() { (void)Runtime::UI::Canvas::LayoutAll(host.world(), Runtime::Camera::ScreenSize()); }
    // Lays out after each single frame rather than once at the end, so each frame starts from a
    // fresh layout and positions read afterwards match the last one.
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) {
            host.RunFrames(1);
            LayOut();
        }
    }
    // The event system is made before the template is loaded, so the dereference holds even when
    // `hud` is null, as long as a test has not destroyed that object.
    [[nodiscard]] Runtime::UI::UiDriver Driver() {
        return Runtime::UI::UiDriver(*host.world().FindObjectOfType<Runtime::UI::EventSystem>());
    }
    // A level of the second world with the given weapons carried.
    void StartLevel(std::vector<std::string> weapons = {"uzi"}, int world = 1, int level = 2, int encounters = 3,
                    Game::LevelType type = Game::LevelType::Normal) {
        // The weapons go into the record first, because OnStartLevel is not given them as an
        // argument and the display reaches the record through its link.
        save.currentWeapons = std::move(weapons);
        hud->OnStartLevel(world, level, encounters, 100.0f, 0, 50, type);
        LayOut();
    }

    // A scene point in front of the camera, and a part marked there.
    Runtime::Transform& Point(const char* name, glm::vec3 at) {
        auto& object = host.world().CreateGameObject(name);
        object.transform().SetPosition(at);
        return object.transform();
    }
    Game::DestroyablePart& Part(const char* name, glm::vec3 at) {
        Runtime::Transform& point = Point(name, at);
        auto& part = point.gameObject().AddComponent<Game::DestroyablePart>();
        part.transformForUiTarget = &point;
        return part;
    }

    // Declared first, so it is filled before the other members are constructed.
    Runtime::Resources previous_;
    Testing::LogCapture log;
    Runtime::TestHost host;
    Runtime::TweenEngine tweens;
    // Its errors are those of building the display.
    Game::TemplateLoader loader;
    // These three point at components in the world that `host` owns; the fixture does not delete
    // them.
    Runtime::Camera* camera = nullptr;
    Runtime::UI::Canvas* canvas = nullptr;
    Game::UI::GameplayHud* hud = nullptr;
    Game::SaveData save;
    std::shared_ptr<Game::PlayerConfig> config = Weapons();
    bool premium = false;
    std::vector<Game::DestroyablePart*> tutorialTargets;
    std::vector<std::string> calls;
};

} // namespace HudTesting
