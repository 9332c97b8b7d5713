/*
 * Checks that WriteScreenshot saves the last frame a renderer drew, by reading the PNG back and
 * comparing its size and one pixel. It also checks the refusals, before any frame is drawn and
 * with a renderer that keeps no pixels.
 */
#include "runtime/render/Screenshot.h"

#include "runtime/render/NullRenderer.h"
#include "runtime/render/RendererFactory.h"

#include "tests/support/PixelProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenshotTests, LastFrameIsWrittenAsPng) {
    std::string error;
    auto renderer = Runtime::CreateHeadlessRenderer({48, 32}, &error);
    ASSERT_NE(renderer, nullptr) << error;
    Testing::TempDir dir;
    EXPECT_FALSE(Runtime::WriteScreenshot(*renderer, dir / "early.png", &error)); // nothing drawn yet

    Runtime::RenderFrame frame;
    frame.settings.skyColor = {1, 0.5f, 0, 1};
    frame.cameras.emplace_back();
    renderer->Render(frame);
    ASSERT_TRUE(Runtime::WriteScreenshot(*renderer, dir / "frame.png", &error)) << error;
    const auto read = Runtime::ReadImage(dir / "frame.png", &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->width, 48);
    EXPECT_EQ(read->height, 32);
    // The sky's green of 0.5 becomes 0.5 * 255 = 127.5, which must round up to 128.
    EXPECT_EQ(Testing::PixelAt(*read, {3, 3}), (Testing::Rgba{255, 128, 0, 255}));
}

TEST(ScreenshotTests, NullRendererHasNoPixelsToSave) {
    Runtime::NullRenderer renderer;
    // Rendering first shows that the refusal comes from the renderer and not from a missing Render
    // call.
    renderer.Render({});
    Testing::TempDir dir;
    std::string error;
    EXPECT_FALSE(Runtime::WriteScreenshot(renderer, dir / "frame.png", &error));
    EXPECT_NE(error.find("no frame"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "frame.png"));
}

} // namespace
