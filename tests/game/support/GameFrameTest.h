#pragma once

#include "game/GameController.h"
#include "game/ui/UIController.h"
#include "localization/label/Label.h"
#include "runtime/image/Image.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiDrawList.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace GameTesting {

// A headless renderer shared by every test of a suite, drawing at a quarter of the phone's size;
// without one the tests skip. Set ROVANTO_SHOTS to a folder to keep the frames as PNG files.
class HeadlessFrameTest : public ::testing::Test {
protected:
    static constexpr glm::ivec2 kSize{270, 480};

    static void SetUpTestSuite() {
        std::string error;
        Renderer() = Runtime::CreateHeadlessRenderer(kSize, &error);
        if (!Renderer())
            GTEST_SKIP() << "no headless renderer: " << error;
        // Labels draw with the face they chose, as in the game.
        Velmora::Localization::Label::FontIds() = [](const Velmora::Localization::Font& face) {
            return Renderer() ? Renderer()->AddFont(face) : 0U;
        };
    }
    static void TearDownTestSuite() {
        Velmora::Localization::Label::FontIds() = nullptr;
        Renderer().reset();
    }
    void SetUp() override {
        if (!Renderer())
            GTEST_SKIP();
    }

    // The world's frame (scene and interface), read back.
    static Runtime::Image Frame(const Runtime::World& world, const std::string& name) {
        Runtime::UI::UiDrawList list;
        Runtime::UI::Canvas::DrawAll(world, glm::vec2(kSize), list);
        Runtime::SceneRenderer scene(*Renderer());
        scene.Render(world, &list);
        auto pixels = Renderer()->ReadPixels();
        EXPECT_TRUE(pixels.has_value());
        if (const char* folder = std::getenv("ROVANTO_SHOTS"); folder != nullptr && pixels)
            (void)Runtime::WritePng(*pixels, std::filesystem::path(folder) / (name + ".png"));
        return pixels ? *pixels : Runtime::Image{};
    }

    static std::unique_ptr<Runtime::IRenderer>& Renderer() {
        static std::unique_ptr<Runtime::IRenderer> renderer;
        return renderer;
    }
};

// The started game's frame: the small content with the window templates.
class GameFrameTest : public HeadlessFrameTest {
protected:
    void SetUp() override {
        HeadlessFrameTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(game.Start());
        ui = game.Controller()->uiController;
    }

    Runtime::Image Frame(const std::string& name) { return HeadlessFrameTest::Frame(game.host->world(), name); }

    GameFixture game{SmallContent(), ResultWindowTemplates()};
    Game::UI::UIController* ui = nullptr;
};

} // namespace GameTesting
