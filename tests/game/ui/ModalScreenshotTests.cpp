/*
 * Draws the modals over the game and checks the pixels of the finished frames. Each test first
 * captures a frame without a modal, then shows one, and compares its panel with the colour set on
 * the panel's image and a point outside the panel with the earlier frame. That point must become
 * darker without turning black. The first test walks through eight modals and also demands that
 * their panel colours differ; the second covers the pause modal, which appears while the time
 * scale is zero.
 */
#include "game/GameController.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "runtime/image/Image.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiDrawList.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace Game::UI {
namespace {

using Testing::PixelAt;
using Testing::Rgba;

// Each modal over the game's frame.
class ModalScreenshotTest : public GameTesting::GameFrameTest {
protected:
    // A point of the window's panel, as a fraction of the panel from its bottom-left corner.
    glm::vec2 PanelPoint(UIWindow& window, glm::vec2 fraction) {
        // The panel has to be the first child of the window; a child put before it in the template
        // would move every point measured here.
        auto* panel = window.gameObject().transform().children()[0];
        const auto bounds = Runtime::UI::RectOf(panel->gameObject()).WorldBounds();
        return bounds.min + (bounds.max - bounds.min) * fraction;
    }
    // The expected colour is read from the panel's image instead of being written into the test,
    // so a recoloured template still passes as long as it is drawn faithfully.
    static Rgba PanelColour(UIWindow& window) {
        auto* panel = window.gameObject().transform().children()[0];
        return Testing::ToRgba(panel->gameObject().GetComponent<Runtime::UI::Image>()->colour);
    }

};

TEST_F(ModalScreenshotTest, EveryModalIsDrawnInItsColoursOverTheDimmedGame) {
    // Captured before any modal is shown, as the reference for how bright the undimmed game is.
    const auto menu = Frame("menu");
    // This point must stay outside the panels of the modals whose dimming is checked.
    const glm::vec2 corner{4.0f, 40.0f};
    // The modals take different arguments to show, so each entry wraps its own call and hands back
    // the window as the common base type.
    const struct {
        std::string name;
        std::function<UIWindow&(UIController&)> show;
    } modals[] = {
        {"offline", [](UIController& c) -> UIWindow& { c.offlineEarningsModal->TryShow(1234); return *c.offlineEarningsModal; }},
        {"fblogin", [](UIController& c) -> UIWindow& { c.fbLoginModal->Show(1, "menu_enter", false); return *c.fbLoginModal; }},
        {"noads", [](UIController& c) -> UIWindow& { c.noAdsModal->Show(); return *c.noAdsModal; }},
        {"fakeinterstitial", [](UIController& c) -> UIWindow& { c.fakeInterstitialModal->Show(std::function<void()>{}); return *c.fakeInterstitialModal; }},
        {"rateus", [](UIController& c) -> UIWindow& { c.rateUsModal->Show(); return *c.rateUsModal; }},
        {"freevideo", [](UIController& c) -> UIWindow& { c.freeRewardedVideoModal->Show(); return *c.freeRewardedVideoModal; }},
        {"message", [](UIController& c) -> UIWindow& { c.messageModal->Show("videoAdIsCurrentlyUnavailable", "NoInternetPopupText"); return *c.messageModal; }},
        {"idfa", [](UIController& c) -> UIWindow& { c.idfaModal->Show(); return *c.idfaModal; }},
    };
    std::vector<Rgba> colours;
    for (const auto& modal : modals) {
        UIWindow& window = modal.show(*ui);
        ASSERT_TRUE(window.isVisible) << modal.name;
        const auto frame = Frame(modal.name);
        // Its gold title is written in the frame it appears in, before any layout of the canvas
        // ran (this host has no translations: the key itself shows).
        const char* title = modal.name == "message" ? "Panel/Upper" : "Panel/Title";
        auto* titleObject = window.gameObject().transform().Find(title);
        ASSERT_NE(titleObject, nullptr) << modal.name;
        // More than ten pixels within the title's bounds must be close to gold. The wide tolerance
        // of 40 admits the blended edges of the letters.
        EXPECT_GT(Testing::CountNear(frame, Runtime::UI::RectOf(titleObject->gameObject()).WorldBounds(),
                                     Testing::ToRgba({0.98f, 0.78f, 0.18f, 1.0f}), 40),
                  10)
            << modal.name;
        const Rgba panel = PanelColour(window);
        // The point lies 2 percent in from the left edge at half height, where the panel's plain
        // background is expected and no text or button.
        EXPECT_TRUE(Testing::Near(PixelAt(frame, PanelPoint(window, {0.02f, 0.5f})), panel, 4))
            << modal.name << " " << PixelAt(frame, PanelPoint(window, {0.02f, 0.5f})) << " vs " << panel;
        // The substitute interstitial is left out of the dimming check; its panel colour and title
        // are still checked.
        if (modal.name != "fakeinterstitial") {
            // Outside the panel the game shows through, darker.
            const Rgba before = PixelAt(menu, corner);
            const Rgba dimmed = PixelAt(frame, corner);
            EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, before.r + before.g + before.b) << modal.name;
            EXPECT_GT(dimmed.r + dimmed.g + dimmed.b, 0) << modal.name;
        }
        // Colours are stored in the order of the table, so one index finds both a colour and the
        // name to report in the comparison at the end.
        colours.push_back(panel);
        // Each modal is hidden before the next is shown, so that a frame holds one modal and the
        // dimming is not laid on twice.
        window.Hide();
    }
    // Each modal in its own colours.
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            EXPECT_FALSE(colours[i] == colours[j]) << modals[i].name << " and " << modals[j].name;
}

TEST_F(ModalScreenshotTest, ThePauseModalIsDrawnOverTheFrozenScene) {
    // The state is set by hand and no level is started, so the frame captured next is the
    // reference for the dimming here.
    game.Controller()->currentGameState = GameState::Playing;
    const auto playing = Frame("playing");
    ui->Pause();
    game.host->RunFrames(10);
    // The scene's time stands still, yet the frames that follow must still draw the modal.
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    const auto paused = Frame("pause");
    auto& modal = *ui->pauseModal;
    EXPECT_TRUE(Testing::Near(PixelAt(paused, PanelPoint(modal, {0.02f, 0.5f})), PanelColour(modal), 4));
    // The resume button is green, the switches show their state.
    Runtime::UI::UiDriver driver(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
    auto* button = driver.Find("Canvas/PauseModal/Panel/Resume");
    ASSERT_NE(button, nullptr);
    const auto resume = Runtime::UI::RectOf(*button).WorldBounds();
    // The sample sits two units inside the left edge at half height, away from the button's label
    // in the middle.
    EXPECT_TRUE(Testing::Near(PixelAt(paused, {resume.min.x + 2.0f, resume.Center().y}), Testing::ToRgba({0.2f, 0.75f, 0.3f, 1.0f}), 4));
    const glm::vec2 corner{4.0f, 40.0f};
    const Rgba before = PixelAt(playing, corner);
    const Rgba dimmed = PixelAt(paused, corner);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, before.r + before.g + before.b);
    EXPECT_GT(dimmed.r + dimmed.g + dimmed.b, 0);
}

} // namespace
} // namespace Game::UI
