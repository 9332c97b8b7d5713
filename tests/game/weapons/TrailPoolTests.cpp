/*
 * Checks how trails and holes are lent out by a pool and come back to it. The tests that have a
 * pool build their own scene, take objects with GetTrial or GetHole, start them with SetTrial or
 * SetHole, then run the host forward and read the pool's total and free counts. Nothing is handed
 * back by hand: a trail or hole returns when its life runs out, and a trail also when its barrel
 * is gone. The last test leaves the pool out and looks at the log instead.
 */
#include "game/weapons/TrailPool.h"

#include "game/weapons/Hole.h"
#include "game/weapons/Trail.h"
#include "runtime/objects/World.h"
#include "runtime/render/LineRenderer.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Game {
namespace {

// A scene with a trail template (a line 0.3 wide), a hole template with a decal, and a pool.
struct PoolScene {
    Runtime::TestHost host;
    Runtime::GameObject& trailTemplate = host.world().CreateGameObject("TrailTemplate");
    Runtime::GameObject& holeTemplate = host.world().CreateGameObject("HoleTemplate");
    TrailPool* pool = nullptr;

    explicit PoolScene(int poolSize = 10) {
        trailTemplate.AddComponent<Runtime::LineRenderer>().startWidth = 0.3f;
        trailTemplate.AddComponent<Trail>();
        holeTemplate.AddComponent<Hole>();
        auto& decal = host.world().CreateGameObject("Decal");
        decal.transform().SetParent(&holeTemplate.transform(), false);
        trailTemplate.SetActive(false);
        holeTemplate.SetActive(false);
        auto& poolObject = host.world().CreateGameObject("TrailPool");
        // The pool is added while its object is off and switched on only after the templates and
        // size are set, so that nothing run on activation finds null templates or the default
        // size.
        poolObject.SetActive(false);
        pool = &poolObject.AddComponent<TrailPool>();
        pool->trailTemplate = &trailTemplate;
        pool->holeTemplate = &holeTemplate;
        pool->poolSize = poolSize;
        poolObject.SetActive(true);
    }
    Runtime::Transform& Node(const char* name, glm::vec3 position) {
        auto& node = host.world().CreateGameObject(name).transform();
        node.SetPosition(position);
        return node;
    }
};

TEST(TrailPoolTest, TheEleventhTrailGrowsThePoolToTwentyAndAReusedTrailStartsAtFullWidth) {
    PoolScene scene;
    EXPECT_EQ(scene.pool->TrailCount(), 10);
    EXPECT_EQ(scene.pool->FreeTrails(), 10);
    Runtime::Transform& barrel = scene.Node("Barrel", {0, 1, 0});
    std::vector<Trail*> taken;
    // Ten takes empty the pool and the eleventh makes it grow by ten, which leaves 20 - 11 = 9
    // free.
    for (int i = 0; i < 11; ++i) {
        taken.push_back(scene.pool->GetTrial());
        ASSERT_NE(taken.back(), nullptr);
        taken.back()->SetTrial(&barrel, &barrel, {8, 0, 0});
    }
    EXPECT_EQ(scene.pool->TrailCount(), 20);
    EXPECT_EQ(scene.pool->FreeTrails(), 9);

    // Half-way through its life the line is half as wide; five points run from the far end back.
    scene.host.RunFor(0.1);
    const Runtime::LineRenderer& line = *taken.front()->lineRenderer;
    // The life is 0.2 s, so after 0.1 s the width is 0.3 * 0.5 = 0.15; the tolerance allows for
    // time moving in whole frames.
    EXPECT_NEAR(line.startWidth, 0.15f, 0.02f);
    ASSERT_EQ(line.positionCount(), 5);
    // The far end is the target at (0, 1, 0) plus the offset (8, 0, 0), and point i lies at x = 8
    // - 2i.
    EXPECT_EQ(line.GetPosition(0), glm::vec3(8, 1, 0));
    EXPECT_EQ(line.GetPosition(1), glm::vec3(6, 1, 0));
    EXPECT_EQ(line.GetPosition(2), glm::vec3(4, 1, 0));
    EXPECT_EQ(line.GetPosition(4), glm::vec3(0, 1, 0));

    // 0.1 + 0.15 = 0.25 s is past the 0.2 s life, so all eleven are back and switched off.
    scene.host.RunFor(0.15);
    EXPECT_EQ(scene.pool->FreeTrails(), 20);
    EXPECT_FALSE(taken.front()->gameObject().activeSelf());

    Trail* reused = scene.pool->GetTrial();
    // Nine trails were never used, so this also pins the order: a returned trail is handed out
    // before those.
    EXPECT_TRUE(std::find(taken.begin(), taken.end(), reused) != taken.end());
    reused->SetTrial(&barrel, nullptr, {0, 0, 5});
    EXPECT_FLOAT_EQ(reused->lineRenderer->startWidth, 0.3f);
    EXPECT_EQ(reused->lineRenderer->GetPosition(0), glm::vec3(0, 1, 5)); // no target: from the start node
    EXPECT_EQ(scene.pool->TrailCount(), 20);
}

TEST(TrailPoolTest, ATrailWhoseBarrelIsGoneGoesBackAtOnce) {
    PoolScene scene;
    Runtime::Transform& barrel = scene.Node("Barrel", {0, 0, 0});
    Trail* trail = scene.pool->GetTrial();
    trail->SetTrial(&barrel, &barrel, {1, 0, 0});
    // The trail still refers to the barrel, so it has to notice the loss and return instead of
    // following a dead node.
    Runtime::Destroy(&barrel.gameObject());
    scene.host.RunFrames(2);
    EXPECT_EQ(scene.pool->FreeTrails(), 10);
}

TEST(TrailPoolTest, HolesLiveASecondOfGameTimeAndOneDestroyedWithItsNodeLeavesThePool) {
    PoolScene scene(0); // counts as one
    EXPECT_EQ(scene.pool->HoleCount(), 1);
    Runtime::Transform& wall = scene.Node("Wall", {5, 0, 0});
    Hole* first = scene.pool->GetHole();
    first->SetHole(&wall, {5, 1, 0}, {-1, 0, 0}, false);
    EXPECT_EQ(&first->transform().parent()->gameObject(), &wall.gameObject());
    EXPECT_NEAR(first->transform().forward().x, -1.0f, 1e-5f);
    EXPECT_TRUE(first->holeObject->activeSelf());
    Hole* second = scene.pool->GetHole(); // grows by one
    EXPECT_EQ(scene.pool->HoleCount(), 2);
    Runtime::Transform& car = scene.Node("Car", {0, 0, 0});
    second->SetHole(&car, {0, 1, 0}, {0, 0, 1}, true);
    EXPECT_FALSE(second->holeObject->activeSelf()); // a splash on water, no decal

    // Two seconds would outlast a hole's life of one second, but at scale 0 no game time passes.
    // The scale is global and must go back to 1 before the holes can age.
    Runtime::Time::SetTimeScale(0.0f);
    scene.host.RunFor(2.0);
    Runtime::Time::SetTimeScale(1.0f);
    EXPECT_EQ(scene.pool->FreeHoles(), 0); // game time stood still

    // The second hole hangs under the car and dies with it, so the total drops to 1, while the
    // first simply runs out and moves from the wall back under the pool.
    Runtime::Destroy(&car.gameObject());
    scene.host.RunFor(1.1);
    EXPECT_EQ(scene.pool->HoleCount(), 1);
    EXPECT_EQ(scene.pool->FreeHoles(), 1);
    EXPECT_EQ(first->transform().parent(), &scene.pool->transform());
    EXPECT_FALSE(first->gameObject().activeSelf());
}

TEST(TrailPoolTest, WithoutAPoolInTheSceneShotsGetNothingAndThatIsLoggedOnce) {
    Runtime::TestHost host;
    Testing::LogCapture log;
    // Both calls give null, but only the first may write the message.
    EXPECT_EQ(TrailPool::Instance(), nullptr);
    EXPECT_EQ(TrailPool::Instance(), nullptr);
    EXPECT_EQ(log.Count("TrailPool: none in the scene"), 1u);
}

} // namespace
} // namespace Game
