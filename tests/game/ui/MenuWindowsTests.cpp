/*
 * Starts a small game in a fixture and checks its menu through the values the menu leaves behind
 * rather than by pixels. A test usually sets fields of the live save, has the menu refresh or show
 * itself, and then reads the widgets, the save, the stored copy and the event log. Touches go
 * through a UI driver that needs the canvas laid out, while time moves only when a test runs the
 * host or advances its clock. The SDK's script and remote values are shared by the whole process,
 * so the fixture resets them before the game starts and again when the test ends. The last tests
 * cover the world strip, the vehicle bars and the new-vehicle screen.
 */
#include "game/ui/MenuWindows.h"

#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/missions/MissionsConfig.h"
#include "game/missions/MissionsController.h"
#include "game/records/LevelsConfig.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Elements.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "game/ui/VehicleStats.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/label/Label.h"
#include "runtime/random/Random.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Game::UI {
namespace {

using GameTesting::GameFixture;
using Wrappers::QvSdkWrapper;

constexpr const char* kDamage = "Canvas/MenuHud/Buttons/Upgrades/Damage";
constexpr const char* kHealth = "Canvas/MenuHud/Buttons/Upgrades/Health";

// Three vehicles of known stats; the second is the next timed one.
GameContent MenuContent() {
    // The player config is copied before it is edited, so the vehicles of the shared pointer that
    // came with the small content keep their own values. The levels config is passed on as it is.
    auto content = GameTesting::SmallContent();
    auto player = std::make_shared<PlayerConfig>(*content.playerConfig);
    // 90 against 120 gives bars of 0.4 and 0.7 on the new-vehicle screen, so a change here breaks
    // the fills expected there.
    player->playerVehicles[0].health = 90;
    player->playerVehicles[1].health = 120;
    player->playerVehicles[1].iconName = "icon_car2";
    auto missions = std::make_shared<MissionsConfig>();
    // The missions badge test completes exactly this many missions to make the bonus claimable.
    missions->missionsForBonus = 3;
    return {player, content.levelsConfig, missions};
}

// The started game's menu as a returning player sees it (the first launch hides the upgrades).
class MenuHudTest : public ::testing::Test {
public:
    // The order matters: the SDK state is reset before Start, the save is set before the menu
    // shows, and the log is cleared last so that events sent while starting and showing are not
    // counted by a test.
    MenuHudTest() : game(MenuContent()) {
        QvSdkWrapper::SetScript(std::nullopt);
        QvSdkWrapper::SetRemoteValues({});
        EXPECT_TRUE(game.Start());
        ui = game.Controller()->uiController;
        driver.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        // No offer pending and no coins unless a test says otherwise.
        Save().freeUpgrades = {0, 0, 0};
        Save().lastFreeUpgradeType = -1;
        Save().wasFreeUpgrade = true;
        // A count of zero stays below the default threshold of three, so the upgrade hint does not
        // appear unless a test raises the count.
        Save().lostCountForHint = 0;
        ShowMenu();
        GameEventLog::Clear();
    }
    // A script or remote value left behind would reach the next test, since both are static.
    ~MenuHudTest() override {
        QvSdkWrapper::SetScript(std::nullopt);
        QvSdkWrapper::SetRemoteValues({});
    }

    // Shows the first world with the second as the next one, and with the first-launch flag off.
    // The layout pass follows because clicks are aimed at laid-out rectangles.
    void ShowMenu() {
        const auto& worlds = game.content.levelsConfig->worlds;
        Menu().Show(worlds[0], Save(), &worlds[1], false);
        (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), glm::vec2(1080, 1920));
    }
    MenuHud& Menu() { return *ui->menuHud; }
    // The live save in memory. What has actually been written is read through game.Stored(), so a
    // test that checks both proves that the change was saved.
    SaveData& Save() { return game.Save(); }
    // Buttons run damage, health, earnings. An index past the end throws instead of reading beyond
    // the list.
    UpgradeButton& Button(std::size_t i) { return *Menu().upgradeButtons.at(i); }
    // Copies the matching entries in the order they were logged, so the result stays valid when
    // more events arrive.
    [[nodiscard]] std::vector<GameEventLog::Entry> Events(const std::string& name) const {
        std::vector<GameEventLog::Entry> found;
        for (const auto& entry : GameEventLog::Entries())
            if (entry.name == name)
                found.push_back(entry);
        return found;
    }

    // The driver is declared after the game and is therefore destroyed first, while the event
    // system it was built on still exists. It is optional because that event system is only looked
    // up once the game has started.
    GameFixture game;
    UIController* ui = nullptr;
    std::optional<Runtime::UI::UiDriver> driver;
};

