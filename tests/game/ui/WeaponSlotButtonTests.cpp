/*
 * Drives one weapon slot of the HUD through magazine counts, reload and clicks. The fixture starts
 * a level and shows the HUD, a test then assigns a weapon through Initialize, reports rounds with
 * RefreshAmmo and lets frames pass. The results are read back from the slot's label, ring and
 * button, and clicks arrive in a list the callback fills.
 */
#include "tests/game/ui/HudFixture.h"

#include "localization/label/Label.h"

#include <gtest/gtest.h>

namespace {

using Game::TimeScaleArbiter;
using HudTesting::HudFixture;

// The first slot of the shipped display, initialized with a weapon of the fixture's table.
class WeaponSlotButtonTest : public testing::Test {
protected:
    WeaponSlotButtonTest() {
        f.StartLevel();
        f.hud->Show();
        slot = f.hud->weaponSlotButtons[0].Get();
        slot->gameObject().transform().parent()->gameObject().SetActive(true);
    }
    // A null name assigns no weapon, which gives the empty slot. The callback appends the pressed
    // weapon's id, so clicked also shows how many presses got through.
    void Initialize(const char* weapon) {
        slot->Initialize(weapon ? f.config->GetPlayerWeapon(weapon) : nullptr, std::nullopt, true,
                         [this](const std::string& id) { clicked.push_back(id); });
    }
    [[nodiscard]] bool AmmoShown() const { return slot->ammoLabel->transform().parent()->gameObject().activeSelf(); }
    [[nodiscard]] std::string Ammo() const { return slot->ammoLabel->Controller().nonLocalizedText; }
    [[nodiscard]] float Ring() const { return slot->ammoCircle->FillAmount(); }
    [[nodiscard]] bool Interactable() const { return slot->customButton->interactable; }

    HudFixture f;
    Game::UI::WeaponSlotButton* slot = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(WeaponSlotButtonTest, AWeaponWithoutAMagazineShowsNoCountAndNeverReloads) {
    Initialize("uzi");
    EXPECT_EQ(slot->WeaponId(), "uzi");
    EXPECT_FALSE(AmmoShown());
    slot->RefreshAmmo(0, *f.config->GetPlayerWeapon("uzi"));
    f.Frames(2);
    EXPECT_TRUE(Interactable());
    EXPECT_EQ(Ring(), 0.0f);
}

TEST_F(WeaponSlotButtonTest, AnEmptyMagazineGreysTheSlotForTheReloadTimeInGameTime) {
    Initialize("ak");
    EXPECT_TRUE(AmmoShown());
    EXPECT_EQ(Ammo(), "30");
    const Game::WeaponData& rifle = *f.config->GetPlayerWeapon("ak");
    slot->RefreshAmmo(12, rifle);
    EXPECT_EQ(Ammo(), "12");
    EXPECT_TRUE(Interactable());
    slot->RefreshAmmo(0, rifle);
    EXPECT_FALSE(Interactable());
    EXPECT_EQ(Ring(), 1.0f);
    // The ring falls from 1 to about 0.5 in 60 frames, so the whole reload takes about 120; the
    // tolerance of 0.02 is worth some two frames.
    f.Frames(60);
    EXPECT_NEAR(Ring(), 0.5f, 0.02f);
    {
        // The freeze lasts as long as this handle, so game time runs again after the closing
        // brace.
        auto freeze = TimeScaleArbiter::Global().Freeze("pause");
        f.Frames(120); // the reload waits while game time stands still
        EXPECT_NEAR(Ring(), 0.5f, 0.02f);
        EXPECT_FALSE(Interactable());
    }
    // 60 frames before the freeze and 62 after it make 122, just past the 120 needed; the frozen
    // ones do not count.
    f.Frames(62);
    EXPECT_TRUE(Interactable());
    EXPECT_EQ(Ring(), 0.0f);
    EXPECT_EQ(Ammo(), "30");
}

TEST_F(WeaponSlotButtonTest, AReloadWithoutTimeShowsNoRing) {
    Initialize("minigun");
    slot->RefreshAmmo(0, *f.config->GetPlayerWeapon("minigun"));
    EXPECT_EQ(Ring(), 0.0f);
    EXPECT_TRUE(Interactable());
    // The count is full again without a frame having run.
    EXPECT_EQ(Ammo(), "5");
}

TEST_F(WeaponSlotButtonTest, InitializingCancelsARunningReload) {
    Initialize("ak");
    slot->RefreshAmmo(0, *f.config->GetPlayerWeapon("ak"));
    f.Frames(10);
    Initialize("ak");
    EXPECT_TRUE(Interactable());
    EXPECT_EQ(Ring(), 0.0f);
    // Further frames show that the cancelled reload does not write to the ring later.
    f.Frames(30);
    EXPECT_EQ(Ring(), 0.0f);
}

TEST_F(WeaponSlotButtonTest, AnEmptySlotIsHalfTransparentAndCannotBePressed) {
    Initialize("ak");
    ASSERT_TRUE(f.Driver().Click("Canvas/GameplayHud/WeaponSlots/Slot0"));
    EXPECT_EQ(clicked, std::vector<std::string>{"ak"});
    Initialize(nullptr);
    EXPECT_EQ(slot->WeaponId(), "");
    EXPECT_EQ(slot->mainFrame->colour, glm::vec4(1, 1, 1, 0.5f));
    EXPECT_FALSE(slot->activeWeapon->activeSelf());
    EXPECT_FALSE(slot->selector->activeSelf());
    EXPECT_FALSE(f.Driver().Click("Canvas/GameplayHud/WeaponSlots/Slot0"));
    EXPECT_EQ(clicked.size(), 1u);
}

} // namespace
