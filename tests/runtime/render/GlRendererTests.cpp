/*
 * Renders small hand-built frames with a headless renderer and compares single pixels with the
 * expected colours. A test fills a RenderFrame, Draw renders it and reads the image back, and
 * ScreenOf projects a world point through the same camera data to tell which pixel to look at. The
 * renderer is shared by the whole suite, so its size is set again before each test. Exact
 * comparison is used where a plain colour is expected, and a tolerance where lighting, fog or
 * blending computes it.
 */
#include "runtime/render/RendererFactory.h"

#include "tests/support/PixelProbe.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Runtime::CameraView;
using Runtime::MeshDraw;
using Runtime::PrimitiveType;
using Runtime::RenderFrame;
using Testing::Near;
using Testing::PixelAt;
using Testing::ToRgba;

constexpr glm::ivec2 kSize{320, 240};
const glm::vec4 kSky{0.2f, 0.4f, 0.6f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// One software-GL context for the whole program: making one costs more than the frames drawn here.
class GlRendererTests : public ::testing::Test {
protected:
    // The factory's owning pointer is released into a raw static, so the suite owns the renderer
    // until TearDownTestSuite deletes it. A failed creation leaves null here together with the
    // error text.
    static void SetUpTestSuite() {
        std::string error;
        renderer_ = Runtime::CreateHeadlessRenderer(kSize, &error).release();
        ASSERT_NE(renderer_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    // The null check is repeated because a failed suite set-up would otherwise let the tests
    // dereference null. The size is restored because a test may have changed it, as the last one
    // does.
    void SetUp() override {
        ASSERT_NE(renderer_, nullptr);
        renderer_->SetSize(kSize);
    }

    // A camera at z = -10 looking along +z, under a sky colour.
    static RenderFrame Scene() {
        RenderFrame frame;
        frame.settings.skyColor = kSky;
        CameraView camera;
        camera.position = {0, 0, -10};
        frame.cameras.push_back(camera);
        return frame;
    }
    // The cube mesh spans -0.5 to 0.5, so size is the full edge length: the default of 2 reaches 1
    // unit either side of position. The matrix scales first and then translates, which keeps
    // position unscaled.
    static MeshDraw Box(glm::vec3 position, glm::vec4 color, float size = 2.0f, bool lit = false) {
        MeshDraw draw;
        draw.mesh = Runtime::GetPrimitiveMesh(PrimitiveType::Cube);
        draw.localToWorld = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(size));
        draw.color = color;
        draw.lit = lit;
        return draw;
    }
    // Uses kSize and not the renderer's current size, so it holds only while the target has that
    // size. Converting to vec2 drops the distance.
    static glm::vec2 ScreenOf(const RenderFrame& frame, glm::vec3 world, std::size_t camera = 0) {
        const auto& c = frame.cameras[camera];
        return glm::vec2(c.projection.WorldToScreenPoint(c.position, c.rotation, glm::vec2(kSize), world));
    }
    static Runtime::Image Draw(const RenderFrame& frame) {
        renderer_->Render(frame);
        auto image = renderer_->ReadPixels();
        // ASSERT macros return void and cannot be used in a function with a result, so a failed
        // read is recorded here and an empty image is returned.
        EXPECT_TRUE(image.has_value());
        return image ? *image : Runtime::Image{};
    }

    static Runtime::IRenderer* renderer_;
};
Runtime::IRenderer* GlRendererTests::renderer_ = nullptr;

TEST_F(GlRendererTests, ColouredBoxIsWhereTheCameraSeesIt) {
    RenderFrame frame = Scene();
    const glm::vec3 centre{3, 1, 0};
    frame.meshes.push_back(Box(centre, kRed));
    const auto image = Draw(frame);
    ASSERT_EQ(image.width, kSize.x);
    ASSERT_EQ(image.height, kSize.y);

    EXPECT_EQ(PixelAt(image, ScreenOf(frame, centre)), ToRgba(kRed));
    // Just inside and just outside the box's front face (at z = -1).
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, centre + glm::vec3(0.9f, 0.9f, -1))), ToRgba(kRed));
    // The front face spans x from 2 to 4, so 3 + 1.2 is past its right edge.
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, centre + glm::vec3(1.2f, 0, -1))), ToRgba(kSky));
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {-3, -1, 0})), ToRgba(kSky));
}

