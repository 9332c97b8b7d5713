/*
 * Drives the gameplay display through its public calls and simulated taps, and checks the state of
 * its parts instead of pixels. Tests build a HudFixture, usually start a level, call what the game
 * would call, step frames of 1/60 s and then read sliders, labels, markers and the list of calls
 * that reached the game. Timed effects are therefore checked by frame counts, such as 30 frames
 * for half a second. Game time is shared through the global TimeScaleArbiter, so a test that
 * freezes or slows it has to give it back before the next one runs.
 */
#include "tests/game/ui/HudFixture.h"

#include "game/ui/UIController.h"
#include "game/weapons/Gunner.h"
#include "core/json/Json.h"
#include "core/tree/PropertyTree.h"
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

// The pool sizes checked here are what later tests count on: their wrap-around arithmetic uses 10
// damage labels and 8 markers, and the level start case with 12 encounters expects 10 dots.
TEST(GameplayHudTest, TheTemplateBuildsWithEveryPartFound) {
    HudFixture f;
    ASSERT_NE(f.hud, nullptr);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(f.loader.errors().empty()) << f.loader.errors().front();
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

// Every key of every label under a node, by walking the template's tree.
void LabelKeys(const Velmora::PropertyTree& node, std::set<std::string>& keys) {
    // Labels with no key, or with an empty one, are skipped because there is nothing to look up
    // for them.
    if (node.ContainsPropertyTreeKey("label"))
        if (const auto key = node.GetPropertyTree("label")->GetProperty("key"); key && !key->Value().empty())
            keys.insert(key->Value());
    // Goes down to any depth; a node without children ends the recursion.
    if (node.ContainsPropertyTreeKey("children"))
        for (const auto& [index, child] : node.GetPropertyTree("children")->PropertyTrees())
            LabelKeys(*child, keys);
}

TEST(GameplayHudTest, EveryTextKeyOfTheDisplayIsInAllFiveLanguages) {
    HudFixture f;
    using Velmora::Serialization::Json::Json;
    const auto read = [](const char* path) {
        return Json::GetPropertyTreeFromJson(*Runtime::CurrentResources().LoadText(path));
    };
    // Starts with keys that are chosen in code at run time, such as the level title's format and
    // the grenade marker's texts, which a walk of the template cannot be relied on to find.
    std::set<std::string> keys{"bonusLevel", "worldLevelFormat", "dodged", "tap", "tapToThrowBack"};
    const auto hudTemplate = read("Prefabs/UI/GameplayHud");
    LabelKeys(*hudTemplate->GetPropertyTree("root"), keys);
    keys.insert(f.hud->randomMessages.begin(), f.hud->randomMessages.end());
    // Weapon ids serve as text keys too: a slot's name label gets the id itself as its key.
    const auto weapons = read("Game/PlayerConfig")->GetPropertyTree("playerWeapons");
    for (const auto& [index, weapon] : weapons->PropertyTrees())
        keys.insert(weapon->GetProperty("weaponId")->Value());
    // Guards the loops below: if the walk or the config gave next to nothing, they would pass
    // without having checked much.
    EXPECT_GE(keys.size(), 19u);
    const auto config = read("Core/config");
    const auto tables = config->GetPropertyTree("localization")->GetPropertyTree("languageTranslationsCollection");
    for (const char* language : {"english", "german", "arabic", "hebrew", "japanese"}) {
        const auto table = tables->GetPropertyTree(language);
        // Stops here when a language is absent, as the loop below dereferences its table.
        ASSERT_TRUE(table) << language;
        for (const auto& key : keys)
            EXPECT_TRUE(table->ContainsPropertyKey(key)) << language << " lacks " << key;
    }
}

TEST(GameplayHudTest, LevelStartSetsTitleDotsHintAndBossLook) {
    // World and level are counted from 0 in the call and from 1 in the title, so world 1, level 2
    // gives the parameters "2" and "3". A bonus level has a title without parameters. The dots
    // follow the encounter count up to the pool's 10, but a single encounter shows none. The
    // finger hint belongs to world 0, level 0 alone, as the case with world 0, level 3 shows.
    const struct {
        const char* name;
        int world, level, encounters;
        LevelType type;
        const char* key;
        std::vector<std::string> parameters;
        int dots;
        bool hint, boss;
    } cases[] = {
        {"normal", 1, 2, 3, LevelType::Normal, "worldLevelFormat", {"2", "3"}, 3, false, false},
        {"first level of the game", 0, 0, 5, LevelType::Normal, "worldLevelFormat", {"1", "1"}, 5, true, false},
        {"one encounter: no dots", 0, 3, 1, LevelType::Normal, "worldLevelFormat", {"1", "4"}, 0, false, false},
        {"bonus", 2, 0, 0, LevelType::Bonus, "bonusLevel", {}, 0, false, false},
        {"boss, more encounters than dots", 1, 4, 12, LevelType::Boss, "worldLevelFormat", {"2", "5"}, 10, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps dots, hints and labels of one level from leaking into
        // the next.
        HudFixture f;
        f.hud->OnStartLevel(c.world, c.level, c.encounters, 120.0f, 0, 50, c.type);
        EXPECT_TRUE(f.hud->isVisible);
        EXPECT_EQ(f.hud->levelLabel->LocalizedStringKey(), c.key);
        EXPECT_EQ(f.hud->levelLabel->Parameters(), c.parameters);
        int shown = 0;
        for (auto& dot : f.hud->levelProgress) {
            shown += dot->gameObject().activeSelf() ? 1 : 0;
            // Checked for hidden dots as well, so none carries a finished look into a later level.
            EXPECT_EQ(dot->sprite->name, "encounterPending");
        }
        EXPECT_EQ(shown, c.dots);
        EXPECT_EQ(f.hud->tutorialPanel->activeSelf(), c.hint);
        EXPECT_EQ(f.hud->bossLabel->activeSelf(), c.boss);
        // In a boss level the boss label stands in for the opponent's numbers; the two are never
        // visible together here.
        EXPECT_EQ(f.hud->opponentHpLabel->gameObject().activeSelf(), !c.boss);
        // The opponent's bar stays hidden at level start, since it appears with an encounter that
        // has an opponent.
        EXPECT_FALSE(f.hud->opponentHpSlider->gameObject().activeSelf());
        EXPECT_FALSE(f.hud->playerArmorSlider->gameObject().activeSelf()); // no armour
        EXPECT_EQ(f.hud->playerHpSlider->maxValue, 120.0f);
        EXPECT_EQ(f.hud->playerHpLabel->text, "120/120");
    }
}

// Follows the hint through its whole life: the looping motion, the fade on the first tap, the
// marker that takes over, and the stop when an encounter ends.
TEST(GameplayHudTest, TheFirstLevelsFingerDrawsAFigureEightUntilTheFirstTap) {
    HudFixture f;
    Game::DestroyablePart& head = f.Part("Head", {0, 0, 10});
    f.tutorialTargets = {&head};
    f.StartLevel({"uzi"}, 0, 0);
    auto* hand = f.hud->tutorialHandTransform.Get();
    EXPECT_EQ(hand->layout.anchoredPosition, glm::vec2(20, -107));
    // The limits start far outside the screen, so the first sampled position replaces both.
    float minX = 1e9f, maxX = -1e9f, xAtHalfLap = 0.0f;
    for (int frame = 1; frame <= 120; ++frame) { // one lap of 2 s
        f.Frames();
        minX = std::min(minX, hand->layout.anchoredPosition.x);
        maxX = std::max(maxX, hand->layout.anchoredPosition.x);
        if (frame == 60)
            xAtHalfLap = hand->layout.anchoredPosition.x;
    }
    // The lap starts at x 20, so the finger swings about 254 to the right and 264 to the left. The
    // tolerance of 6 allows for sampling at whole frames, which can miss the exact turning point.
    EXPECT_NEAR(maxX, 274.0f, 6.0f); // the right lobe
    EXPECT_NEAR(minX, -244.0f, 6.0f); // the left lobe
    EXPECT_NEAR(xAtHalfLap, 20.0f, 25.0f); // back at the crossing half way
    EXPECT_EQ(f.hud->handIndicatorPanel->alpha, 1.0f);

    f.host.PointerDown({540, 600});
    f.Frames();
    f.host.PointerUp({540, 600});
    // The first tap clears this flag, so a later tap does not start the fade again.
    EXPECT_FALSE(f.hud->hideHandIndicatorPanelOnClick);
    // One frame ran between press and release, so with these 7 the fade is about 0.13 s old and
    // half done. The 8 frames after the check carry it past its end.
    f.Frames(7); // 0.125 s into the fade
    EXPECT_NEAR(f.hud->handIndicatorPanel->alpha, 0.5f, 0.05f);
    f.Frames(8);
    EXPECT_EQ(f.hud->handIndicatorPanel->alpha, 0.0f);
    EXPECT_TRUE(f.hud->uiTargets[0]->HasTarget());
    // The marker keeps both the transform it follows and the part itself; a plain scene point
    // would leave the second one empty.
    EXPECT_EQ(f.hud->uiTargets[0]->currentTarget.Get(), &head.transform());
    EXPECT_EQ(f.hud->uiTargets[0]->currentDestroyableTarget.Get(), &head);
    // Taps later in the level show nothing more.
    f.host.PointerDown({540, 600});
    f.Frames();
    EXPECT_FALSE(f.hud->uiTargets[1]->HasTarget());

    f.hud->OnFinishEncounter(0, EncounterType::Normal);
    EXPECT_FALSE(f.hud->tutorialPanel->activeSelf());
    // Hiding the panel is not enough: the looping motion must end too, so the position is compared
    // across ten further frames.
    const glm::vec2 stopped = hand->layout.anchoredPosition;
    f.Frames(10);
    EXPECT_EQ(hand->layout.anchoredPosition, stopped);
    EXPECT_EQ(f.hud->levelProgress[0]->sprite->name, "encounterFight");
    // The encounter's type picks the finished dot's sprite. Shop and Steal have their own, while
    // Base shares the fight sprite with Normal.
    f.hud->OnFinishEncounter(1, EncounterType::Shop);
    f.hud->OnFinishEncounter(2, EncounterType::Steal);
    f.hud->OnFinishEncounter(3, EncounterType::Base);
    f.hud->OnFinishEncounter(99, EncounterType::Normal); // past the dots: nothing
    EXPECT_EQ(f.hud->levelProgress[1]->sprite->name, "encounterShop");
    EXPECT_EQ(f.hud->levelProgress[2]->sprite->name, "encounterSteal");
    EXPECT_EQ(f.hud->levelProgress[3]->sprite->name, "encounterFight");

    // The same world's second level, to show that the hint depends on the level as well as the
    // world.
    f.StartLevel({"uzi"}, 0, 1);
    EXPECT_FALSE(f.hud->tutorialPanel->activeSelf());
}

// In UpdateHp the arguments are hp, armour, whether it is the opponent's, and whether the bar
// jumps at once. Labels change immediately in either case; just the slider may lag behind.
TEST(GameplayHudTest, BarsShowNumbersAndAnimateUnlessInstant) {
    HudFixture f;
    f.StartLevel({"uzi"}, 1, 4, 3, LevelType::Boss);
    f.hud->ShowArmorBar();
    f.hud->UpdatePlayerMaxArmor(40);
    f.hud->UpdateHp(60.5f, 30.0f, false, false);
    // A fraction is kept in the text, while whole values print without decimals, as in "30/40".
    EXPECT_EQ(f.hud->playerHpLabel->text, "60.5/100");
    EXPECT_EQ(f.hud->playerArmorLabel->text, "30/40");
    EXPECT_EQ(f.hud->playerHpSlider->Value(), 100.0f); // animating
    f.Frames(6);
    // Six frames are half of a 0.2 s animation, and out-cubic at one half gives 1 - 0.5^3 = 0.875.
    // The bar has covered 0.875 of the 39.5 it must lose and stands near 65.4.
    EXPECT_NEAR(f.hud->playerHpSlider->Value(), 100.0f - 39.5f * 0.875f, 0.5f); // 0.1 s of out-cubic
    // Thirteen frames in total, about 0.22 s, so the animation has ended and the values must match
    // exactly.
    f.Frames(7);
    EXPECT_EQ(f.hud->playerHpSlider->Value(), 60.5f);
    EXPECT_EQ(f.hud->playerArmorSlider->Value(), 30.0f);
    // A new value cuts the running animation short and starts from where it was.
    f.hud->UpdateHp(20.0f, 0.0f, false, true);
    EXPECT_EQ(f.hud->playerHpSlider->Value(), 20.0f);
    EXPECT_FALSE(f.hud->playerArmorSlider->gameObject().activeSelf()); // no armour left

    f.hud->OnStartEncounter(300.0f, EncounterType::Normal);
    EXPECT_TRUE(f.hud->opponentHpSlider->gameObject().activeSelf());
    // The hp given at the start of an encounter is also the bar's full value, and the bar starts
    // there without animating.
    EXPECT_EQ(f.hud->opponentHpSlider->Value(), 300.0f);
    f.hud->UpdateHp(150.0f, 0.0f, true, true);
    EXPECT_EQ(f.hud->opponentHpSlider->Value(), 150.0f);
    EXPECT_EQ(f.hud->opponentHpLabel->text, ""); // a boss's numbers are never shown
    // A shop is started with 0 hp and has no opponent, so the bar from the previous encounter must
    // go away.
    f.hud->OnStartEncounter(0.0f, EncounterType::Shop);
    EXPECT_FALSE(f.hud->opponentHpSlider->gameObject().activeSelf());

    // Taking over a vehicle replaces the maximum and fills the bar: the player was at 20 of 100
    // and ends at 250 of 250.
    f.hud->UpdatePlayerHpOnVehicleSteal(250.0f, 10);
    EXPECT_EQ(f.hud->playerHpSlider->maxValue, 250.0f);
    EXPECT_EQ(f.hud->playerHpLabel->text, "250/250");
}

TEST(GameplayHudTest, DamageNumbersReuseTheOldestLabelAndShadeRedToYellow) {
    HudFixture f;
    f.StartLevel();
    // Sets the damage range, 10 to 20, against which the colour of later numbers is worked out.
    f.hud->OnWeaponSwitched("ak", 10, 20);
    std::vector<const Velmora::Localization::Label*> used;
    // Damage runs from 10 to 20 and starts over after 11 hits, while the labels repeat after 10.
    // The second round thus writes different numbers, which shows that old texts are replaced.
    for (int hit = 0; hit < 20; ++hit) {
        f.hud->ShowDamage(10.0f + static_cast<float>(hit % 11), 0.5f, 0.5f, 0.0f);
        used.push_back(f.hud->damageLabelPool[static_cast<std::size_t>(hit % 10)].Get());
        EXPECT_TRUE(used.back()->gameObject().activeSelf());
    }
    // Twenty hits on ten labels: each label twice, in turn.
    EXPECT_EQ(std::set(used.begin(), used.end()).size(), 10u);
    EXPECT_EQ(f.hud->currentDamagePoolIndex, 0);
    EXPECT_EQ(f.hud->damageLabelPool[0]->Controller().nonLocalizedText, "20"); // the eleventh hit
    // The last hit is number 19 counted from 0: 19 % 11 is 8, so label 9 reads 10 + 8.
    EXPECT_EQ(f.hud->damageLabelPool[9]->Controller().nonLocalizedText, "18");

    // The colour is blended from red at the range's minimum to yellow at its maximum, and damage
    // outside the range is clamped. For 15 in 10 to 20 the blend is 0.5, so green is 0.92 / 2 =
    // 0.46. When minimum and maximum are equal the result is plain yellow, and no division by the
    // zero width may show.
    const struct {
        float min, max, damage;
        glm::vec4 colour;
    } colours[] = {{10, 20, 10, {1, 0, 0, 1}},       {10, 20, 20, {1, 0.92f, 0.016f, 1}},
                   {10, 20, 5, {1, 0, 0, 1}},        {10, 20, 99, {1, 0.92f, 0.016f, 1}},
                   {10, 20, 15, {1, 0.46f, 0.008f, 1}}, {7, 7, 7, {1, 0.92f, 0.016f, 1}}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.damage);
        f.hud->OnWeaponSwitched("ak", static_cast<int>(c.min), static_cast<int>(c.max));
        // The index has to be read before the call, because ShowDamage moves it on to the next
        // label.
        const auto* label = f.hud->damageLabelPool[static_cast<std::size_t>(f.hud->currentDamagePoolIndex)].Get();
        f.hud->ShowDamage(c.damage, 0.25f, 0.75f, 3.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(label->Element().colour[i], c.colour[i], 1e-4f);
    }
    // The newest number sits where the hit was and rises, drawn over the others, gone after 1 s.
    auto* label = f.hud->damageLabelPool[5].Get();
    const auto& rect = Runtime::UI::RectOf(label->gameObject());
    // Later siblings are drawn on top, so the label in use has to be its parent's last child.
    EXPECT_EQ(&label->transform(), &label->transform().parent()->GetChild(label->transform().parent()->childCount() - 1));
    // The hit position is a fraction of the screen and the layout counts from the centre: 0.25 and
    // 0.75 become (-270, 480) on 1080 x 1920.
    EXPECT_EQ(rect.layout.anchoredPosition, glm::vec2(1080 * 0.25f - 540, 1920 * 0.75f - 960));
    f.Frames(30);
    EXPECT_GT(rect.layout.anchoredPosition.y, 1920 * 0.75f - 960 + 80);
    // Makes 61 frames in all, just beyond the label's one second.
    f.Frames(31);
    EXPECT_FALSE(label->gameObject().activeSelf());
}

TEST(GameplayHudTest, MessagesPopForTwoSecondsAndAnEmptyOnePicksARandomKey) {
    HudFixture f;
    f.StartLevel();
    auto* label = f.hud->messageLabel.Get();
    f.hud->ShowMessage("dodged");
    EXPECT_EQ(label->LocalizedStringKey(), "dodged");
    EXPECT_TRUE(label->gameObject().activeSelf());
    // The message starts at scale zero and grows, so it is active before it can be seen.
    EXPECT_EQ(Runtime::UI::RectOf(label->gameObject()).scale, glm::vec2(0.0f));
    f.Frames(61);
    EXPECT_NEAR(Runtime::UI::RectOf(label->gameObject()).scale.x, 1.0f, 1e-3f);
    // With the 61 frames before, this is 133 frames or about 2.2 s, past the message's time.
    f.Frames(72);
    EXPECT_FALSE(label->gameObject().activeSelf());

    std::set<std::string> picked;
    // The message is replaced without stepping frames. The set must end up equal to
    // randomMessages, so each key has to come up at least once in 40 draws and no other key may
    // appear.
    for (int i = 0; i < 40; ++i) {
        f.hud->ShowMessage("");
        picked.insert(label->LocalizedStringKey());
    }
    EXPECT_EQ(picked, std::set<std::string>(f.hud->randomMessages.begin(), f.hud->randomMessages.end()));
    // A new message kills the running one: the label stays up for the new one's whole time.
    f.Frames(100);
    // The previous message has already run 100 of its roughly 120 frames. If its ending were still
    // pending, it would hide the label during the next 100 frames.
    f.hud->ShowMessage("headshot");
    f.Frames(100);
    EXPECT_TRUE(label->gameObject().activeSelf());
}

// The slots, the weapon tutorial, its hold on the game and the saved hint flag go together: each
// case expects them all on or all off.
TEST(GameplayHudTest, WeaponSlotsShowOnlyForSeveralWeaponsOfANonPremiumPlayer) {
    const struct {
        const char* name;
        std::vector<std::string> weapons;
        bool premium;
        bool slots;
    } cases[] = {{"one weapon", {"uzi"}, false, false},
                 {"premium", {"uzi", "ak"}, true, false},
                 {"two weapons", {"uzi", "ak"}, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HudFixture f;
        // Premium status and the current weapon are set before the level starts, because that is
        // when the slots are filled and the selection is drawn.
        f.premium = c.premium;
        f.hud->currentWeapon = "ak";
        f.StartLevel(c.weapons);
        EXPECT_EQ(f.hud->weaponSlotsObject->activeSelf(), c.slots);
        EXPECT_EQ(f.hud->changeWeaponTutorialPanel->activeSelf(), c.slots);
        EXPECT_EQ(f.hud->HoldsForWeaponTutorial(), c.slots);
        // The hint is marked as seen when it is shown, not when a weapon is picked, so leaving the
        // level early does not bring it back.
        EXPECT_EQ(f.save.wasChangeWeaponHint, c.slots);
        if (!c.slots)
            continue;
        auto& slots = f.hud->weaponSlotButtons;
        EXPECT_EQ(slots[0]->WeaponId(), "uzi");
        EXPECT_EQ(slots[1]->WeaponId(), "ak");
        EXPECT_FALSE(slots[0]->selector->activeSelf());
        EXPECT_TRUE(slots[1]->selector->activeSelf());
        EXPECT_EQ(slots[1]->nameLabel->LocalizedStringKey(), "ak");
        EXPECT_EQ(slots[1]->weaponImage->sprite->name, "ak");
        // The third slot has no weapon: it stays in place with an empty id and a half-transparent
        // frame, and cannot be pressed.
        EXPECT_EQ(slots[2]->WeaponId(), "");
        EXPECT_EQ(slots[2]->mainFrame->colour, glm::vec4(1, 1, 1, 0.5f));
        EXPECT_FALSE(slots[2]->customButton->interactable);
        // The player's pick ends the tutorial and reaches the player's car.
        auto driver = f.Driver();
        ASSERT_TRUE(driver.Click("Canvas/GameplayHud/WeaponSlots/Slot0"));
        // The order matters: the save comes from showing the tutorial and precedes the switch
        // asked for by the tap.
        EXPECT_EQ(f.calls, (std::vector<std::string>{"save", "switch uzi"}));
        EXPECT_FALSE(f.hud->HoldsForWeaponTutorial());
        EXPECT_FALSE(f.hud->changeWeaponTutorialPanel->activeSelf());
        // The selection follows this report of a completed switch, so the marker moves from slot 1
        // to slot 0.
        f.hud->OnWeaponSwitched("uzi", 3, 5);
        EXPECT_TRUE(slots[0]->selector->activeSelf());
        EXPECT_FALSE(slots[1]->selector->activeSelf());
        // Once seen, never again.
        f.StartLevel(c.weapons);
        EXPECT_FALSE(f.hud->changeWeaponTutorialPanel->activeSelf());
        EXPECT_FALSE(f.hud->HoldsForWeaponTutorial());
    }
}

// Each hold on game time has its own owner, and time runs again once the last one is released. The
// blocks combine a tutorial with slow motion, with a pause, and with a second call of the same
// tutorial.
TEST(GameplayHudTest, TutorialsHoldGameTimeAndGiveBackOnlyTheirOwn) {
    // This object is global and outlives the fixtures, so each block has to leave it without holds
    // or slow motion.
    auto& arbiter = TimeScaleArbiter::Global();
    {
        SCOPED_TRACE("weapon tutorial in slow motion");
        HudFixture f;
        arbiter.SetSlowMotion(0.3f);
        f.StartLevel({"uzi", "ak"});
        // A freeze wins over slow motion while it lasts; releasing it returns to 0.3, not to full
        // speed.
        EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
        f.hud->WeaponUsed("ak");
        EXPECT_FLOAT_EQ(Runtime::Time::timeScale(), 0.3f);
        // Otherwise the slow motion would carry over into the next block, which expects a scale of
        // 1.
        arbiter.ClearSlowMotion();
    }
    {
        SCOPED_TRACE("pause in a tutorial");
        HudFixture f;
        f.StartLevel({"uzi", "ak"});
        auto pause = arbiter.Freeze("pause");
        f.hud->WeaponUsed("ak"); // picked while paused: the pause still holds
        EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
        pause.Release();
        EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
        f.hud->ShowDodgeHint();
        // A second pause on top of the dodge tutorial. Its release must take back its own hold and
        // leave the tutorial's in place.
        auto second = arbiter.Freeze("pause");
        second.Release(); // resumed inside the tutorial: still frozen
        EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
        f.hud->HideDodgeHint();
        EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
    }
    {
        SCOPED_TRACE("double show");
        HudFixture f;
        f.StartLevel();
        Runtime::Transform& grenade = f.Point("Grenade", {0, 0, 10});
        f.hud->ShowDodgeHint();
        f.hud->ShowDodgeHint();
        f.hud->ShowGrenadeHintMessage(&grenade);
        f.hud->ShowGrenadeHintMessage(&grenade);
        // Four calls leave two holds. If a repeated show took another hold, the single hide below
        // would leave the game frozen.
        EXPECT_EQ(arbiter.holders(), (std::vector<std::string>{"dodge tutorial", "grenade tutorial"}));
        f.hud->HideDodgeHint();
        f.hud->HideGrenadeHintMessage();
        EXPECT_TRUE(arbiter.holders().empty());
        EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
        f.hud->HideDodgeHint(); // a second hide takes nothing of anyone's
        EXPECT_FALSE(arbiter.isFrozen());
    }
}

// In the game's own canvas: the pause button pauses through the controller, and resuming inside
// the weapon tutorial leaves game time stopped until a weapon is picked.
TEST(GameplayHudTest, APauseInsideTheWeaponTutorialResumesFrozen) {
    HudFixture f;
    auto& controller = Game::UI::UIController::Create(f.host.world());
    controller.Initialize(nullptr);
    auto* hud = dynamic_cast<Game::UI::GameplayHud*>(controller.gameplayHud);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(&hud->transform(), &controller.transform().GetChild(0)); // drawn under every other screen
    // This display was built by the controller, not by the fixture, so it needs its own access to
    // the save and the weapon config before the level starts.
    hud->links.saveData = [&f] { return &f.save; };
    hud->links.playerConfig = [&f] { return f.config.get(); };
    f.save.currentWeapons = {"uzi", "ak"};
    f.canvas->gameObject().SetActive(false); // the fixture's own display out of the way
    // The driver finds objects by path, and both canvases would otherwise answer to "Canvas".
    f.canvas->gameObject().SetName("FixtureCanvas");
    hud->OnStartLevel(1, 0, 3, 100.0f, 0, 50, LevelType::Normal);
    // Repeated before each click after the screen has changed, so the driver works with current
    // positions.
    f.LayOut();
    ASSERT_EQ(Runtime::Time::timeScale(), 0.0f);
    Runtime::UI::UiDriver driver(*controller.gameObject().world().FindObjectOfType<Runtime::UI::EventSystem>());
    ASSERT_TRUE(driver.Click("Canvas/GameplayHud/Pause"));
    EXPECT_TRUE(controller.isPause);
    f.LayOut();
    ASSERT_TRUE(driver.Click("Canvas/PauseModal/Panel/Resume"));
    EXPECT_FALSE(controller.isPause);
    // Resume gives back the pause's hold alone; the weapon tutorial's is still there until the
    // slot is tapped.
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    f.LayOut();
    ASSERT_TRUE(driver.Click("Canvas/GameplayHud/WeaponSlots/Slot1"));
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
    EXPECT_TRUE(TimeScaleArbiter::Global().holders().empty());
}

TEST(GameplayHudTest, TheFirstGrenadeTeachesTheThrowBackAndLaterOnesOnlySayTap) {
    HudFixture f;
    f.StartLevel();
    Runtime::Transform& grenade = f.Point("Grenade", {1, 0, 10});
    // A death before the first grenade must not use up the tutorial, even though it runs the same
    // cleanup that hides the grenade marker.
    f.hud->OnPlayerKilled(); // no grenade yet: the tutorial is still to come
    EXPECT_FALSE(f.save.wasGrenadeAttachHint);

    f.hud->ShowGrenadeHintMessage(&grenade);
    auto* marker = f.hud->uiGrenadeTarget.Get();
    EXPECT_TRUE(marker->gameObject().activeSelf());
    EXPECT_EQ(marker->textLabel->LocalizedStringKey(), "tapToThrowBack");
    // The first grenade stops game time so the player can read the hint.
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    f.Frames(10); // the marker keeps pulsing on real time while game time stands still
    EXPECT_NE(marker->innerTransform->scale, glm::vec2(1.0f));
    // Hiding the first hint records it as seen, saves once and lets time run again.
    f.hud->HideGrenadeHintMessage();
    EXPECT_TRUE(f.save.wasGrenadeAttachHint);
    EXPECT_EQ(f.calls, std::vector<std::string>{"save"});
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
    EXPECT_FALSE(marker->gameObject().activeSelf());

    // With the flag set, the same call shows a shorter text and leaves game time running.
    f.hud->ShowGrenadeHintMessage(&grenade);
    EXPECT_EQ(marker->textLabel->LocalizedStringKey(), "tap");
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
    // The player's death removes the marker even when no hide call came from the grenade.
    f.hud->OnPlayerKilled();
    EXPECT_FALSE(marker->gameObject().activeSelf());
}

TEST(GameplayHudTest, TheShotDelayRingShowsOnlyDelaysOfHalfASecondOrMore) {
    HudFixture f;
    f.StartLevel();
    auto* ring = f.hud->weaponShotDelayIndicator.Get();
    // SetWeaponDelay takes the moment the delay ends, on the real-time clock, and the delay's
    // whole length. The ring shows the share still left.
    const double now = Runtime::Time::realtimeSinceStartup();
    f.hud->SetWeaponDelay(static_cast<float>(now) + 0.4f, 0.4f);
    EXPECT_EQ(ring->FillAmount(), 0.0f);
    // Exactly 0.5 s already counts as long enough, so the limit is inclusive.
    f.hud->SetWeaponDelay(static_cast<float>(now) + 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1.0f);
    // Fifteen frames are 0.25 s, half of the delay. Twenty more take it to about 0.58 s, when the
    // ring must be empty.
    f.Frames(15);
    EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.04f);
    f.Frames(20);
    EXPECT_EQ(ring->FillAmount(), 0.0f);

    // After a shot the ring follows the rate of fire (0.6 s for the rifle), in game time.
    auto& gunner = f.host.world().CreateGameObject("Gunner").AddComponent<Game::Gunner>();
    gunner.weaponData = *f.config->GetPlayerWeapon("ak");
    // The shot is dated with game time, unlike the real-time delays above, so this ring would
    // stand still in a freeze.
    gunner.lastFireTime = static_cast<float>(Runtime::Time::time());
    gunner.shotsDone = 1;
    f.hud->RefreshWeaponButton(&gunner);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1.0f);
    // Eighteen frames are 0.3 s, half of the rifle's 0.6 s.
    f.Frames(18);
    EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.04f);
    f.hud->RefreshWeaponButton(nullptr); // no gunner: nothing
    EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.04f);
    // A switch shows a full ring only for rates of a second.
    f.hud->OnWeaponSwitched("uzi", 1, 2);
    // The ring was half full from the rifle; switching to the faster uzi clears it instead of
    // leaving the old delay on screen.
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.0f);
}

