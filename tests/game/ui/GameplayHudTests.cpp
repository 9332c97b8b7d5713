#include "tests/game/ui/HudFixture.h"

#include "localization/label/Label.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Game::EncounterType;
using Game::LevelType;
using Game::TimeScaleArbiter;
using HudTesting::HudFixture;

bool Active(const Runtime::GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

TEST(GameplayHudTest, TheTemplateBuildsWithEveryPartFound) {
    HudFixture f;
    ASSERT_NE(f.hud, nullptr);
    EXPECT_TRUE(f.errors.empty()) << f.errors.front();
    EXPECT_NE(f.hud->input, nullptr);
    EXPECT_EQ(f.hud->levelProgress.size(), 10u);
    EXPECT_EQ(f.hud->damageLabelPool.size(), 10u);
    EXPECT_EQ(f.hud->uiTargets.size(), 8u);
    EXPECT_EQ(f.hud->weaponSlotButtons.size(), 3u);
    for (const auto* part : {f.hud->playerHpSlider.Get(), f.hud->playerArmorSlider.Get(), f.hud->opponentHpSlider.Get()})
        EXPECT_NE(part, nullptr);
    EXPECT_TRUE(f.hud->bossTarget && f.hud->uiGrenadeTarget && f.hud->weaponShotDelayIndicator &&
                f.hud->tutorialHandTransform && f.hud->handIndicatorPanel && f.hud->changeWeaponTutorialPanel &&
                f.hud->dodgeTutorialPanel && f.hud->messageLabel && f.hud->levelLabel);
    // Initialized: hidden, with every pooled part idle.
    EXPECT_FALSE(f.hud->gameObject().activeSelf());
    for (auto& label : f.hud->damageLabelPool)
        EXPECT_FALSE(label->gameObject().activeSelf());
    for (auto& target : f.hud->uiTargets)
        EXPECT_FALSE(target->gameObject().activeSelf());
    EXPECT_FALSE(f.hud->dodgeTutorialPanel->activeSelf());
}

} // namespace