TEST_F(GlRendererTests, NearerBoxHidesFartherOneWhateverTheOrder) {
    RenderFrame frame = Scene();
    // The nearer green box is submitted first, so painting in submission order would leave red on
    // top; depth has to decide.
    frame.meshes.push_back(Box({0, 0, -4}, {0, 1, 0, 1}, 1.0f));
    frame.meshes.push_back(Box({0, 0, 0}, kRed, 4.0f));
    const auto image = Draw(frame);
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {0, 0, 0})), ToRgba({0, 1, 0, 1}));
    // This point is on the red front face, at z = -2, and far enough from the centre to clear the
    // small green box.
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {1.5f, 1.5f, -2})), ToRgba(kRed));
}

TEST_F(GlRendererTests, LightingShadesTheFacesByTheLight) {
    RenderFrame frame = Scene();
    frame.settings.light.direction = {0, 0, 1}; // straight into the front faces
    frame.settings.ambientLight = {0.2f, 0.2f, 0.2f, 1};
    frame.cameras[0].position = {-6, 0, -10};
    // Standing to the left and turned 30 degrees towards +x, the camera sees both the front and
    // the left face.
    frame.cameras[0].rotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    frame.meshes.push_back(Box({0, 0, 0}, {1, 1, 1, 1}, 2.0f, true));
    const auto image = Draw(frame);
    // The front face gets the full light, the left face (facing -x) only the ambient light.
    EXPECT_TRUE(Near(PixelAt(image, ScreenOf(frame, {0.2f, 0, -1})), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(PixelAt(image, ScreenOf(frame, {-1, 0, 0.2f})), ToRgba({0.2f, 0.2f, 0.2f, 1})));

    // With the light off the front face drops to the ambient level too.
    frame.settings.lightEnabled = false;
    const auto dark = Draw(frame);
    EXPECT_TRUE(Near(PixelAt(dark, ScreenOf(frame, {0.2f, 0, -1})), ToRgba({0.2f, 0.2f, 0.2f, 1})));
}

TEST_F(GlRendererTests, LinearFogFadesWithDistance) {
    RenderFrame frame = Scene();
    // Fog runs from distance 10 to 30. The camera is at z = -10, so the front faces at z = -3, 10
    // and 38 are 7, 20 and 48 away. The middle one gets (20 - 10) / (30 - 10) = 0.5, an even mix
    // of red and blue.
    frame.settings.fog = {true, {0, 0, 1, 1}, 10.0f, 30.0f};
    frame.meshes.push_back(Box({-3, 0, -2}, kRed));   // nearer than the fog's start
    frame.meshes.push_back(Box({3, 0, 11}, kRed));    // half way into the fog (front face 20 away)
    frame.meshes.push_back(Box({0, 3, 40}, kRed, 4)); // beyond its end
    const auto image = Draw(frame);
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {-3, 0, -3})), ToRgba(kRed));
    EXPECT_TRUE(Near(PixelAt(image, ScreenOf(frame, {3, 0, 10})), {128, 0, 127, 255}, 12));
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {0, 3, 38})), ToRgba({0, 0, 1, 1}));
}

TEST_F(GlRendererTests, TransparentMeshBlendsOverWhatIsBehind) {
    RenderFrame frame = Scene();
    frame.meshes.push_back(Box({0, 0, 0}, kRed, 3.0f));
    MeshDraw glass = Box({0, 0, -3}, {0, 0, 1, 0.5f}, 1.0f);
    glass.transparent = true;
    frame.meshes.insert(frame.meshes.begin(), glass); // submitted first, still drawn after the opaque box
    const auto image = Draw(frame);
    // Half of blue over half of red gives 128 in both channels. Blended before the red box was
    // drawn, the glass would have mixed with the sky instead.
    EXPECT_TRUE(Near(PixelAt(image, ScreenOf(frame, {0, 0, -3.5f})), {128, 0, 128, 255}, 2));
}

