/*
 * Tests two effects without a device or a screen: haptic pulses are read back from a record, and
 * an outline is followed through a tweened flash by stepping the tween engine by hand.
 */
#include "runtime/fx/Haptics.h"
#include "runtime/fx/Outline.h"

#include "runtime/objects/World.h"
#include "runtime/tween/TransformTweens.h"

#include <vector>

#include <gtest/gtest.h>

namespace Runtime {
namespace {

TEST(HapticsTest, RecordsEveryPulseInOrder) {
    // The record is shared by the whole process, so it is emptied first to drop pulses played by
    // earlier tests.
    Haptics::ClearRecorded();
    Haptics::Play(HapticType::MediumImpact);
    Haptics::Play(HapticType::LightImpact);
    const std::vector<HapticType> played(Haptics::Recorded().begin(), Haptics::Recorded().end());
    EXPECT_EQ(played, (std::vector{HapticType::MediumImpact, HapticType::LightImpact}));
    Haptics::ClearRecorded();
    EXPECT_TRUE(Haptics::Recorded().empty());
}

// A hit flash as the game does it: enable, fade the colour out, disable when done.
TEST(OutlineTest, FlashFadesOutAndSwitchesOff) {
    World world;
    TweenEngine engine;
    GameObject& part = world.CreateGameObject("part");
    Outline& outline = part.AddComponent<Outline>();
    outline.SetMode(OutlineMode::OutlineAll);
    outline.SetWidth(3.0f);
    outline.SetEnabled(false);
    ASSERT_FALSE(outline.IsShown());

    outline.SetEnabled(true);
    outline.SetColor({1, 1, 1, 1});
    TweenColor([&] { return outline.color(); }, [&](const glm::vec4& c) { outline.SetColor(c); },
               {1, 1, 1, 0}, 0.5f, &outline)
        ->SetEase(Ease::Linear)
        .OnComplete([&] { outline.SetEnabled(false); });
    // Half of the 0.5 seconds at linear ease takes alpha from 1 to 0.5. The second step reaches
    // the end and runs OnComplete, which hides the outline.
    engine.Update(0.25f, 0.25f);
    EXPECT_TRUE(outline.IsShown());
    EXPECT_NEAR(outline.color().a, 0.5f, 1e-5f);
    engine.Update(0.25f, 0.25f);
    EXPECT_FALSE(outline.IsShown());
    EXPECT_EQ(outline.color().a, 0.0f);
    // Once when it was set up, before being switched off, and once for the flash.
    EXPECT_EQ(outline.timesShown(), 2);
    EXPECT_EQ(outline.width(), 3.0f);
}

} // namespace
} // namespace Runtime
