/*
 * Draws the game's interface with a headless renderer and checks single pixels while the purchase
 * sheet is open. The scripted purchase has no answer of its own, so the sheet stays until a test
 * clicks Buy or Cancel through the driver. The sales tests sample a point before the sheet opens,
 * compare it with the shaded colour once it is open, and after the click check both the picture
 * and the save.
 */
#include "tests/game/iap/IapGame.h"

#include "runtime/render/RendererFactory.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

namespace GameTesting {
namespace {

using Testing::Near;
using Testing::PixelAt;
using Testing::Rgba;

constexpr glm::ivec2 kScreen{360, 640};
// The sheet's "Buy" button and a point above the sheet, in screen pixels (origin bottom-left).
constexpr glm::vec2 kBuyButton{180, 75};
constexpr glm::vec2 kAboveSheet{180, 420};
const Rgba kSheetGreen{0, 135, 84, 255};

Rgba Dimmed(const Rgba& under) {
    // The sheet's shade: black at 0.55 over what is below.
    const auto dim = [](int c) {
        // What remains is 1 - 0.55 = 0.45 of each channel, and adding 0.5 before the cast rounds
        // to the nearest value: 255 gives 114.75 + 0.5, cut to 115.
        return static_cast<int>(c * 0.45f + 0.5f);
    };
    return {dim(under.r), dim(under.g), dim(under.b), 255};
}

// The game with the headless renderer: frames of its interface are read back and probed.
class PurchaseSheetPixelTest : public ::testing::Test {
protected:
    PurchaseSheetPixelTest() : game(R"("purchase": {"delay": null})") {
        std::string error;
        renderer = Runtime::CreateHeadlessRenderer(kScreen, &error);
        // A constructor cannot use ASSERT, so a missing renderer is only recorded here and each
        // test checks the pointer again before drawing.
        EXPECT_NE(renderer, nullptr) << error;
        EXPECT_TRUE(game.game.Start());
        game.Frames(10);
        ui = game.game.Controller()->uiController;
        // Needs the started game, since the event system is looked up in its world and
        // dereferenced at once.
        driver.emplace(*game.game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
    }

    Runtime::Image Draw() {
        renderer->SetSize(kScreen);
        Runtime::UI::UiDrawList list;
        Runtime::UI::Canvas::DrawAll(game.game.host->world(), glm::vec2(kScreen), list);
        Runtime::RenderFrame frame;
        // The frame is given the interface and no scene, so a pixel depends on the canvases alone.
        // It holds the list by pointer, so the list must live until Render returns.
        frame.ui = &list;
        renderer->Render(frame);
        auto pixels = renderer->ReadPixels();
        EXPECT_TRUE(pixels.has_value());
        // A failed read fails the test above and returns an empty image.
        return pixels ? *pixels : Runtime::Image{};
    }

    IapGame game;
    std::unique_ptr<Runtime::IRenderer> renderer;
    // Points into the running game's controller, so it is valid only until that game restarts or
    // ends.
    Game::UI::UIController* ui = nullptr;
    std::optional<Runtime::UI::UiDriver> driver;
};

TEST_F(PurchaseSheetPixelTest, TheSheetOverTheNoAdsModalSellsItAndTheModalGoes) {
    ASSERT_NE(renderer, nullptr);
    ui->noAdsModal->Show();
    game.Frames(2);
    // The unshaded colour of the modal, kept as the base for the shaded check and to show later
    // that the modal has gone.
    const auto offer = PixelAt(Draw(), kAboveSheet);
    ui->noAdsModal->BuyButton();
    game.Frames(3);
    ASSERT_TRUE(game.store->IsSheetOpen());
    EXPECT_EQ(driver->ShownText("PurchaseSheet/Panel/Price"), std::optional<std::string>("US$2.99"));
    const auto sheet = Draw();
    EXPECT_TRUE(Near(PixelAt(sheet, kBuyButton), kSheetGreen, 4)) << PixelAt(sheet, kBuyButton);
    EXPECT_TRUE(Near(PixelAt(sheet, kAboveSheet), Dimmed(offer), 4))
        << PixelAt(sheet, kAboveSheet) << " over " << offer;

    const auto clicked = driver->Click("PurchaseSheet/Panel/Buy");
    ASSERT_TRUE(clicked) << clicked.message;
    game.Frames(10);
    EXPECT_FALSE(game.store->IsSheetOpen());
    EXPECT_FALSE(ui->noAdsModal->isVisible);
    EXPECT_TRUE(game.game.Save().noAdsIAPBought);
    const auto after = Draw();
    // The wider tolerance of 20 makes this check stricter: a colour merely close to the green
    // still fails it.
    EXPECT_FALSE(Near(PixelAt(after, kBuyButton), kSheetGreen, 20));
    EXPECT_FALSE(Near(PixelAt(after, kAboveSheet), offer, 4)); // no offer any more
    EXPECT_EQ(game.Calls("acknowledge"), 1U);
}

TEST_F(PurchaseSheetPixelTest, TheSheetOverTheGarageSellsTheVehicleWhichIsSelected) {
    ASSERT_NE(renderer, nullptr);
    ui->changeCarWindow->Show();
    // A pixel taken during the fade would keep changing and could not be compared with the shaded
    // one.
    game.Frames(20); // past its fade-in
    const auto garage = PixelAt(Draw(), kAboveSheet);
    game.Iap().BuyProductId("vehicle_car4");
    game.Frames(3);
    ASSERT_TRUE(game.store->IsSheetOpen());
    const auto sheet = Draw();
    EXPECT_TRUE(Near(PixelAt(sheet, kBuyButton), kSheetGreen, 4)) << PixelAt(sheet, kBuyButton);
    EXPECT_TRUE(Near(PixelAt(sheet, kAboveSheet), Dimmed(garage), 4))
        << PixelAt(sheet, kAboveSheet) << " over " << garage;

    const auto clicked = driver->Click("PurchaseSheet/Panel/Buy");
    ASSERT_TRUE(clicked) << clicked.message;
    game.Frames(10);
    EXPECT_EQ(game.game.Save().currentVehicleId, "car4");
    EXPECT_TRUE(game.game.Save().noAdsIAPBought);
    // The sale closes the garage window as well, though the buy was asked of the controller and
    // not through the window.
    EXPECT_FALSE(ui->changeCarWindow->isVisible);
    EXPECT_FALSE(Near(PixelAt(Draw(), kBuyButton), kSheetGreen, 20));
}

TEST_F(PurchaseSheetPixelTest, CancelOnTheSheetIsTheUsersCancel) {
    ASSERT_NE(renderer, nullptr);
    game.Iap().BuyProductId("no_ads");
    game.Frames(3);
    const auto clicked = driver->Click("PurchaseSheet/Panel/Cancel");
    ASSERT_TRUE(clicked) << clicked.message;
    game.Frames(5);
    // The user's cancel shows the same message as a failed purchase, and the store keeps no entry.
    EXPECT_EQ(game.MessageShown(), "googlePlayAlert/itemPurchaseFailed");
    EXPECT_FALSE(game.game.Save().noAdsIAPBought);
    EXPECT_TRUE(game.store->Entries().empty());
}

} // namespace
} // namespace GameTesting
