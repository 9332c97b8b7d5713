/*
 * Drives scene loading through a test host and checks which objects, references and handles
 * survive it. A test asks for a load, runs a frame so that the request takes effect, and then
 * looks at the world by object path or reference. The builders registered by the fixture fill the
 * world, while scene handles, not names or build indices, tell one loaded copy from another.
 * Between the request and the frame the old scene is still in place.
 */
#include "runtime/scene/SceneManager.h"
#include "runtime/testing/TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Runtime::GameObject;
using Runtime::Ref;

// Registers the two builders but loads nothing, so menuBuilds counts the real builds of the menu
// from 0.
struct SceneTest : ::testing::Test {
    SceneTest() {
        menu = host.scenes().AddScene("Menu", [this](Runtime::World& world) {
            world.CreateGameObject("MenuCamera");
            ++menuBuilds;
        });
        game = host.scenes().AddScene("Game", [](Runtime::World& world) {
            auto& road = world.CreateGameObject("Road");
            world.CreateGameObject("Chunk").transform().SetParent(&road.transform());
        });
    }
    Runtime::TestHost host;
    int menu = 0, game = 0, menuBuilds = 0;
};

TEST_F(SceneTest, LoadReplacesTheSceneButKeepsDontDestroyOnLoadObjects) {
    host.scenes().LoadScene(menu);
    host.RunFrames(1);
    ASSERT_EQ(host.scenes().GetActiveScene().name, "Menu");
    GameObject& service = host.world().CreateGameObject("Services");
    host.world().CreateGameObject("Child").transform().SetParent(&service.transform());
    Runtime::DontDestroyOnLoad(*host.world().Find("Services/Child")); // keeps the whole tree
    Ref<GameObject> camera(host.world().Find("MenuCamera"));
    Ref<GameObject> kept(service);

    host.scenes().LoadScene("Game");
    EXPECT_TRUE(camera) << "the load waits for the end of the frame";
    host.RunFrames(1);
    // The one frame has swapped the scenes: the camera went with the menu and its reference now
    // tests false, while the reference to the marked tree still holds.
    EXPECT_FALSE(camera);
    EXPECT_TRUE(kept);
    EXPECT_NE(host.world().Find("Services/Child"), nullptr);
    EXPECT_NE(host.world().Find("Road/Chunk"), nullptr);
    EXPECT_EQ(host.scenes().GetActiveScene().buildIndex, game);
    EXPECT_EQ(host.world().Find("Road")->sceneHandle(), host.scenes().GetActiveScene().handle);
}

TEST_F(SceneTest, ReloadingBuildsAFreshCopyWithANewHandle) {
    std::vector<int> loaded;
    host.scenes().sceneLoaded.Add([&](const Runtime::Scene& scene) { loaded.push_back(scene.handle); });
    host.scenes().LoadScene(menu);
    host.RunFrames(1);
    host.scenes().LoadScene(menu);
    host.RunFrames(1);
    EXPECT_EQ(menuBuilds, 2);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_NE(loaded[0], loaded[1]);
    // Only the second MenuCamera is left; a count of 2 would mean that the first copy outlived the
    // reload.
    EXPECT_EQ(host.world().objectCount(), 1u);
}

TEST_F(SceneTest, UnknownScenesAreRefusedAndChangeNothing) {
    host.scenes().LoadScene(menu);
    host.RunFrames(1);
    // Index 7 is out of range, as the fixture adds just two scenes.
    host.scenes().LoadScene(7);
    host.scenes().LoadScene("Nope");
    EXPECT_FALSE(host.scenes().loadPending());
    host.RunFrames(1);
    EXPECT_EQ(host.scenes().GetActiveScene().name, "Menu");
    EXPECT_EQ(menuBuilds, 1);
}

TEST_F(SceneTest, ASceneMadeByNameStaysLoadedBesideTheLoadedOnesAndKeepsItsObjects) {
    host.scenes().LoadScene(menu);
    host.RunFrames(1);
    Runtime::World& world = host.world();
    const Runtime::Scene made = world.CreateScene("Core");
    EXPECT_TRUE(made.isValid());
    EXPECT_EQ(made.buildIndex, -1);
    EXPECT_EQ(made.name, "Core");
    EXPECT_NE(made.handle, host.scenes().GetActiveScene().handle);
    EXPECT_NE(world.CreateScene("Core").handle, made.handle) << "every making is a new scene";
    EXPECT_TRUE(world.IsSceneLoaded(made.handle));
    EXPECT_FALSE(world.IsSceneLoaded(0));
    EXPECT_FALSE(Runtime::Scene{}.isValid());

    GameObject& keeper = world.CreateGameObject("Keeper");
    world.CreateGameObject("Part").transform().SetParent(&keeper.transform());
    world.MoveGameObjectToScene(*world.Find("Keeper/Part"), made.handle); // moves the whole tree
    EXPECT_EQ(keeper.sceneHandle(), made.handle);
    EXPECT_EQ(world.GetRootGameObjects(made.handle), std::vector<GameObject*>{&keeper});

    // Taken before the load, since afterwards the active scene is Game and no longer gives the
    // menu's handle.
    const int menuHandle = host.scenes().GetActiveScene().handle;
    host.scenes().LoadScene(game);
    host.RunFrames(1);
    EXPECT_FALSE(world.IsSceneLoaded(menuHandle));
    EXPECT_TRUE(world.IsSceneLoaded(made.handle));
    EXPECT_NE(world.Find("Keeper/Part"), nullptr);
    EXPECT_EQ(world.Find("MenuCamera"), nullptr);

    // No frame runs before the check, so the root list has to leave the object out while its
    // destruction is still pending.
    world.Destroy(keeper);
    EXPECT_TRUE(world.GetRootGameObjects(made.handle).empty()) << "objects being destroyed are no roots";
}

} // namespace