TEST_F(MenuHudTest, TheButtonsShowTheNextRowAndGreyWhatCannotBeBought) {
    Save().currencyCount = 150; // health 100 and earnings 150 affordable, damage 200 not
    Save().dmgUpgradeLevel = 1;  // next row 2 costs 500
    Menu().UpdateUpgradeButtons();
    EXPECT_EQ(Button(0).upgradeType, UpgradeType::dmg);
    EXPECT_EQ(Button(0).upgradeCostLabel->text, "500");
    // The label names the level to be bought, not the one owned: saved level 1 shows 2.
    EXPECT_EQ(Button(0).levelLabel->Parameters(), std::vector<std::string>{"2"});
    EXPECT_FALSE(Button(0).customButton->interactable);
    EXPECT_TRUE(Button(0).buttonGraphics.front()->greyscale);
    EXPECT_EQ(Button(1).upgradeCostLabel->text, "100");
    EXPECT_TRUE(Button(1).customButton->interactable);
    EXPECT_FALSE(Button(1).buttonGraphics.front()->greyscale);
    EXPECT_TRUE(Button(1).payPanel->activeSelf());
    EXPECT_FALSE(Button(1).freePanel->activeSelf());
    EXPECT_TRUE(driver->IsInteractable(kHealth));
    EXPECT_FALSE(driver->IsInteractable(kDamage));
}

// A saved level at the table's last row (or beyond, or one that cannot grow) has no next row.
TEST_F(MenuHudTest, ALevelWithoutANextRowHidesItsButtonAndBuysNothing) {
    // More coins than any price used here, so a refusal can only come from the missing row.
    Save().currencyCount = 100000;
    // 2 is the last row and 7 lies beyond it. INT_MAX has no successor, so adding one to find the
    // next row would overflow a signed integer. -5 checks that a negative level is not used as an
    // index.
    for (const std::int32_t level : {2, 7, INT_MAX, -5}) {
        Save().dmgUpgradeLevel = level;
        Menu().UpdateUpgradeButtons();
        EXPECT_FALSE(Button(0).gameObject().activeSelf()) << level;
        EXPECT_FALSE(driver->IsVisible(kDamage)) << level;
        // Called directly because the hidden button cannot be touched; the upgrade must refuse by
        // itself and not rely on the button being gone.
        Menu().Upgrade(UpgradeType::dmg, false);
        EXPECT_EQ(Save().dmgUpgradeLevel, level);
        EXPECT_EQ(Save().currencyCount, 100000);
    }
    EXPECT_TRUE(Events("upgrade").empty());
}

TEST_F(MenuHudTest, APaidUpgradeByTouchPaysRaisesTheLevelAndSendsOnlyTheSoftEvent) {
    Save().currencyCount = 250;
    Save().maxLevelOverall = 4;
    Save().currentLevelOverall = 3;
    Menu().UpdateUpgradeButtons();
    ASSERT_TRUE(driver->Click(kDamage));
    EXPECT_EQ(Save().dmgUpgradeLevel, 1);
    // 250 coins less the first damage row's 200.
    EXPECT_EQ(Save().currencyCount, 50);
    EXPECT_EQ(game.Stored()->dmgUpgradeLevel, 1);
    EXPECT_TRUE(Events("video_for_upgrade").empty());
    const auto upgrade = Events("upgrade");
    ASSERT_EQ(upgrade.size(), 1u);
    EXPECT_EQ(upgrade[0].parameters, (QvSdkWrapper::Parameters{{"level_id", "3"},
                                                               {"max_level_id", "4"},
                                                               {"upgrade_name", "dmg"},
                                                               {"upgrade_currency", "soft"},
                                                               {"upgrade_cost", "200"}}));
    // The counter counts down to the coins left; the button now shows the next row.
    game.host->RunFor(1.5);
    // The label is animated, so it is read only after the count has had time to finish; the save
    // held 50 at once.
    EXPECT_EQ(ui->topBarHud->coinsLabel->text, "50");
    EXPECT_EQ(Button(0).upgradeCostLabel->text, "500");
}

TEST_F(MenuHudTest, WithoutCoinsNothingIsBought) {
    // One coin short of the health upgrade's price of 100, which pins the comparison at its edge.
    Save().currencyCount = 99;
    Menu().Upgrade(UpgradeType::hp, false);
    EXPECT_EQ(Save().armorUpgradeLevel, 0);
    EXPECT_EQ(Save().currencyCount, 99);
    EXPECT_TRUE(Events("upgrade").empty());
}

