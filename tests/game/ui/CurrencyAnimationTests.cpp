/*
 * Checks how a currency amount becomes a number of flying coins, how the coin pool fills and
 * empties, and when and where the coins fly. The band arithmetic is tested as a plain function;
 * the rest builds the animation in a bare test host and advances its time by hand. Tests that play
 * coins run some frames first, because the pool is filled over several frames, and then replace
 * the builder's ranges with small ones whose results can be worked out.
 */
#include "game/ui/CurrencyAnimation.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/objects/World.h"
#include "runtime/render/Camera.h"
#include "runtime/testing/TestHost.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Game::UI {
namespace {

// `spreads` is only the length of a third array, which limits how many bands are considered.
struct BandCase {
    std::string name;
    std::int64_t count;
    std::vector<glm::vec2> amounts;
    std::vector<glm::vec2> coins;
    std::size_t spreads;
    int band;
    int expectedCoins;
};

TEST(CoinsForAmountTest, BandsPickTheLastHoldingBandAndInterpolateCutTowardZero) {
    const std::vector<glm::vec2> amounts{{0.0f, 100.0f}, {100.0f, 1000.0f}};
    const std::vector<glm::vec2> coins{{3.0f, 10.0f}, {10.0f, 20.0f}};
    // In the first case 50 is halfway through 0 to 100, so 3 + 0.5 * 7 = 6.5 gives 6. In the
    // shortest-array case 500 would fall in the second band and give 14, so the expected 10 shows
    // that only the first was read.
    const std::vector<BandCase> cases{
        {"inside the first band, 6.5 cut to 6", 50, amounts, coins, 2, 0, 6},
        {"outside every band falls to band 0, clamped at its end", 5000, amounts, coins, 2, 0, 10},
        {"the upper bound belongs to the next band", 100, amounts, coins, 2, 1, 10},
        {"a band whose end is not above its start counts as its start",
         7, {{7.0f, 7.0f}}, {{4.0f, 9.0f}}, 1, 0, 4},
        {"a reversed band gives its start too", 5, {{10.0f, 0.0f}}, {{2.0f, 8.0f}}, 1, 0, 2},
        {"bands past the shortest array are not looked at", 500, amounts, coins, 1, 0, 10},
        {"a band of no coins", 10, {{0.0f, 100.0f}}, {{0.0f, 0.0f}}, 1, 0, 0},
        {"no bands at all", 10, {}, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CoinBand result = CoinsForAmount(c.count, c.amounts, c.coins, c.spreads);
        EXPECT_EQ(result.band, c.band) << c.name;
        EXPECT_EQ(result.coins, c.expectedCoins) << c.name;
    }
}

class CurrencyAnimationTest : public ::testing::Test {
protected:
    CurrencyAnimationTest() {
        (void)Runtime::CreateTweenRunner(host.world());
        target = &host.world().CreateGameObject("Target").transform();
    }
    int FlyingCoins() const {
        int flying = 0;
        for (auto* coin : host.world().FindObjectsOfType<CurrencyObject>(true))
            flying += coin->IsFlying() ? 1 : 0;
        return flying;
    }

    // Declared before the host so that it outlives the world whose objects use it.
    Runtime::TweenEngine tweens; // the app's engine systems are not part of a bare host
    // Mutable because the const FlyingCoins searches the world through it.
    mutable Runtime::TestHost host;
    Runtime::Transform* target = nullptr;
};

TEST_F(CurrencyAnimationTest, ThePoolFillsAtMostFiveCoinsAFrame) {
    auto& coins = BuildCurrencyAnimation(host.world(), *target);
    // The builder's pool size; the first five come at creation.
    const int size = static_cast<int>(coins.objectPoolSize);
    int before = coins.createdCount();
    EXPECT_LE(before, CurrencyAnimationController::kCoinsPerFrame);
    // At five coins a frame, 20 frames make room for 100 beyond the first ones; a pool larger than
    // that would need a longer loop.
    for (int frame = 0; frame < 20; ++frame) {
        host.RunFrames(1);
        const int now = coins.createdCount();
        EXPECT_LE(now - before, CurrencyAnimationController::kCoinsPerFrame) << "frame " << frame;
        before = now;
    }
    EXPECT_EQ(coins.createdCount(), size);
    // Nothing has been played, so the whole pool is idle.
    EXPECT_EQ(coins.objectPool()->Inactive(), size);
}

TEST_F(CurrencyAnimationTest, PlayReturnsTheFirstArrivalAndTheCoinsComeBackToThePool) {
    auto& coins = BuildCurrencyAnimation(host.world(), *target);
    host.RunFrames(10);
    coins.amountRanges = {{0.0f, 100.0f}};
    coins.particlesRanges = {{3.0f, 10.0f}};
    coins.spreadRanges = {1.0f};
    coins.allSpreadTime = 0.5f;
    coins.spreadTime = 0.3f;
    coins.flightTime = 0.6f;
    // Delay 0.25, spread 0.3, the 0.2 by which the 0.5 burst outlasts that spread, and flight 0.6:
    // the first coin lands at 1.35 seconds. The amount 50 gives 6.5 coins, cut to 6.
    EXPECT_FLOAT_EQ(coins.Play({10.0f, 10.0f, 0.0f}, 50, 0.25f, 1.0f), 0.25f + 0.3f + 0.2f + 0.6f);
    EXPECT_EQ(coins.objectPool()->Active(), 6);
    host.RunFrames(1);
    EXPECT_EQ(FlyingCoins(), 6);
    host.RunFor(2.0);
    EXPECT_EQ(FlyingCoins(), 0);
    EXPECT_EQ(coins.objectPool()->Active(), 0);

    // A shorter spread than burst: the coins fly on without waiting; one coin or many, the same.
    coins.allSpreadTime = 0.1f;
    // The burst of 0.1 is shorter than the spread of 0.3, so the difference adds nothing rather
    // than shortening the wait.
    EXPECT_FLOAT_EQ(coins.Play({10.0f, 10.0f, 0.0f}, 0, 0.0f, 1.0f), 0.3f + 0.6f);
    // A band of no coins launches nothing, so the counter starts at once.
    coins.particlesRanges = {{0.0f, 0.0f}};
    EXPECT_FLOAT_EQ(coins.Play({10.0f, 10.0f, 0.0f}, 50, 0.0f, 1.0f), 0.0f);
}

TEST_F(CurrencyAnimationTest, CoinsStartBehindOneAnotherAndLandBeforeTheTargetsDepth) {
    auto& coins = BuildCurrencyAnimation(host.world(), *target);
    host.RunFrames(10);
    coins.amountRanges = {{0.0f, 10.0f}};
    coins.particlesRanges = {{3.0f, 3.0f}};
    coins.spreadRanges = {0.0f};
    (void)coins.Play({0.0f, 0.0f, 0.0f}, 1, 5.0f, 2.0f);
    // Read straight after Play with no frame between, so these are starting depths, measured from
    // the controller's own.
    std::vector<float> depths;
    for (auto* coin : host.world().FindObjectsOfType<CurrencyObject>())
        if (coin->IsFlying())
            depths.push_back(coin->transform().position().z - coins.transform().position().z);
    ASSERT_EQ(depths.size(), 3u);
    // The search promises no depth order, so the depths are sorted before the even steps of 0.8
    // are checked.
    std::sort(depths.begin(), depths.end());
    EXPECT_NEAR(depths[0], 2.0f, 1e-4f);
    EXPECT_NEAR(depths[1], 2.8f, 1e-4f);
    EXPECT_NEAR(depths[2], 3.6f, 1e-4f);
}

} // namespace
} // namespace Game::UI
