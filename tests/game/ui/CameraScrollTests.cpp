/*
 * Drives the level map's scrolling camera with simulated fingers and checks where the camera ends
 * up. The fixture builds the scene on a small fixed screen. Swipes go through the test host frame
 * by frame, so a drag first moves the camera and then leaves a speed that decays in later frames.
 * Other tests call Move and Advance directly, where exact numbers or the clamping matter. The last
 * test reads back rendered pixels, to tie the camera's position to what is drawn.
 */
#include "game/ui/CameraScroll.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Device.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/testing/TestHost.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDrawList.h"
#include "runtime/ui/UiDriver.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using VidoVire::CameraScroll;
using VidoVire::LevelMapScene;

constexpr glm::ivec2 kScreen{270, 480};

// The level map on a 270 x 480 screen, its camera at the first level.
class LevelMapTest : public ::testing::Test {
protected:
    // The device is set before the scene is built, so that the scene and its layout both see the
    // 270 x 480 screen. One frame then runs before the canvases are laid out.
    LevelMapTest() {
        Runtime::Device device;
        device.screenWidth = kScreen.x;
        device.screenHeight = kScreen.y;
        device.safeArea = {0.0f, 0.0f, static_cast<float>(kScreen.x), static_cast<float>(kScreen.y)};
        Runtime::SetCurrentDevice(device);
        scene = VidoVire::BuildLevelMapScene(host.world());
        scroll = scene.scroll;
        host.RunFrames(1);
        (void)Runtime::UI::Canvas::LayoutAll(host.world(), glm::vec2(kScreen));
    }
    // The current device is global state, so the default is put back for whichever test runs next.
    ~LevelMapTest() override { Runtime::SetCurrentDevice(Runtime::Device{}); }

    [[nodiscard]] float Height() const { return scene.camera->transform().position().y; }

    // A finger from `from` moved by `delta` screen pixels over `moves` frames, then lifted.
    void Swipe(glm::vec2 from, glm::vec2 delta, int moves) {
        // Press, moves and release each get a frame of their own. The last move has factor 1 and
        // already ends at from + delta, so the release adds no distance. The casts keep the
        // division out of integers, where 1 / 6 would be 0. A drag of -240 over 6 moves goes -40
        // pixels a frame.
        host.PointerDown(from);
        host.RunFrames(1);
        for (int i = 1; i <= moves; ++i) {
            host.PointerMove(from + delta * (static_cast<float>(i) / static_cast<float>(moves)));
            host.RunFrames(1);
        }
        host.PointerUp(from + delta);
        host.RunFrames(1);
    }

    // Declared before the scene and the scroll pointer, so the host and its world are destroyed
    // after them.
    Runtime::TestHost host;
    LevelMapScene scene;
    CameraScroll* scroll = nullptr;
};

TEST_F(LevelMapTest, ATapLeavesNoInertiaAndTheCameraStill) {
    // Takes the camera into the map first, where the clamp at minCameraPos could not hide a drift
    // downwards.
    scroll->Move(20.0f);
    const float before = Height();
    host.PointerDown({135, 240});
    host.RunFrames(2);
    EXPECT_TRUE(scroll->touch);
    host.PointerUp({135, 240});
    host.RunFrames(10);
    EXPECT_FALSE(scroll->touch);
    // Exactly zero, with no samples left over, so nothing can start moving the camera later.
    EXPECT_EQ(scroll->averageDragSpeed, 0.0f);
    EXPECT_TRUE(scroll->averageSpeed.empty());
    EXPECT_EQ(Height(), before);
}