// The offer's type comes from the run's generator; all three flags are set and saved.
TEST_F(MenuHudTest, APlayerWhoCanAffordNothingIsOfferedAllThreeForAVideo) {
    Save().currencyCount = 0;
    Save().wasFreeUpgrade = false;
    // The second generator has the same seed and predicts the draw. This holds only while the
    // offer makes the first draw after seeding; another draw from the global generator in between
    // would break the match.
    Runtime::Random::Global().Seed(77);
    Runtime::Random expected(77);
    Menu().UpdateUpgradeButtons();
    EXPECT_EQ(Save().lastFreeUpgradeType, expected.Range(0, 3));
    EXPECT_EQ(Save().freeUpgrades, (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_EQ(game.Stored()->freeUpgrades, (std::vector<std::uint8_t>{1, 1, 1}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Button(i).forFree);
        EXPECT_TRUE(Button(i).customButton->interactable);
        EXPECT_TRUE(Button(i).freePanel->activeSelf());
        EXPECT_FALSE(Button(i).payPanel->activeSelf());
        EXPECT_TRUE(Button(i).adIcon->activeSelf());
        // The label sits 45.5 to the right while the ad icon is beside it and returns to the
        // centre once the icon is gone.
        EXPECT_EQ(Button(i).freeLabelRectTransform->layout.anchoredPosition, glm::vec2(45.5f, 4.0f));
    }
    // After the no-ads purchase the offer stands without the ad mark.
    Save().noAdsIAPBought = true;
    Menu().SetNoAds();
    EXPECT_FALSE(Button(0).adIcon->activeSelf());
    EXPECT_EQ(Button(0).freeLabelRectTransform->layout.anchoredPosition, glm::vec2(0.0f, 4.0f));
    EXPECT_FALSE(Menu().noAdsButton->activeSelf());
    // A pending offer is not drawn again.
    const int type = Save().lastFreeUpgradeType;
    Menu().UpdateUpgradeButtons();
    EXPECT_EQ(Save().lastFreeUpgradeType, type);
}

TEST_F(MenuHudTest, NoOfferWhileSomethingIsAffordableOrAfterTheFreeUpgrade) {
    Save().wasFreeUpgrade = false;
    Save().currencyCount = 150; // the earnings upgrade alone is affordable
    Menu().UpdateUpgradeButtons();
    EXPECT_EQ(Save().lastFreeUpgradeType, -1);
    // With no coins the offer would be due, so here the flag of the free upgrade already taken is
    // the only thing holding it back.
    Save().currencyCount = 0;
    Save().wasFreeUpgrade = true;
    Menu().UpdateUpgradeButtons();
    EXPECT_EQ(Save().lastFreeUpgradeType, -1);
    EXPECT_FALSE(Button(0).forFree);
}

// The stand-in SDK has no video: the player is told so, and nothing is granted.
TEST_F(MenuHudTest, AFreeUpgradeOnTheStandInShowsTheMessageAndGrantsNothing) {
    Save().currencyCount = 0;
    Save().wasFreeUpgrade = false;
    Menu().UpdateUpgradeButtons();
    ASSERT_TRUE(Button(1).forFree);
    ASSERT_TRUE(driver->Click(kHealth));
    EXPECT_TRUE(ui->messageModal->isVisible);
    EXPECT_EQ(ui->messageModal->upperKey(), "videoAdIsCurrentlyUnavailable");
    EXPECT_EQ(Save().armorUpgradeLevel, 0);
    // The offer survives the failed attempt: all flags stay set and wasFreeUpgrade stays false, so
    // the player can try again.
    EXPECT_EQ(Save().freeUpgrades, (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_FALSE(Save().wasFreeUpgrade);
    EXPECT_TRUE(Events("upgrade").empty());
    EXPECT_TRUE(Events("video_for_upgrade").empty());
}

TEST_F(MenuHudTest, AWatchedVideoUpgradesForFreeAndTheLastFreeOneEndsTheOffer) {
    // The script's first function answers true, which lets a video start. It then stays pending
    // until the test itself calls the success or cancel callback, as the SDK would.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    Save().currencyCount = 0;
    Save().wasFreeUpgrade = false;
    Save().maxLevelOverall = 6;
    Save().currentLevelOverall = 2;
    Menu().UpdateUpgradeButtons();
    auto& wrapper = *game.Controller()->qvSdkWrapper;

    ASSERT_TRUE(driver->Click(kHealth));
    // The click alone grants nothing; the level rises only with the success callback below.
    ASSERT_TRUE(wrapper.HasPendingVideo());
    wrapper.QVSDKOnVideoSuccess();
    EXPECT_EQ(Save().armorUpgradeLevel, 1);
    EXPECT_EQ(Save().currencyCount, 0);
    // Health is the second button but clears the first flag, so the flags are not in button order
    // and must not be indexed by button position.
    EXPECT_EQ(Save().freeUpgrades, (std::vector<std::uint8_t>{0, 1, 1}));
    EXPECT_FALSE(Save().wasFreeUpgrade);
    const auto video = Events("video_for_upgrade");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].parameters,
              (QvSdkWrapper::Parameters{{"level_id", "2"}, {"max_level_id", "6"}, {"upgrade_name", "hp"}}));
    const auto upgrade = Events("upgrade");
    ASSERT_EQ(upgrade.size(), 1u);
    EXPECT_EQ(upgrade[0].Parameter("upgrade_currency"), "ad");
    EXPECT_EQ(upgrade[0].Parameter("upgrade_cost"), "0");
    EXPECT_TRUE(Events("firstrvwatch").empty()); // not the first launch

    // A cancelled video changes nothing.
    ASSERT_TRUE(driver->Click(kDamage));
    // The cancelled damage offer remains open, which is why the loop below can click the same
    // button again.
    wrapper.QVSDKOnVideoCancel();
    EXPECT_EQ(Save().dmgUpgradeLevel, 0);

    for (const char* path : {kDamage, "Canvas/MenuHud/Buttons/Upgrades/Earnings"}) {
        ASSERT_TRUE(driver->Click(path));
        wrapper.QVSDKOnVideoSuccess();
    }
    // Using up the last flag closes the offer as a whole: the type goes back to -1 and
    // wasFreeUpgrade is set and stored, which keeps a new offer from being drawn.
    EXPECT_EQ(Save().freeUpgrades, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(Save().lastFreeUpgradeType, -1);
    EXPECT_TRUE(Save().wasFreeUpgrade);
    EXPECT_TRUE(game.Stored()->wasFreeUpgrade);
    // Health, damage and earnings make three; the cancelled video sent no event.
    EXPECT_EQ(Events("video_for_upgrade").size(), 3u);
}

TEST_F(MenuHudTest, OnTheFirstLaunchAFreeUpgradeAlsoSendsTheFirstVideoEvent) {
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    Save().freeUpgrades = {1, 1, 1};
    Save().lastFreeUpgradeType = 1;
    const auto& worlds = game.content.levelsConfig->worlds;
    // The last argument marks the first launch. The upgrades are hidden then, so the upgrade is
    // requested by a direct call and not by a click.
    Menu().Show(worlds[0], Save(), &worlds[1], true);
    Menu().Upgrade(UpgradeType::earnings, true);
    game.Controller()->qvSdkWrapper->QVSDKOnVideoSuccess();
    const auto first = Events("firstrvwatch");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].parameters, (QvSdkWrapper::Parameters{{"upgrade_name", "earnings"}}));
}

// A video answer that comes after the menu went away pays nothing.
TEST_F(MenuHudTest, AVideoThatEndsAfterTheMenuHidPaysNothing) {
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    Save().freeUpgrades = {1, 1, 1};
    Save().lastFreeUpgradeType = 0;
    Menu().UpdateUpgradeButtons();
    Menu().Upgrade(UpgradeType::dmg, true);
    // Hiding has to fall between the request and the answer, since the case under test is a
    // callback that finds the menu gone.
    Menu().Hide();
    game.Controller()->qvSdkWrapper->QVSDKOnVideoSuccess();
    EXPECT_EQ(Save().dmgUpgradeLevel, 0);
    EXPECT_TRUE(Events("upgrade").empty());
}

// With n buttons to press, button k waits k bump cycles and then bumps every n cycles.
TEST_F(MenuHudTest, TheBuyableButtonsBumpInTurn) {
    Save().currencyCount = 150; // health and earnings
    Menu().UpdateUpgradeButtons();
    EXPECT_FALSE(Button(0).bumpAnimation->IsRunning());
    // Turns are counted among the buyable buttons only. Damage is too dear and takes no turn, so
    // health is k = 0 and starts at once, while earnings is k = 1 and waits one cycle of 2.8
    // seconds.
    EXPECT_FLOAT_EQ(Button(1).bumpAnimation->startDelay * BumpAnimation::kCycleSeconds, 0.0f);
    EXPECT_FLOAT_EQ(Button(2).bumpAnimation->startDelay * BumpAnimation::kCycleSeconds, 2.8f);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_TRUE(Button(i).bumpAnimation->IsRunning());
        // A bump takes one cycle and the interval adds idle ones. With two buttons the period is 2
        // x 2.8 = 5.6 seconds, so the interval is 1.
        EXPECT_FLOAT_EQ((1.0f + Button(i).bumpAnimation->interval) * BumpAnimation::kCycleSeconds, 5.6f);
    }
    // The no-ads button is outside the rotation and bumps in every cycle without a pause.
    EXPECT_TRUE(Menu().noAdsBump->IsRunning());
    EXPECT_FLOAT_EQ(Menu().noAdsBump->startDelay, 0.0f);
    EXPECT_FLOAT_EQ(Menu().noAdsBump->interval, 0.0f);
    // The first grows in its first cycle while the second still waits.
    game.host->RunFor(1.2);
    const auto scale = [this](std::size_t i) { return Runtime::UI::RectOf(Button(i).gameObject()).scale.x; };
    EXPECT_GT(scale(1), 1.0f);
    EXPECT_FLOAT_EQ(scale(2), 1.0f);
    // 1.2 + 2.8 = 4.0 seconds in total, which is 1.2 seconds into the second button's own first
    // cycle, the same phase in which the first was found grown.
    game.host->RunFor(2.8);
    EXPECT_GT(scale(2), 1.0f);
}

