/*
 * Runs whole frames of the loop to check that pointer input reaches buttons through the event
 * system and the canvas. A click takes a press and a release that both find the button; the tests
 * break that chain at different points, carry it across scene loads, and look at what a copied
 * button takes along. Each test builds its own LoopScene and counts clicks through a listener on
 * the button. Input is handed over first and takes effect when the next frame runs.
 */
#include "runtime/input/Input.h"
#include "runtime/objects/World.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Selectable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Runtime::UI;
using Runtime::GameObject;

// An 800 x 600 canvas with a 200 x 100 button in the middle, driven by the loop's pointer input.
struct LoopScene {
    // The listener captures this, so a LoopScene must stay where it was built; a moved or copied
    // one would count into the old object.
    LoopScene() {
        canvas.SetScreen({800, 600});
        RectOf(start).layout.sizeDelta = {200, 100};
        start.AddComponent<Image>();
        button.onClick.Add([this] { ++clicks; });
    }

    // Members are initialised in the order declared, and each of the next ones is built from an
    // earlier one: world from host, the objects from world, the components from their objects.
    // Reordering them would use references that are not yet set.
    Runtime::TestHost host;
    Runtime::World& world = host.world();
    EventSystem& events = world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
    GameObject& root = CreateUiObject(world, "Canvas");
    Canvas& canvas = root.AddComponent<Canvas>();
    GameObject& start = CreateUiObject(root, "Start");
    Button& button = start.AddComponent<Button>();
    int clicks = 0;
};

TEST(UiLoop, AScriptedPressAndReleaseClicksAButton) {
    LoopScene scene;
    scene.host.PointerDown({400, 300});
    scene.host.RunFrames(1);
    EXPECT_TRUE(scene.button.IsPressed());
    EXPECT_EQ(scene.clicks, 0);
    // The release is a few pixels from the press but still over the button, so it has to count as
    // a click.
    scene.host.PointerUp({405, 302});
    scene.host.RunFrames(1);
    EXPECT_FALSE(scene.button.IsPressed());
    EXPECT_EQ(scene.clicks, 1);
}

TEST(UiLoop, APressThatCannotEndInAClickDoesNot) {
    const struct {
        std::string name;
        std::function<void(LoopScene&)> beforePress;
        std::function<void(LoopScene&)> whileHeld;
        // Cases that leave this out end with an ordinary release; only the cancelled pointer
        // overrides it.
        Runtime::PointerPhase end = Runtime::PointerPhase::Up;
    } cases[] = {
        {"event system disabled", [](LoopScene& s) { s.events.SetEnabled(false); },
         [](LoopScene&) {
         }},
        {"event system object inactive", [](LoopScene& s) { s.events.gameObject().SetActive(false); },
         [](LoopScene&) {
         }},
        {"button hidden while held", [](LoopScene&) {},
         [](LoopScene& s) {
             s.start.SetActive(false);
         }},
        {"canvas hidden while held", [](LoopScene&) {},
         [](LoopScene& s) {
             s.root.SetActive(false);
         }},
        {"button destroyed while held", [](LoopScene&) {},
         [](LoopScene& s) {
             s.world.Destroy(s.start);
         }},
        {"pointer cancelled", [](LoopScene&) {}, [](LoopScene&) {}, Runtime::PointerPhase::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopScene scene;
        c.beforePress(scene);
        scene.host.PointerDown({400, 300});
        scene.host.RunFrames(1);
        c.whileHeld(scene);
        scene.host.RunFrames(1); // a destroyed button is gone at the end of this frame
        // The event is queued directly because its phase comes from the case.
        Runtime::Input::Queue({c.end, 0, {400, 300}, 0});
        scene.host.RunFrames(1);
        EXPECT_EQ(scene.clicks, 0);
    }
}

// Windows are made once and kept: a canvas kept across a scene load still hears the pointer,
// while the scene's own interface goes away with the scene.
TEST(UiLoop, AKeptCanvasStillClicksAfterASceneLoad) {
    LoopScene scene;
    int sceneClicks = 0;
    // The builder runs on every load and makes a new Hud each time. It counts into a local of the
    // test, which outlives every copy of the scene.
    const int level = scene.host.scenes().AddScene("Level", [&](Runtime::World& world) {
        auto& hud = CreateUiObject(world, "Hud");
        hud.AddComponent<Canvas>().SetScreen({800, 600});
        auto& pause = CreateUiObject(hud, "Pause");
        // 200 above the middle puts this button at (400, 500), clear of the kept one, which spans
        // y 250 to 350.
        RectOf(pause).layout.anchoredPosition = {0, 200};
        pause.AddComponent<Image>();
        pause.AddComponent<Button>().onClick.Add([&] { ++sceneClicks; });
    });
    // Both have to be kept: the canvas holds the button, and without an enabled event system a
    // press makes no click.
    Runtime::DontDestroyOnLoad(scene.root);
    Runtime::DontDestroyOnLoad(scene.events.gameObject());
    for (int load = 0; load < 2; ++load) {
        scene.host.scenes().LoadScene(level);
        scene.host.RunFrames(1);
        ASSERT_NE(scene.world.Find("Hud/Pause"), nullptr);
        for (const glm::vec2 at : {glm::vec2(400, 300), glm::vec2(400, 500)}) {
            scene.host.PointerDown(at);
            // Press and release arrive within a single frame here, and that still has to make a
            // click.
            scene.host.PointerUp(at);
            scene.host.RunFrames(1);
        }
    }
    EXPECT_EQ(scene.clicks, 2);
    EXPECT_EQ(sceneClicks, 2); // one per loaded copy of the scene, none to the unloaded one
}

// A copy of a control gets its settings, not the listeners code attached to the original.
TEST(UiLoop, AnInstantiatedButtonHasItsOwnListeners) {
    LoopScene scene;
    scene.button.interactable = false;
    Button& copy = Runtime::Instantiate(scene.button, &scene.root.transform());
    EXPECT_FALSE(copy.interactable);
    // A copied listener would still point at the original scene and raise its count when the copy
    // is clicked.
    EXPECT_EQ(copy.onClick.Count(), 0u);
    EXPECT_EQ(scene.button.onClick.Count(), 1u);
    EXPECT_EQ(copy.rectTransform().layout, RectOf(scene.start).layout);
}

} // namespace
