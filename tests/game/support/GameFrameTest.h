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

// The started game's frame (scene and interface) drawn headless at a quarter of the phone's size
// and read back. Set ROVANTO_SHOTS to a folder to keep the frames as PNG files. One renderer
// serves every test of a suite; without one the tests skip.
class GameFrameTest : public ::testing::Test {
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
        ASSERT_TRUE(game.Start());
        ui = game.Controller()->uiController;
    }

    Runtime::Image Frame(const std::string& name) {
        Runtime::UI::UiDrawList list;
        Runtime::UI::Canvas::DrawAll(game.host->world(), glm::vec2(kSize), list);
        Runtime::SceneRenderer scene(*Renderer());
        scene.Render(game.host->world(), &list);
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

    GameFixture game{SmallContent(), ResultWindowTemplates()};
    Game::UI::UIController* ui = nullptr;
};

} // namespace GameTesting