TEST_F(MenuHudTest, TheHintComesOnceAfterEnoughLostLevelsAtTheFirstAffordableOfDamageAndHealth) {
    Save().currencyCount = 100; // health only
    // With no remote value the threshold is three: two losses are not enough, and the third brings
    // the hint.
    Save().lostCountForHint = 2;
    Menu().UpdateUpgradeButtons();
    EXPECT_FALSE(Menu().IsHintShown());
    Save().lostCountForHint = 3;
    Menu().UpdateUpgradeButtons();
    ASSERT_TRUE(Menu().IsHintShown());
    // Showing the hint spends the count, which is what makes it appear once and not at every
    // refresh.
    EXPECT_EQ(Save().lostCountForHint, 0);
    EXPECT_EQ(Menu().upgradeTutorialPanel->layout.anchoredPosition,
              Runtime::UI::RectOf(Button(1).gameObject()).layout.anchoredPosition);
    game.host->RunFor(0.25);
    EXPECT_GT(Menu().upgradeTutorialHandTransform->scale.x, 1.0f);
    // Buying hides it; the count starts again, so it does not come back.
    Menu().Upgrade(UpgradeType::hp, false);
    EXPECT_FALSE(Menu().IsHintShown());
    // Enough for damage as well, so only the spent count of zero keeps the hint away here.
    Save().currencyCount = 1000;
    Menu().UpdateUpgradeButtons();
    EXPECT_FALSE(Menu().IsHintShown());
    // With damage affordable it sits on the first button; a remote count that does not parse is 0.
    QvSdkWrapper::SetRemoteValues({{"show_upgrade_hint_after_loses", "many"}});
    Menu().UpdateUpgradeButtons();
    ASSERT_TRUE(Menu().IsHintShown());
    EXPECT_EQ(Menu().upgradeTutorialPanel->layout.anchoredPosition,
              Runtime::UI::RectOf(Button(0).gameObject()).layout.anchoredPosition);
    // Only an affordable damage or health upgrade brings it.
    Menu().Hide();
    QvSdkWrapper::SetRemoteValues({});
    Save().currencyCount = 150;
    // Damage has no row after level 2. The 150 coins still buy earnings, but that upgrade does not
    // bring the hint.
    Save().dmgUpgradeLevel = 2;
    Save().armorUpgradeLevel = 2;
    Save().lostCountForHint = 5;
    ShowMenu();
    EXPECT_FALSE(Menu().IsHintShown());
    // A hint that was not shown does not spend the count, so it is still due when damage or health
    // becomes affordable.
    EXPECT_EQ(Save().lostCountForHint, 5);
}

