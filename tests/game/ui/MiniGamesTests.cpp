/*
 * Plays the revolver and the pointer mini-games in a started game and follows an angle to its
 * multiplier, its presentation and the completion callback. Tests set the rotation by hand or let
 * simulated time move it, then stop the game: the multiplier comes back at once, the callback only
 * after more time has run. The spin sound hangs on a timer that an early stop, a deactivation or a
 * new start must cancel. The last test runs the drum inside the offline earnings modal, where the
 * callback leads to the payment.
 */
#include "game/ui/PointerMiniGame.h"
#include "game/ui/RevolverMiniGame.h"

#include "game/GameController.h"
#include "game/ui/Modals.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/UIController.h"
#include "localization/label/Label.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Game::UI {
namespace {

using GameTesting::GameFixture;

// The shipped drum and needle in a started game: the result window's two and the offline
// modal's drum.
class MiniGamesTest : public ::testing::Test {
public:
    // A constructor cannot use the fatal ASSERT macros, so a missing mini-game is only skipped
    // here and each test asserts the pointer it needs.
    MiniGamesTest() : game(GameTesting::SmallContent(), GameTesting::ResultWindowTemplates()) {
        EXPECT_TRUE(game.Start());
        ui = game.Controller()->uiController;
        revolver = ui->resultWindow->revolverMiniGame.Get();
        pointer = ui->resultWindow->pointerMiniGame.Get();
        if (revolver != nullptr)
            revolver->gameObject().SetActive(true);
        if (pointer != nullptr)
            pointer->gameObject().SetActive(true);
        ui->resultWindow->gameObject().SetActive(true);
    }
    void Seconds(double seconds) { game.host->RunFor(seconds); }