TEST_F(LevelMapTest, DraggingDownTheScreenScrollsUpTheMapAndInertiaCarriesOn) {
    Swipe({135, 400}, {0, -240}, 6);
    const float released = Height();
    EXPECT_GT(released, 0.0f);
    // Each move was a twelfth of the viewport's height; the frame of the release decayed it once.
    EXPECT_NEAR(scroll->averageDragSpeed, -(40.0f / 480.0f) * CameraScroll::kDecay, 1e-5f);
    // With a decay of 0.92, a speed of about 0.077 falls to about 0.006 in 30 frames. That is
    // still above the 0.001 at which it stops, so the map is still gliding here.
    host.RunFrames(30);
    EXPECT_GT(Height(), released);
    EXPECT_EQ(scene.camera->transform().position().x, 0.0f);
    EXPECT_EQ(scene.camera->transform().position().z, -10.0f);
}

TEST_F(LevelMapTest, TheCameraStaysWithinItsBoundsWhateverTheDrag) {
    const struct {
        const char* name;
        glm::vec2 from;
        glm::vec2 delta;
        float bound;
    } cases[] = {
        {"up the map, past its top", {135, 470}, {0, -460}, scroll->maxCameraPos},
        {"down the map, past its start", {135, 10}, {0, 460}, scroll->minCameraPos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bounds must hold after each swipe, but the exact end is only expected after four.
        // 460 pixels in 3 moves is about 0.32 of the screen a frame, which decays to 0.001 in
        // about 70 frames, so 120 are enough to come to rest. The second case starts where the
        // first one ended, at the top.
        for (int swipe = 0; swipe < 4; ++swipe) {
            Swipe(c.from, c.delta, 3);
            host.RunFrames(120);
            EXPECT_GE(Height(), scroll->minCameraPos);
            EXPECT_LE(Height(), scroll->maxCameraPos);
        }
        EXPECT_EQ(Height(), c.bound);
    }
    scroll->Move(-1.0e6f);
    EXPECT_EQ(Height(), scroll->minCameraPos);
    scroll->Move(1.0e6f);
    EXPECT_EQ(Height(), scroll->maxCameraPos);
}

TEST_F(LevelMapTest, InertiaDecaysByItsFactorEachFrameUntilAtMostTheResetThenStops) {
    // A positive speed lowers the camera, as the upward swipe's speed was negative, so the run
    // starts well above the lower bound. A clamp on the way would break the expected heights.
    scroll->Move(30.0f);
    scroll->averageDragSpeed = 0.01f;
    float expected = 0.01f;
    int frames = 0;
    // Mirrors one Advance: the camera moves by the speed it had, and only then does the speed
    // decay. After 27 frames the speed is about 0.00105, still above the limit; the 28th brings it
    // to about 0.00097.
    while (std::abs(expected) > scroll->resetDragAt) {
        const float before = Height();
        scroll->Advance(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(Height(), before + expected * (1.0f / 60.0f) * scroll->scrollSpeed);
        expected *= CameraScroll::kDecay;
        EXPECT_EQ(scroll->averageDragSpeed, expected);
        ++frames;
    }
    EXPECT_EQ(frames, 28); // 0.01 x 0.92^28 is the first at or below 0.001
    const float stopped = Height();
    // The decayed speed is small but not yet zero. One more call clears it without moving the
    // camera.
    scroll->Advance(1.0f / 60.0f);
    EXPECT_EQ(scroll->averageDragSpeed, 0.0f);
    EXPECT_EQ(Height(), stopped);
}

TEST_F(LevelMapTest, InvertedBoundsAreAConfigurationErrorAndTheCameraStaysStill) {
    Testing::LogCapture log;
    scroll->minCameraPos = 10.0f;
    scroll->maxCameraPos = 5.0f;
    const glm::vec3 before = scene.camera->transform().position();
    Swipe({135, 400}, {0, -240}, 4);
    host.RunFrames(20);
    scroll->Move(3.0f);
    EXPECT_EQ(scene.camera->transform().position(), before);
    // 26 frames and a direct Move all meet the inverted bounds, yet the error is logged once.
    EXPECT_EQ(log.Count("is above maxCameraPos"), 1U);
}

TEST_F(LevelMapTest, TheDriversDragScrollsTheMap) {
    Runtime::UI::UiDriver driver(*host.world().FindObjectOfType<Runtime::UI::EventSystem>(true));
    host.RunFrames(1);
    const auto dragged = driver.Drag("LevelMapCanvas/Scroll", {0, -200});
    ASSERT_TRUE(dragged) << dragged.message;
    EXPECT_GT(Height(), 0.0f);
}

// The map before and after a drag, read back: the first level's marker leaves the lower half and
// a higher one comes into the middle.
TEST_F(LevelMapTest, TheMapMovesOnTheScreenWithADrag) {
    std::string error;
    auto renderer = Runtime::CreateHeadlessRenderer(kScreen, &error);
    if (!renderer)
        GTEST_SKIP() << "no headless renderer: " << error;
    // Canvas drawing is collected into a list first, and the scene is then rendered with that
    // list. No frame is run, so the camera stands still between a height check and its picture.
    // Pictures are written out only when the environment variable names a folder.
    const auto draw = [&](const char* name) {
        Runtime::UI::UiDrawList list;
        Runtime::UI::Canvas::DrawAll(host.world(), glm::vec2(kScreen), list);
        Runtime::SceneRenderer(*renderer).Render(host.world(), &list);
        auto pixels = renderer->ReadPixels();
        EXPECT_TRUE(pixels.has_value());
        if (const char* folder = std::getenv("ROVANTO_SHOTS"); folder != nullptr && pixels)
            (void)Runtime::WritePng(*pixels, std::filesystem::path(folder) / (std::string(name) + ".png"));
        return pixels ? *pixels : Runtime::Image{};
    };
    const Testing::Rgba grass = Testing::ToRgba({0.16f, 0.42f, 0.22f, 1.0f});
    const Testing::Rgba marker = Testing::ToRgba({0.9f, 0.3f, 0.25f, 1.0f});
    // The first marker sits at the screen's centre (the camera looks at level 1); a point to its
    // left, off the road, is grass.
    const glm::vec2 centre{135, 240};
    const glm::vec2 offRoad{30, 240};
    const auto before = draw("level-map-before");
    EXPECT_TRUE(Testing::Near(Testing::PixelAt(before, centre), marker, 6)) << Testing::PixelAt(before, centre);
    EXPECT_TRUE(Testing::Near(Testing::PixelAt(before, offRoad), grass, 6)) << Testing::PixelAt(before, offRoad);

    Swipe({135, 400}, {0, -240}, 6);
    // Lets the glide end before the height is read: from a twelfth of the screen a frame, the
    // speed reaches 0.001 after about 54 decays.
    host.RunFrames(90);
    const float height = Height();
    ASSERT_GT(height, 5.0f);
    const auto after = draw("level-map-after");
    // The camera now looks between markers or at another: the first one is below the screen.
    const glm::vec3 first = scene.camera->WorldToViewportPoint(scene.markers[0]->transform().position());
    EXPECT_LT(first.y, 0.0f);
    EXPECT_NE(before.pixels, after.pixels);
    // The nearest marker to the centre is drawn where the camera puts it.
    const int nearest = static_cast<int>(std::lround(height / LevelMapScene::kSpacing));
    const glm::vec3 at = scene.camera->WorldToViewportPoint(scene.markers[nearest]->transform().position());
    const glm::vec2 pixel{at.x * kScreen.x, at.y * kScreen.y};
    const auto shown = Testing::PixelAt(after, pixel);
    // Indices start at 0 and levels at 1, so index 4 is level 5, which has the milestone colour.
    const bool milestone = (nearest + 1) % 5 == 0;
    EXPECT_TRUE(Testing::Near(shown, milestone ? Testing::ToRgba({0.98f, 0.78f, 0.18f, 1.0f}) : marker, 6))
        << shown << " at level " << nearest + 1;
}

} // namespace