// One combination of the remote switch and the purchase, with the visibility expected of the
// button.
struct NoAdsCase {
    const char* remote; // null: not set
    bool bought;
    bool shown;
};

// An unset switch counts as on. A set one must read TRUE in capitals, so "true" hides the button,
// and a purchase hides it whatever the switch says.
TEST_F(MenuHudTest, TheNoAdsButtonNeedsTheExactRemoteTrueAndNoPurchase) {
    for (const NoAdsCase& c : {NoAdsCase{nullptr, false, true}, NoAdsCase{"TRUE", false, true},
                               NoAdsCase{"true", false, false}, NoAdsCase{"FALSE", false, false},
                               NoAdsCase{"TRUE", true, false}}) {
        // An unset case installs an empty map, so the value of the case before does not carry
        // over.
        QvSdkWrapper::SetRemoteValues(c.remote != nullptr ? std::map<std::string, std::string>{{"no_ads_button_enabled", c.remote}}
                                                          : std::map<std::string, std::string>{});
        Save().noAdsIAPBought = c.bought;
        // The menu is shown anew for each case so that the button is decided from the values just
        // set.
        ShowMenu();
        EXPECT_EQ(Menu().noAdsButton->activeSelf(), c.shown) << (c.remote ? c.remote : "unset") << " " << c.bought;
    }
    // Its touch opens the no-ads offer without an interstitial behind it.
    QvSdkWrapper::SetRemoteValues({});
    Save().noAdsIAPBought = false;
    ShowMenu();
    ASSERT_TRUE(driver->Click("Canvas/MenuHud/Buttons/NoAds"));
    EXPECT_TRUE(ui->noAdsModal->isVisible);
    EXPECT_FALSE(ui->noAdsModal->cachedShowInterstitial);
}

