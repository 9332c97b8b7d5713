/*
 * Renders a canvas offscreen and checks single pixels of the result, so layout, draw list and
 * renderer are tested as one chain. The suite shares one renderer, while the world and its canvas
 * are built anew for each test. Draw sizes the renderer, gathers the draw list, renders it and
 * reads the pixels back; the tests then probe points inside and outside the expected rectangle,
 * with y pointing up.
 */
#include "runtime/objects/World.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"

#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Runtime::UI;
using Testing::PixelAt;
using Testing::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};

// A canvas drawn by the headless renderer: its frames are read back and probed.
class CanvasPixelTests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // release() hands ownership to the raw static pointer, which TearDownTestSuite deletes.
        renderer_ = Runtime::CreateHeadlessRenderer({100, 100}, &error).release();
        ASSERT_NE(renderer_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }
    void SetUp() override {
        // A failed assertion in SetUpTestSuite returns from that function only, so the pointer is
        // checked again before a test uses it.
        ASSERT_NE(renderer_, nullptr);
        canvas = &root.AddComponent<Canvas>();
        canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {400, 300};
        // 0 scales by width alone: an 800 x 500 screen gives 800 / 400 = 2, and the height ratio
        // plays no part.
        canvas->matchWidthOrHeight = 0.0f;
        auto& badge = CreateUiObject(root, "Badge");
        // 100 x 60 reference units, 20 in from the top-right corner.
        RectOf(badge).layout = {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 60}};
        image = &badge.AddComponent<Image>();
        image->colour = {1, 0, 0, 1};
    }

    // The frame's interface as the loop's render hook gathers it.
    Runtime::Image Draw(glm::ivec2 size) {
        renderer_->SetSize(size);
        UiDrawList list;
        Canvas::DrawAll(world, glm::vec2(size), list);
        Runtime::RenderFrame frame;
        // The frame holds a pointer, so the list has to outlive the Render call.
        frame.ui = &list;
        renderer_->Render(frame);
        auto pixels = renderer_->ReadPixels();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(pixels.has_value());
        return pixels ? *pixels : Runtime::Image{};
    }

    static Runtime::IRenderer* renderer_;
    Runtime::World world;
    // Initialised from world, so it must stay declared after it.
    Runtime::GameObject& root = CreateUiObject(world, "Canvas");
    Canvas* canvas = nullptr;
    Image* image = nullptr;
};
Runtime::IRenderer* CanvasPixelTests::renderer_ = nullptr;

TEST_F(CanvasPixelTests, AnAnchoredImageFillsItsRectangleAtTwoScreenSizes) {
    const struct {
        glm::ivec2 screen;
        Rect expected; // screen pixels
    } cases[] = {
        {{400, 300}, {{280, 220}, {380, 280}}},
        {{800, 500}, {{560, 340}, {760, 460}}}, // twice the width: twice the scale, still at the corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const auto frame = Draw(c.screen);
        ASSERT_EQ(frame.width, c.screen.x);
        const Rect& r = c.expected;
        EXPECT_EQ(PixelAt(frame, r.Center()), kRed);
        // The probes keep 2 pixels away from the edges, so rounding at the border cannot decide
        // the result.
        EXPECT_EQ(PixelAt(frame, r.min + glm::vec2(2)), kRed);
        EXPECT_EQ(PixelAt(frame, r.max - glm::vec2(2)), kRed);
        EXPECT_EQ(PixelAt(frame, r.min - glm::vec2(2)), kBlack);
        EXPECT_EQ(PixelAt(frame, r.max + glm::vec2(2)), kBlack);
        EXPECT_EQ(PixelAt(frame, {r.min.x - 2, r.Center().y}), kBlack);
    }
}

TEST_F(CanvasPixelTests, ARadialFillOfAQuarterCoversOneQuadrant) {
    image->type = ImageType::Filled;
    image->fillMethod = FillMethod::Radial360;
    image->fillOrigin = static_cast<int>(RadialOrigin::Top);
    image->SetFillAmount(0.25f);
    const auto frame = Draw({400, 300});
    // The image spans (280,220)..(380,280); clockwise from the top fills its top-right quarter.
    EXPECT_EQ(PixelAt(frame, {355, 265}), kRed);
    // Just right of and above the centre (330,250), so the wedge has to start at the middle of the
    // image.
    EXPECT_EQ(PixelAt(frame, {332, 252}), kRed);
    EXPECT_EQ(PixelAt(frame, {378, 278}), kRed);
    EXPECT_EQ(PixelAt(frame, {305, 265}), kBlack);
    EXPECT_EQ(PixelAt(frame, {305, 235}), kBlack);
    EXPECT_EQ(PixelAt(frame, {355, 235}), kBlack);
}

} // namespace
