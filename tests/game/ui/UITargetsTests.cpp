/*
 * Checks that the display's markers follow points in the world, go idle when their target is gone,
 * and play their animations on time. Each test shows a marker for a point or a part, runs some
 * frames, then compares its screen position with the point projected through the camera, or reads
 * its scale and rotation. Some tests freeze game time through the global arbiter, since markers
 * must keep moving while it stands still. Sixty frames make one second.
 */
#include "tests/game/ui/HudFixture.h"

#include "game/ui/UiGeometry.h"

#include <gtest/gtest.h>

namespace {

using Game::TimeScaleArbiter;
using Game::UI::ScreenPointOf;
using HudTesting::HudFixture;

// The markers of the shipped display, following points in front of the fixture's camera.
class UITargetsTest : public testing::Test {
protected:
    UITargetsTest() { f.StartLevel(); }
    // Viewport coordinates are fractions of the screen, so multiplying by its size gives pixels:
    // (0.5, 0.5) on a 1920 by 1080 screen becomes (960, 540). The depth in z is dropped.
    glm::vec2 Expected(const Runtime::Transform& point) const {
        const glm::vec3 viewport = f.camera->WorldToViewportPoint(point.position());
        return glm::vec2(viewport) * Runtime::Camera::ScreenSize();
    }
    static glm::vec2 Shown(const Game::UI::UIMarker& marker) {
        return ScreenPointOf(*marker.gameObject().GetComponent<Runtime::UI::RectTransform>());
    }

    HudFixture f;
};

TEST_F(UITargetsTest, AMarkerFollowsItsTargetWhileGameTimeStandsStill) {
    Runtime::Transform& point = f.Point("Enemy", {0, 0, 10});
    auto* marker = f.hud->uiTargets[0].Get();
    marker->Show(point, f.canvas, f.camera);
    f.LayOut();
    // A newly shown marker is already on its target; gliding applies to later moves.
    EXPECT_NEAR(glm::distance(Shown(*marker), Expected(point)), 0.0f, 0.5f);
    auto freeze = TimeScaleArbiter::Global().Freeze("test");
    point.SetPosition({2, 1, 10});
    f.Frames(3);
    const float early = glm::distance(Shown(*marker), Expected(point));
    EXPECT_GT(early, 1.0f); // gliding, not jumping
    f.Frames(20);
    EXPECT_LT(glm::distance(Shown(*marker), Expected(point)), 1.0f);
    EXPECT_LT(glm::distance(Shown(*marker), Expected(point)), early);
}

TEST_F(UITargetsTest, AMarkerGoesIdleWhenItsTargetIsHiddenOrItsPartDestroyed) {
    Runtime::Transform& point = f.Point("Grenade", {0, 0, 10});
    auto* marker = f.hud->uiTargets[0].Get();
    marker->Show(point, f.canvas, f.camera);
    // The marker is not told of this; it notices when the next frame runs.
    point.gameObject().SetActive(false);
    f.Frames();
    EXPECT_FALSE(marker->gameObject().activeSelf());
    EXPECT_FALSE(marker->HasTarget());

    // The idle marker is used again, now for a part, which shows that losing a target does not
    // retire it.
    Game::DestroyablePart& part = f.Part("Gunner", {1, 0, 10});
    marker->Show(part, f.canvas, f.camera);
    f.Frames();
    EXPECT_TRUE(marker->gameObject().activeSelf());
    // Zero hit points are enough to drop the target, although the part's object stays active.
    part.hp = 0;
    f.Frames();
    EXPECT_FALSE(marker->gameObject().activeSelf());
    EXPECT_EQ(marker->currentDestroyableTarget.Get(), nullptr);

    // The grenade's marker stays until the display hides it.
    Runtime::Transform& grenade = f.Point("Grenade", {0, 0, 10});
    auto* tap = f.hud->uiGrenadeTarget.Get();
    tap->Show(grenade, f.canvas, f.camera, false);
    grenade.gameObject().SetActive(false);
    f.Frames(2);
    EXPECT_TRUE(tap->gameObject().activeSelf());
}

TEST_F(UITargetsTest, APartWithoutAMarkerPointLeavesTheMarkerAsItWas) {
    Game::DestroyablePart& marked = f.Part("Head", {0, 0, 10});
    Game::DestroyablePart& bare = f.Part("Wheel", {1, 0, 10});
    // Without this point there is nothing to follow, so Show must return before touching the
    // current target. Clearing it first would lose the marker on Head.
    bare.transformForUiTarget = nullptr;
    auto* marker = f.hud->uiTargets[0].Get();
    marker->Show(marked, f.canvas, f.camera);
    marker->Show(bare, f.canvas, f.camera);
    EXPECT_EQ(marker->currentDestroyableTarget.Get(), &marked);
    EXPECT_TRUE(marker->gameObject().activeSelf());
}

TEST_F(UITargetsTest, MarkersAnimateTheirWay) {
    Runtime::Transform& point = f.Point("Enemy", {0, 0, 10});
    auto* marker = f.hud->uiTargets[0].Get();
    auto& rect = *marker->gameObject().GetComponent<Runtime::UI::RectTransform>();
    marker->Show(point, f.canvas, f.camera);
    // The entrance shrinks and turns the inner transform, while the pulse scales the outer one, so
    // both can run from the moment of Show.
    EXPECT_EQ(marker->innerTransform->scale, glm::vec2(3.0f));
    f.Frames(30);
    EXPECT_EQ(marker->innerTransform->scale, glm::vec2(1.0f)); // shrunk in 0.5 s
    EXPECT_FLOAT_EQ(marker->innerTransform->rotationZ, 180.0f);
    f.Frames(30);
    EXPECT_NEAR(rect.scale.x, 0.8f, 0.01f); // pulsing down to 0.8 in 1 s and back
    f.Frames(60);
    EXPECT_NEAR(rect.scale.x, 1.0f, 0.01f);
    marker->DisableTarget();
    // Half a second would have carried a running pulse about halfway back to 0.8.
    f.Frames(30);
    EXPECT_NEAR(rect.scale.x, 1.0f, 0.01f); // its animations stopped with it

    auto* boss = f.hud->bossTarget.Get();
    auto& bossRect = *boss->gameObject().GetComponent<Runtime::UI::RectTransform>();
    boss->Show(point, f.canvas, f.camera);
    // 75 frames are 1.25 s, half of the 2.5 s, so the scale has gone half the way from 1 to 0.5,
    // to 0.75. The 90 frames that follow end at 2.75 s, past the end, where it stays at 0.5.
    f.Frames(75);
    EXPECT_NEAR(bossRect.scale.x, 0.75f, 0.01f); // linear to 0.5 over 2.5 s
    f.Frames(90);
    EXPECT_FLOAT_EQ(bossRect.scale.x, 0.5f);

    auto* tap = f.hud->uiGrenadeTarget.Get();
    tap->Show(point, f.canvas, f.camera, true);
    auto freeze = TimeScaleArbiter::Global().Freeze("grenade");
    f.Frames(30); // 0.5 s of real time: the pulse is at its top while game time stands still
    EXPECT_NEAR(tap->innerTransform->scale.x, 1.4f, 0.02f);
}

} // namespace