TEST_F(MenuHudTest, TheNextVehicleTimerCountsToOneSecondAndThenUnlocksTheVehicle) {
    auto& save = Save();
    // The time comes from the host's clock, which the test can advance, and not from the
    // machine's.
    const auto now = game.host->clock().LocalNow();
    // 61,200 milliseconds are 1 minute and 1.2 seconds; the label rounds the part second up and
    // reads 1m 2s.
    save.nexVehicleUnlockDate.ticks = now + 61'200 * Velmora::TimeSpan::TicksPerMillisecond;
    Menu().SetNewVehiclePanel();
    EXPECT_TRUE(Menu().newVehiclePanel->activeSelf());
    EXPECT_TRUE(Menu().updateNextCarTimeLeft);
    EXPECT_EQ(Menu().newVehicleTimerLabel->text, "1m 2s");
    ASSERT_TRUE(Menu().newVehicleIcon->sprite.has_value());
    EXPECT_EQ(Menu().newVehicleIcon->sprite->name, "icon_car2");
    // 61.2 - 60.7 leaves about half a second, which still shows as 1s, so the timer does not
    // display zero before the unlock. The frame that follows lets the menu notice the new time.
    game.host->clock().AdvanceSeconds(60.7);
    game.host->RunFrames(1);
    EXPECT_EQ(Menu().newVehicleTimerLabel->text, "1s");
    // Another 0.6 seconds passes the date by about 0.1. The next frame then hides the panel, adds
    // the vehicle to the save and opens its screen.
    game.host->clock().AdvanceSeconds(0.6);
    game.host->RunFrames(1);
    EXPECT_FALSE(Menu().newVehiclePanel->activeSelf());
    EXPECT_FALSE(Menu().updateNextCarTimeLeft);
    EXPECT_EQ(save.unlockedVehicles, (std::vector<std::string>{"car1", "car2"}));
    EXPECT_TRUE(ui->newCarUnlockedHud->isVisible);
    EXPECT_EQ(ui->newCarUnlockedHud->newVehicleId, "car2");
}

TEST_F(MenuHudTest, TheMissionsBadgeFollowsTheRewardsWhileTheMenuShows) {
    auto& missions = *game.Controller()->missionsController;
    auto& save = Save();
    if (!save.missions)
        save.missions = std::make_shared<std::vector<MissionSaveData>>();
    EXPECT_FALSE(Menu().missionNotification->activeSelf());
    // Three completed missions meet missionsForBonus, and the nonzero bonus value is what is left
    // to claim. Setting the value to zero later takes the reward away again.
    save.completedMissions = 3;
    save.bonusRewardValue = 50;
    ASSERT_TRUE(missions.IsAnyRewardToClaim());
    // Changing the save does not move the badge by itself; the menu follows this event.
    missions.missionUpdated.Raise();
    EXPECT_TRUE(Menu().missionNotification->activeSelf());
    // Hidden, the menu no longer listens.
    Menu().Hide();
    save.bonusRewardValue = 0;
    missions.missionUpdated.Raise();
    // The reward is gone, yet the badge keeps its old state, which shows that the hidden menu did
    // not react. Showing the menu again reads the rewards afresh.
    EXPECT_TRUE(Menu().missionNotification->activeSelf());
    ShowMenu();
    EXPECT_FALSE(Menu().missionNotification->activeSelf());
}