TEST(GameplayHudTest, MarkersComeFromTheirPoolInARing) {
    HudFixture f;
    f.StartLevel();
    std::vector<Game::DestroyablePart*> targets;
    for (int i = 0; i < 10; ++i)
        targets.push_back(&f.Part("Part", {static_cast<float>(i) - 5.0f, 0, 10}));
    // An empty list is accepted and takes no marker.
    f.hud->ShowUiTargets({});
    for (auto& marker : f.hud->uiTargets)
        EXPECT_FALSE(marker->HasTarget());
    f.hud->ShowUiTargets(targets);
    // Ten targets on eight markers: the two oldest moved on to the last two.
    EXPECT_EQ(f.hud->uiTargets[0]->currentDestroyableTarget.Get(), targets[8]);
    EXPECT_EQ(f.hud->uiTargets[1]->currentDestroyableTarget.Get(), targets[9]);
    EXPECT_EQ(f.hud->uiTargets[7]->currentDestroyableTarget.Get(), targets[7]);
    // Ten targets advance the index ten times, and 10 % 8 is 2, the next marker to be reused.
    EXPECT_EQ(f.hud->currentUiTargetsPoolIndex, 2);
    // Null targets, alone or inside a list, are skipped without using up a marker.
    f.hud->ShowUiTarget(nullptr);
    f.hud->ShowUiTargets({nullptr});
    EXPECT_EQ(f.hud->currentUiTargetsPoolIndex, 2);
    // A grenade's marker point is a plain scene point.
    Runtime::Transform& grenade = f.Point("Grenade", {0, 1, 10});
    f.hud->ShowUiTarget(&grenade);
    EXPECT_EQ(f.hud->uiTargets[2]->currentTarget.Get(), &grenade);
    EXPECT_EQ(f.hud->uiTargets[2]->currentDestroyableTarget.Get(), nullptr);

    Runtime::Transform& boss = f.Point("Boss", {0, 0, 20});
    f.hud->ShowBossTarget(&boss);
    EXPECT_TRUE(f.hud->bossTarget->HasTarget());
    f.hud->HideBossTarget();
    EXPECT_FALSE(f.hud->bossTarget->gameObject().activeSelf());

    // Sets the boss marker again to separate two kinds of cleanup: the player's death clears the
    // pool, while hiding the display clears the boss marker as well.
    f.hud->ShowBossTarget(&boss);
    f.hud->OnPlayerKilled();
    for (auto& marker : f.hud->uiTargets)
        EXPECT_FALSE(marker->gameObject().activeSelf());
    EXPECT_TRUE(f.hud->bossTarget->HasTarget()); // the boss marker is the level's to hide
    f.hud->Hide();
    EXPECT_FALSE(f.hud->bossTarget->HasTarget());
    EXPECT_FALSE(f.hud->gameObject().activeSelf());
}

// The display does not stop time itself: it passes the tap on, and the fixture records the
// request. The test above with the real controller covers the freeze that follows.
TEST(GameplayHudTest, ThePauseButtonPauses) {
    HudFixture f;
    f.StartLevel();
    auto r = f.Driver().Click("Canvas/GameplayHud/Pause");
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(f.calls, std::vector<std::string>{"pause"});
}

} // namespace