TEST_F(GlRendererTests, OutlineBandsTheSilhouetteOnly) {
    RenderFrame frame = Scene();
    MeshDraw box = Box({0, 0, 0}, kRed);
    box.outline = true;
    box.outlineColor = {1, 1, 1, 1};
    box.outlineWidth = 4.0f;
    frame.meshes.push_back(box);
    const auto image = Draw(frame);
    // The middle of the front face's right edge. With a band 4 pixels wide, 2 pixels outside is
    // outline, 8 outside is sky again, and 3 inside must keep the box's own colour.
    const glm::vec2 edge = ScreenOf(frame, {1, 0, -1});
    EXPECT_EQ(PixelAt(image, edge + glm::vec2(2, 0)), (Testing::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(image, edge - glm::vec2(3, 0)), ToRgba(kRed));
    EXPECT_EQ(PixelAt(image, edge + glm::vec2(8, 0)), ToRgba(kSky));
}

TEST_F(GlRendererTests, CamerasDrawTheirLayersIntoTheirRectangles) {
    RenderFrame frame = Scene();
    MeshDraw onLayer5 = Box({0, 0, 0}, kRed, 3.0f);
    onLayer5.layer = 5;
    frame.meshes.push_back(onLayer5);
    // The mask holds one bit per layer: the main camera sees everything but layer 5, and the inset
    // below sees layer 5 alone.
    frame.cameras[0].cullingMask = ~(1u << 5);
    // Copied so that the inset shares the pose and differs only in what is set below.
    CameraView inset = frame.cameras[0];
    inset.projection.rect = {0.0f, 0.0f, 0.5f, 0.5f};
    inset.clearFlags = Runtime::CameraClearFlags::SolidColor;
    inset.backgroundColor = {0, 1, 0, 1};
    inset.cullingMask = 1u << 5;
    frame.cameras.push_back(inset);
    const auto image = Draw(frame);
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {0, 0, 0}, 0)), ToRgba(kSky)); // the main camera skips layer 5
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {0, 0, 0}, 1)), ToRgba(kRed));
    // Near the corner of the inset, away from the box, so its own background shows and not the
    // sky.
    EXPECT_EQ(PixelAt(image, {5, 5}), ToRgba({0, 1, 0, 1}));
    // The count is of meshes drawn per camera: the main camera skips the box and the inset draws
    // it once.
    EXPECT_EQ(renderer_->LastFrameStats().meshes, 1);
}

TEST_F(GlRendererTests, LinesAndParticlesFaceTheCamera) {
    RenderFrame frame = Scene();
    Runtime::LineDraw line;
    line.points = {{-4, -2, 0}, {4, -2, 0}};
    line.startWidth = line.endWidth = 0.5f;
    line.startColor = line.endColor = {0, 1, 0, 1};
    frame.lines.push_back(line);
    frame.billboards.push_back({{0, 2, 0}, 1.0f, {1, 1, 0, 1}, 0});
    const auto image = Draw(frame);
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {2, -2, 0})), ToRgba({0, 1, 0, 1}));
    // A width of 0.5 reaches only 0.25 either side of y = -2, so y = -2.5 is already off the line.
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {2, -2.5f, 0})), ToRgba(kSky));
    EXPECT_EQ(PixelAt(image, ScreenOf(frame, {0.3f, 2.3f, 0})), ToRgba({1, 1, 0, 1}));
}

TEST_F(GlRendererTests, NoCameraLeavesTheFrameBlackAndResizeChangesTheTarget) {
    renderer_->SetSize({64, 32});
    // The frame has a mesh but no camera, so nothing views it and not even a sky colour is
    // painted.
    RenderFrame frame;
    frame.meshes.push_back(Box({0, 0, 0}, kRed));
    renderer_->Render(frame);
    const auto image = renderer_->ReadPixels();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(PixelAt(*image, {32, 16}), (Testing::Rgba{0, 0, 0, 255}));
}

} // namespace