TEST_F(MenuHudTest, TheBossBadgeAndTheTapTextPulseOnlyWhenTheyShould) {
    // The config is copied because the boss level is needed in this test only; the game's own
    // content keeps its level types.
    auto levels = std::make_shared<LevelsConfig>(*game.content.levelsConfig);
    levels->worlds[0].levels[1].levelType = LevelType::Boss;
    Save().currentLevel = 1;
    // The first-launch flag is on, so the tap text pulses and the upgrades are hidden. The boss
    // badge depends on the current level instead, here index 1.
    Menu().Show(levels->worlds[0], Save(), &levels->worlds[1], true);
    EXPECT_TRUE(Menu().bossFightLabel->gameObject().activeSelf());
    EXPECT_FALSE(Menu().disableInFirstLaunch->activeSelf());
    game.host->RunFor(0.5);
    EXPECT_GT(Menu().bossFightLabel->scale.x, 1.0f);
    EXPECT_GT(Menu().tapToPlayTransform->scale.x, 1.0f);
    Save().currentLevel = 0;
    Menu().Show(levels->worlds[0], Save(), &levels->worlds[1], false);
    EXPECT_FALSE(Menu().bossFightLabel->gameObject().activeSelf());
    EXPECT_TRUE(Menu().disableInFirstLaunch->activeSelf());
    // The text was enlarged by the pulse a moment ago, so Show must put the scale back as well as
    // stop the animation.
    EXPECT_FLOAT_EQ(Menu().tapToPlayTransform->scale.x, 1.0f);
    game.host->RunFor(0.5);
    EXPECT_FLOAT_EQ(Menu().tapToPlayTransform->scale.x, 1.0f);
}

// --- World strip ---------------------------------------------------------------------------------

WorldData World(int levels, std::initializer_list<std::pair<int, LevelType>> kinds = {}) {
    WorldData world;
    world.levels.resize(static_cast<std::size_t>(levels));
    for (const auto& [index, type] : kinds)
        world.levels[static_cast<std::size_t>(index)].levelType = type;
    return world;
}