    GameFixture game;
    UIController* ui = nullptr;
    RevolverMiniGame* revolver = nullptr;
    PointerMiniGame* pointer = nullptr;
};

TEST_F(MiniGamesTest, TheRevolverDrawsTheSectorFacingThePointer) {
    ASSERT_NE(revolver, nullptr);
    // The expected sector is floor((angle + 30) / 60) modulo 6, with the angle first brought into
    // one turn: 750 becomes 30 and gives 1, -90 becomes 270 and gives 5, and 330 gives 6, which
    // wraps to 0.
    struct Case {
        float angle;
        int sector;
    };
    // Each sector spans 60 degrees centred on its label; exactly 330 is sector 0.
    const Case cases[] = {{29.9f, 0}, {30.0f, 1}, {330.0f, 0}, {359.0f, 0}, {0.0f, 0},   {89.9f, 1},
                          {90.0f, 2}, {240.0f, 4}, {329.9f, 5}, {-30.0f, 0}, {-90.0f, 5}, {750.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        revolver->StartGame(250);
        EXPECT_EQ(revolver->cashText->text(), "250");
        // No frame runs between this line and the stop, so the spin cannot move the angle the test
        // has set.
        revolver->revolverTransform->rotationZ = c.angle;
        int completed = 0;
        const int multiplier = revolver->StopGame([&completed] { ++completed; });
        EXPECT_EQ(multiplier, revolver->multipliersValues[static_cast<std::size_t>(c.sector)]);
        EXPECT_FALSE(revolver->rotating);
        // After 0.6 s the turn and the colours are done but the callback is still due; it has to
        // come within the next second, so by 1.6 s after the stop.
        Seconds(0.6);
        // The drum turns to the winner, which turns green while the others fade out.
        EXPECT_NEAR(RevolverMiniGame::NormalizedAngle(revolver->revolverTransform->rotationZ), 60.0f * c.sector, 0.01f);
        for (int i = 0; i < RevolverMiniGame::kSectors; ++i) {
            const glm::vec4 colour = revolver->multipliers[static_cast<std::size_t>(i)]->Element().colour;
            EXPECT_EQ(colour, i == c.sector ? glm::vec4(0, 1, 0, 1) : glm::vec4(0)) << i;
        }
        EXPECT_EQ(completed, 0);
        Seconds(1.0);
        EXPECT_EQ(completed, 1);
    }
    EXPECT_EQ(revolver->multipliers[4]->text(), "x6");
}

TEST_F(MiniGamesTest, ThePointerReadsItsAngleInto180AndItsZones) {
    ASSERT_NE(pointer, nullptr);
    struct Case {
        float angle;
        int multiplier;
    };
    // Angles are first brought to within half a turn of zero: 200 reads as -160 and draws 6, -200
    // reads as 160 and draws 2. A boundary belongs to the zone above it, so -104 draws 5 while
    // -104.1 draws 6.
    const Case cases[] = {{-104.0f, 5}, {38.0f, 2},  {200.0f, 6}, {-104.1f, 6}, {-130.0f, 6}, {-76.0f, 4},
                          {-36.0f, 3},  {37.9f, 3},  {130.0f, 2}, {180.0f, 2},  {540.0f, 2},  {-200.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(PointerMiniGame::MultiplierAt(c.angle), c.multiplier);
    }
    pointer->StartGame(80);
    EXPECT_EQ(pointer->cashText->text(), "80");
    EXPECT_FLOAT_EQ(pointer->pointerTransform->rotationZ, 130.0f);
    // Swinging: after 0.4 s the needle is at the far end, back home after 0.8 s.
    Seconds(0.4);
    EXPECT_NEAR(pointer->pointerTransform->rotationZ, -130.0f, 1.0f);
    // 200 lies outside the swing on purpose: the stop reads it as -160 but leaves the needle
    // itself at 200, as the last check of this test shows.
    pointer->pointerTransform->rotationZ = 200.0f;
    int completed = 0;
    EXPECT_EQ(pointer->StopGame([&completed] { ++completed; }), 6);
    Seconds(0.6);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(pointer->multipliers[static_cast<std::size_t>(i)]->rectTransform().scale.x, i == 4 ? 0.8f : 0.0f);
    Seconds(1.2);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(pointer->multipliers[0]->rectTransform().scale.x, 0.55f);
    EXPECT_FLOAT_EQ(pointer->pointerTransform->rotationZ, 200.0f);
}

TEST_F(MiniGamesTest, StoppingWithoutAnActionReturnsOneAndPresentsNothing) {
    ASSERT_NE(revolver, nullptr);
    ASSERT_NE(pointer, nullptr);
    for (IMiniGame* minigame : {static_cast<IMiniGame*>(revolver), static_cast<IMiniGame*>(pointer)}) {
        minigame->StartGame(10);
        Seconds(0.3);
        EXPECT_EQ(minigame->StopGame(nullptr), 1);
    }
    const float drum = revolver->revolverTransform->rotationZ;
    const float needle = pointer->pointerTransform->rotationZ;
    // The wait is longer than the 1.6 s and 1.8 s the tests above allow for a full presentation,
    // so a late animation would show up in the exact comparisons below.
    Seconds(2.5);
    EXPECT_EQ(revolver->revolverTransform->rotationZ, drum);
    EXPECT_EQ(pointer->pointerTransform->rotationZ, needle);
    for (auto& label : revolver->multipliers)
        EXPECT_EQ(label->Element().colour, glm::vec4(1.0f));
    for (auto& label : pointer->multipliers)
        EXPECT_EQ(label->rectTransform().scale, glm::vec2(1.0f));
}

TEST_F(MiniGamesTest, TheSpinSoundStartsOnlyOnADrumStillSpinningAfterTwoSeconds) {
    ASSERT_NE(revolver, nullptr);
    // A sound the fixture's audio has.
    revolver->spinSound = "gameplay_loop2";
    revolver->StartGame(10);
    Seconds(1.9);
    EXPECT_FALSE(revolver->audioSource);
    Seconds(0.2);
    ASSERT_TRUE(revolver->audioSource);
    // This copy keeps the sound reachable after the drum has let go of its own reference, so its
    // playing state can still be read.
    auto sound = revolver->audioSource;
    EXPECT_TRUE(sound->IsPlaying());
    (void)revolver->StopGame(nullptr);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(revolver->audioSource);

    struct Case {
        const char* name;
        void (*interrupt)(RevolverMiniGame&);
    };
    const Case cases[] = {
        {"stopped", [](RevolverMiniGame& drum) { (void)drum.StopGame(nullptr); }},
        {"deactivated", [](RevolverMiniGame& drum) {
             drum.gameObject().SetActive(false);
             drum.gameObject().SetActive(true);
             // Deactivation may have ended the spin, so the flag is set again by hand. Silence
             // then proves that the timer was cancelled, not merely that the drum stood still.
             drum.rotating = true;
         }},
        {"started again", [](RevolverMiniGame& drum) { drum.StartGame(10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revolver->StartGame(10);
        // The first timer is due at 2.0 s, the interruption comes at 1.0 s and the check at 2.5 s.
        // A drum started again has its own timer due at 3.0 s, so it must be silent as well.
        Seconds(1.0);
        c.interrupt(*revolver);
        // The first start's timer would fire now: nothing starts.
        Seconds(1.5);
        EXPECT_FALSE(revolver->audioSource);
        (void)revolver->StopGame(nullptr);
    }
    // Only the new start's own timer starts the sound, once.
    revolver->StartGame(10);
    Seconds(1.0);
    revolver->StartGame(10);
    Seconds(2.1);
    ASSERT_TRUE(revolver->audioSource);
    revolver->gameObject().SetActive(false);
    EXPECT_FALSE(revolver->audioSource);
}

TEST_F(MiniGamesTest, TheOfflineEarningsModalRunsTheRevolver) {
    auto* modal = ui->offlineEarningsModal;
    ASSERT_NE(modal->revolverMiniGame, nullptr);
    auto* drum = dynamic_cast<RevolverMiniGame*>(modal->revolverMiniGame);
    ASSERT_NE(drum, nullptr);
    modal->TryShow(300);
    ASSERT_TRUE(modal->isVisible);
    EXPECT_TRUE(drum->rotating);
    EXPECT_EQ(modal->rewardLabel->text(), "300");
    // 240 degrees is sector 4, whose label reads x6, so a reward of 300 pays 1800.
    drum->revolverTransform->rotationZ = 240.0f;
    const auto before = game.Save().currencyCount;
    // The stand-in has no video: the drawn multiplier is paid once the prize was presented.
    modal->Multiply();
    EXPECT_EQ(modal->randomMultiplier, 6);
    EXPECT_TRUE(modal->isVisible);
    Seconds(1.6);
    EXPECT_EQ(game.Save().currencyCount, before + 1800);
    EXPECT_FALSE(modal->isVisible);
}

} // namespace
} // namespace Game::UI
