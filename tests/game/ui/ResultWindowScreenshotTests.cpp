/*
 * Opens the result window in a running game, lets its animations play for a set stretch of game
 * time and compares single pixels of the drawn frame with the colours held by the matching
 * interface parts. Show puts the controller at the level end and opens the window, RunFor advances
 * the game, Frame takes the picture, and Part with ExpectColour picks a part and samples it. The
 * run before a picture matters, because a part still fading in would not yet have its full colour.
 */
#include "game/ui/ResultWindow.h"

#include "game/GameController.h"
#include "game/records/LevelsConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/PointerMiniGame.h"
#include "game/ui/RevolverMiniGame.h"
#include "game/ui/UIController.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <string>

namespace Game::UI {
namespace {

using Testing::PixelAt;
using Testing::Rgba;

// The result window over the game's frame: its reward panel, mini-game and buttons, and the
// continue offer of a lost level.
class ResultWindowScreenshotTest : public GameTesting::GameFrameTest {
protected:
    // Needs at least two worlds in the configuration, the played one and the next. The zero
    // progress values and the final false leave out the vehicle unlock and the bonus level.
    void Show(std::int64_t reward, bool completed, bool continueEnabled) {
        auto& controller = *game.Controller();
        controller.SetGameState(GameState::LevelEnd);
        ui->resultWindow->Show(reward, &controller.levelsConfig->worlds[0], game.Save(), completed,
                               game.Save().currentLevel, 0, &controller.levelsConfig->worlds[1],
                               controller.playerConfig.get(), continueEnabled, 0, 0, false);
    }
    // A point of an interface part, as a fraction of its rectangle from the bottom-left corner.
    static glm::vec2 At(Runtime::GameObject& object, glm::vec2 fraction = {0.5f, 0.5f}) {
        const auto bounds = Runtime::UI::RectOf(object).WorldBounds();
        // For a part 200 wide starting at x = 100, a fraction of 0.03 gives x = 100 + 200 * 0.03 =
        // 106.
        return bounds.min + (bounds.max - bounds.min) * fraction;
    }
    static Rgba ColourOf(Runtime::GameObject& object) {
        return Testing::ToRgba(object.GetComponent<Runtime::UI::Image>()->colour);
    }
    // The expected colour is read from the part's own Image, so a restyled part needs no change
    // here, but the part must have an Image.
    void ExpectColour(const Runtime::Image& frame, Runtime::GameObject& object, glm::vec2 fraction, const char* what) {
        const Rgba seen = PixelAt(frame, At(object, fraction));
        EXPECT_TRUE(Testing::Near(seen, ColourOf(object), 4)) << what << ": " << seen << " vs " << ColourOf(object);
    }
    Runtime::GameObject& Part(const std::string& path) {
        auto* found = ui->resultWindow->gameObject().transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found->gameObject();
    }
};

TEST_F(ResultWindowScreenshotTest, AWonLevelShowsTheRewardTheDrumOrTheNeedleAndTheButtons) {
    // The even index brings up the revolver and the odd one the pointer, so one pass covers each
    // mini-game.
    for (int level : {2, 1}) {
        SCOPED_TRACE(level);
        game.Save().currentLevel = level;
        Show(1234, true, false);
        game.host->RunFor(3.6);
        const auto frame = Frame(level == 2 ? "result_revolver" : "result_pointer");
        ExpectColour(frame, Part("RewardPanel/Coin"), {0.5f, 0.5f}, "coin");
        // Taken close to the left edge, because parts lying over the panel, such as the coin, have
        // colours of their own.
        ExpectColour(frame, Part("RewardPanel"), {0.03f, 0.5f}, "reward panel");
        ExpectColour(frame, Part("Buttons/Multiplier"), {0.03f, 0.5f}, "multiplier");
        ExpectColour(frame, Part("Buttons/Multiplier/VideoIcon"), {0.5f, 0.5f}, "video mark");
        if (level == 2) {
            ExpectColour(frame, Part("MiniGames/RevolverMiniGame/Drum/Hub"), {0.5f, 0.5f}, "drum hub");
            ExpectColour(frame, Part("MiniGames/RevolverMiniGame/Pointer"), {0.5f, 0.5f}, "drum pointer");
        } else {
            ExpectColour(frame, Part("MiniGames/PointerMiniGame/Hub"), {0.5f, 0.5f}, "needle hub");
            ExpectColour(frame, Part("MiniGames/PointerMiniGame/Dial"), {0.5f, 0.9f}, "dial");
        }
        EXPECT_FALSE(Part("Buttons/Next").activeInHierarchy());
        ui->resultWindow->Hide();
    }
    // Without a reward: only the next button.
    Show(0, true, false);
    game.host->RunFor(1.0);
    const auto frame = Frame("result_next");
    ExpectColour(frame, Part("Buttons/Next"), {0.03f, 0.5f}, "next");
    EXPECT_FALSE(Part("RewardPanel").activeInHierarchy());
}

TEST_F(ResultWindowScreenshotTest, ALostLevelOffersTheContinueWithItsCountdown) {
    Show(500, false, true);
    // Late enough for the fade-in to be over, yet early enough for the left side of the ring to be
    // drawn still.
    game.host->RunFor(0.6);
    const auto frame = Frame("result_continue");
    ExpectColour(frame, Part("FailPanel"), {0.02f, 0.5f}, "fail panel");
    ExpectColour(frame, Part("SkullOverlay"), {0.08f, 0.5f}, "countdown");
    ExpectColour(frame, Part("SkullOverlay/Skull"), {0.5f, 0.2f}, "skull");
    ExpectColour(frame, Part("Buttons/Multiplier"), {0.03f, 0.5f}, "continue");
    ExpectColour(frame, Part("Buttons/Multiplier/Kevlar"), {0.5f, 0.5f}, "armour mark");
    // Two and a half seconds on, half of the ring is gone: one side of it no longer draws.
    game.host->RunFor(2.5);
    // The countdown lasts five seconds and starts shortly after Show: about 2.9 s of it have run
    // by 3.1 s, which leaves 1 - 2.9 / 5 = 0.42.
    EXPECT_NEAR(ui->resultWindow->skullOverlayCircle->FillAmount(), 0.42f, 0.05f);
    const auto later = Frame("result_continue_later");
    // Fails only if both the left and the right sample kept their colour, so the test does not fix
    // the direction in which the ring empties.
    EXPECT_FALSE(Testing::Near(PixelAt(later, At(Part("SkullOverlay"), {0.08f, 0.5f})), PixelAt(frame, At(Part("SkullOverlay"), {0.08f, 0.5f})), 4) &&
                 Testing::Near(PixelAt(later, At(Part("SkullOverlay"), {0.92f, 0.5f})), PixelAt(frame, At(Part("SkullOverlay"), {0.92f, 0.5f})), 4));
}

} // namespace
} // namespace Game::UI