TEST_F(MenuHudTest, TheWorldStripSpacesManyLevelsCloserAndMarksPassedBossAndShopLevels) {
    WorldProgress& strip = *Menu().worldProgress;
    // The spacing changes between 10 and 11 levels: up to 10 use 15, and 11 uses the tighter 4.
    strip.SetWorldProgress(World(11), 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(strip.layoutGroup->spacing, 4.0f);
    strip.SetWorldProgress(World(10), 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(strip.layoutGroup->spacing, 15.0f);

    const Runtime::UI::Sprite icon{"world_x"};
    strip.SetWorldProgress(World(5, {{1, LevelType::Boss}, {2, LevelType::Shop}, {4, LevelType::Boss}}), 3, 3, &icon,
                           nullptr);
    const auto& elements = strip.worldProgressElements;
    // The strip keeps its elements between calls and hides the surplus. Six are required so that
    // at least one lies beyond the five levels and its hiding is really tested.
    ASSERT_GE(elements.size(), 6u);
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(elements[i]->gameObject().activeSelf(), i < 5) << i;
    EXPECT_EQ(elements[0]->markerImage->sprite->name, "worldMarkerPassed");
    EXPECT_EQ(elements[3]->markerImage->sprite->name, "worldMarker");
    EXPECT_TRUE(elements[1]->bigMarker->gameObject().activeSelf());
    EXPECT_EQ(elements[1]->bigMarker->sprite->name, "worldMarkerBoss");
    EXPECT_TRUE(elements[1]->cross->activeSelf()); // a passed boss is crossed out
    EXPECT_EQ(elements[2]->bigMarker->sprite->name, "worldMarkerShop");
    EXPECT_FALSE(elements[3]->bigMarker->gameObject().activeSelf());
    EXPECT_FALSE(elements[4]->cross->activeSelf());
    // The current-level marker is a single object that is moved under the element of the current
    // level.
    EXPECT_EQ(&strip.currentLevelTransform->transform().parent()->gameObject(), &elements[3]->gameObject());
    EXPECT_EQ(strip.worldImages[0]->sprite->name, "world_x");
    // A null icon leaves the image without a sprite instead of keeping an earlier one.
    EXPECT_FALSE(strip.worldImages[1]->sprite.has_value());

    // The boss blinks when it is the current level, or the next one after a finished level.
    strip.SetWorldProgress(World(5, {{4, LevelType::Boss}}), 4, 4, nullptr, nullptr);
    EXPECT_TRUE(elements[4]->IsBlinking());
    // The two indices differ after a finished level: 3 was just played and 4 comes next, so the
    // boss at 4 already blinks. With 2 and 2 it is still too far ahead.
    strip.SetWorldProgress(World(5, {{4, LevelType::Boss}}), 3, 4, nullptr, nullptr);
    EXPECT_TRUE(elements[4]->IsBlinking());
    strip.SetWorldProgress(World(5, {{4, LevelType::Boss}}), 2, 2, nullptr, nullptr);
    EXPECT_FALSE(elements[4]->IsBlinking());
    strip.SetWorldProgress(World(3), 0, 0, nullptr, nullptr);
    EXPECT_FALSE(elements[4]->IsBlinking()); // hidden: its blink stops
}

// --- Vehicle stats and the new-vehicle screen ----------------------------------------------------

TEST(VehicleStatsTest, BarsShowTheSmallerAndTheLargerValueAndTheColourTellsTheBetterOne) {
    // The expected fills fit (value - 50) / 100, held between 0 and 1: 90 gives 0.4, 120 gives
    // 0.7, 40 falls to 0 and 200 stops at 1. The first bar takes the smaller value whichever
    // argument it is.
    EXPECT_FLOAT_EQ(VehicleStats::FirstFill(120, 90), 0.4f);
    EXPECT_FLOAT_EQ(VehicleStats::SecondFill(120, 90), 0.7f);
    EXPECT_FLOAT_EQ(VehicleStats::FirstFill(90, 120), 0.4f);
    EXPECT_FLOAT_EQ(VehicleStats::FirstFill(20, 40), 0.0f);
    EXPECT_FLOAT_EQ(VehicleStats::SecondFill(200, 40), 1.0f);
}

TEST_F(MenuHudTest, TheNewVehicleScreenComparesItWithTheDrivenOneAndDrivesIt) {
    auto& hud = *ui->newCarUnlockedHud;
    ASSERT_NE(hud.vehicleStats, nullptr);
    const PlayerVehicleData& next = game.content.playerConfig->playerVehicles[1];
    // A screen asked for while popups are blocked is queued and not lost; it opens from the queue
    // after the release.
    ui->BlockPopups();
    hud.TryShow(next);
    EXPECT_FALSE(hud.isVisible); // behind the blocking window
    ui->ReleasePopups();
    ui->TryShowWindowFromQueue();
    ASSERT_TRUE(hud.isVisible);
    EXPECT_EQ(hud.newVehicleId, "car2");
    EXPECT_EQ(hud.nameLabel->LocalizedStringKey(), "name_car2");
    EXPECT_EQ(hud.newVehicleUnlockedIcon->sprite->name, "icon_car2");
    auto& stats = *hud.vehicleStats;
    EXPECT_FLOAT_EQ(stats.healthBar->FillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(stats.healthSecondBar->FillAmount(), 0.7f);
    // 120 against the driven vehicle's 90 is better, so the longer part takes the positive colour.
    EXPECT_EQ(stats.healthBarColoredImage->colour, stats.positiveColor);
    EXPECT_EQ(stats.firePowerColoredImage->colour, stats.negativeColor); // equal counts as not better
    // Added by hand because the screen was opened directly; when the menu's timer opens it, the
    // timer has already unlocked the vehicle.
    Save().unlockedVehicles.push_back("car2");
    (void)Runtime::UI::Canvas::LayoutAll(game.host->world(), glm::vec2(1080, 1920));
    ASSERT_TRUE(driver->Click("Canvas/NewCarUnlockedHud/Panel/Select"));
    EXPECT_FALSE(hud.isVisible);
    EXPECT_EQ(Save().currentVehicleId, "car2");
}

TEST_F(MenuHudTest, TheStatsPopUpOneAfterAnother) {
    auto& stats = *ui->newCarUnlockedHud->vehicleStats;
    // The bars are brought to zero first so that the growth can be measured from a known start.
    stats.SetScaleZeroOnBars();
    EXPECT_FLOAT_EQ(stats.healthTransform->scale.x, 0.0f);
    stats.ShowWithAnim();
    game.host->RunFor(0.3);
    EXPECT_GT(stats.healthTransform->scale.x, 0.5f);
    // At 0.3 seconds health is past half its size while fire rate has not begun, which proves the
    // stagger. One more second is enough for all three to reach full size.
    EXPECT_FLOAT_EQ(stats.fireRateTransform->scale.x, 0.0f);
    game.host->RunFor(1.0);
    for (auto* group : {stats.healthTransform.Get(), stats.firePowerTransform.Get(), stats.fireRateTransform.Get()})
        EXPECT_NEAR(group->scale.x, 1.0f, 1e-4f);
}

} // namespace
} // namespace Game::UI
