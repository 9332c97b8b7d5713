#include "game/GameController.h"
#include "game/records/SaveData.h"
#include "game/ui/CurrencyAnimation.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "runtime/image/Image.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiDrawList.h"
#include "tests/game/support/GameFrameTest.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Game::UI {
namespace {

using Testing::PixelAt;
using Testing::Rgba;

// The frame while a reward's coins fly to the top bar.
class CoinFlightScreenshotTest : public GameTesting::GameFrameTest {
protected:
    // Where the animation camera shows a coin, in pixels of the frame.
    static glm::vec2 OnScreen(const CurrencyAnimationController& coins, const CurrencyObject& coin) {
        const glm::vec3 viewport = coins.animationCamera.Get()->WorldToViewportPoint(coin.transform().position());
        return glm::vec2(viewport) * glm::vec2(kSize);
    }
};

TEST_F(CoinFlightScreenshotTest, CoinsFlyOverTheTopBarAndTheCounterCountsAsTheFirstArrives) {
    auto* topBar = ui->topBarHud;
    ASSERT_NE(topBar, nullptr);
    ASSERT_NE(topBar->currencyParticlesController, nullptr);
    auto& coins = *topBar->currencyParticlesController;
    topBar->Show();
    game.host->RunFrames(20); // the coin pool fills
    (void)Frame("coins_before");
    const Runtime::UI::Rect bar = Runtime::UI::RectOf(topBar->gameObject().transform().children()[0]->gameObject())
                                      .WorldBounds();

    auto& save = *game.Controller()->saveData;
    const std::int64_t shown = topBar->lastDisplayedValue;
    save.currencyCount = shown + 500;
    // From the middle of the screen, as a modal's reward would.
    const float firstArrival = coins.Play({kSize.x * 0.5f, kSize.y * 0.5f, 0.0f}, 500, 0.0f, 1.0f);
    topBar->UpdateWithAnimation(firstArrival - 0.1f);
    ASSERT_GT(firstArrival, 0.0f);

    // Just before the first coin lands it is over the top bar, drawn over the interface.
    game.host->RunFor(firstArrival - 0.05f);
    const CurrencyObject* first = nullptr;
    float highest = -1.0f;
    for (auto* coin : game.host->world().FindObjectsOfType<CurrencyObject>())
        if (coin->IsFlying() && OnScreen(coins, *coin).y > highest) {
            highest = OnScreen(coins, *coin).y;
            first = coin;
        }
    ASSERT_NE(first, nullptr);
    const glm::vec2 at = OnScreen(coins, *first);
    EXPECT_GE(at.y, bar.min.y);
    EXPECT_LE(at.y, bar.max.y);
    const auto image = Frame("coins_over_top_bar");
    const Rgba coin = PixelAt(image, at);
    EXPECT_TRUE(Testing::Near(coin, Testing::ToRgba({1.0f, 0.78f, 0.1f, 1.0f}), 6)) << coin;

    // The count runs as the coins land, then shows the saved coins.
    game.host->RunFor(2.5);
    EXPECT_EQ(topBar->coinsLabel->text, std::to_string(shown + 500));
}

// A growing count throws the counter's sparks out around its coin icon, over the interface; a
// count that falls throws none.
TEST_F(CoinFlightScreenshotTest, AGrowingCountThrowsSparksFromTheCounterIcon) {
    auto* topBar = ui->topBarHud;
    ASSERT_NE(topBar, nullptr);
    auto* sparks = topBar->coinsParticles.Get();
    ASSERT_NE(sparks, nullptr);
    auto& save = *game.Controller()->saveData;
    save.currencyCount = 1000;
    topBar->UpdateCurrency();
    topBar->Show();
    game.host->RunFrames(20);
    sparks->Stop(true, Runtime::ParticleSystemStopBehavior::StopEmittingAndClear);
    const auto before = Frame("sparks_before");
    // The icon as the canvas placed it, and 40 pixels round it.
    const Runtime::UI::Rect icon = topBar->coinIcon.Get()->WorldBounds();
    ASSERT_GT(icon.max.x - icon.min.x, 0.0f);
    const Runtime::UI::Rect around{icon.min - glm::vec2(40.0f), icon.max + glm::vec2(40.0f)};
    const Rgba pale = Testing::ToRgba(sparks->startColor);
    const auto Sparkle = [&](const Runtime::Image& frame) { return Testing::CountNear(frame, around, pale, 12); };
    EXPECT_EQ(Sparkle(before), 0);

    save.currencyCount = 900;
    topBar->UpdateWithAnimation(0.0f);
    game.host->RunFrames(2);
    EXPECT_FALSE(sparks->isPlaying());

    save.currencyCount = 1500;
    topBar->UpdateWithAnimation(0.0f);
    game.host->RunFrames(2);
    ASSERT_TRUE(sparks->isPlaying());
    // This host runs no particle systems of its own: a fifth of a second of the burst by hand.
    for (int step = 0; step < 12; ++step)
        sparks->Simulate(1.0f / 60.0f);
    EXPECT_EQ(sparks->particleCount(), 12);
    const auto frame = Frame("counter_sparks");
    EXPECT_GT(Sparkle(frame), 12);
    // Some have left the icon already.
    int outside = 0;
    for (const auto& particle : sparks->particles()) {
        const glm::vec2 at =
            glm::vec2(topBar->currencyParticlesController->animationCamera.Get()->WorldToViewportPoint(particle.position)) *
            glm::vec2(kSize);
        outside += (at.y > icon.max.y || at.x < icon.min.x || at.x > icon.max.x) ? 1 : 0;
    }
    EXPECT_GT(outside, 0);
    // Half a second on, the burst is over.
    for (int step = 0; step < 20; ++step)
        sparks->Simulate(1.0f / 60.0f);
    EXPECT_EQ(sparks->particleCount(), 0);
}

} // namespace
} // namespace Game::UI
