// The missions window on a started headless game: its three states, claims with their coin
// flight, re-rolls for a video or free with no-ads, the bonus safe and the countdown to the next
// chunk. Held missions are set in the record, so every case starts where it says.
#include "game/ui/MissionsWindow.h"

#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/missions/MissionsConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/CurrencyAnimation.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/UIController.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Game::UI {
namespace {

using GameTesting::GameFixture;
using Wrappers::QvSdkWrapper;

// Seven missions against three held at a time leave the re-roll and the next chunk something else
// to deal. The first three are the ones the helpers below put into the record.
GameContent MissionsContent() {
    auto content = GameTesting::SmallContent();
    auto config = std::make_shared<MissionsConfig>();
    config->missions = {{"kill_5", MissionType::KillHumans, "mission_kill_humans", 5, true},
                        {"cars_1", MissionType::DestroyCars, "mission_destroy_cars", 1, true},
                        {"shots_10", MissionType::Shoot, "mission_shoot", 10, true},
                        {"tires_3", MissionType::ShootTires, "mission_shoot_tires", 3, true},
                        {"barrels_2", MissionType::DestroyBarrels, "mission_destroy_barrels", 2, true},
                        {"kill_15", MissionType::KillHumans, "mission_kill_humans", 15, true},
                        {"cars_3", MissionType::DestroyCars, "mission_destroy_cars", 3, true}};
    config->firstMissions = {"kill_5", "cars_1", "shots_10"};
    content.missionsConfig = config;
    return content;
}

constexpr const char* kRows = "Canvas/MissionsWindow/Panel/Missions/List/Row";

// Starts a game on the small catalogue for each test and reads the window through canvas paths, as
// a player would see it. The save is edited directly before the window opens; after an edit made
// while it is open, the test has to call UpdateWindow itself.
class MissionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script is shared by the whole process, so it is cleared before the start and again
        // in TearDown to keep one test's videos out of the next.
        QvSdkWrapper::SetScript(std::nullopt);
        ASSERT_TRUE(game.Start());
        // The driver is optional because it needs the event system, which can be looked up only
        // once the game has started.
        driver.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        // Drops whatever the start itself logged, so a test finds only the events it caused.
        GameEventLog::Clear();
    }
    void TearDown() override { QvSdkWrapper::SetScript(std::nullopt); }

    SaveData& save() { return game.Save(); }
    MissionsWindow& window() { return *dynamic_cast<MissionsWindow*>(game.Controller()->uiController->missionsWindow); }
    TopBarHud& topBar() { return *game.Controller()->uiController->topBarHud; }
    // Running missions: the first finished, the second (a target of 1) and third under way.
    void Running(int completed) {
        // Each entry holds the mission's id, its progress, whether it was claimed and its reward:
        // 5 of 5, 0 of 1 and 4 of 10, each worth 120 coins.
        save().missions = std::make_shared<std::vector<MissionSaveData>>(std::vector<MissionSaveData>{
            {"kill_5", 5, false, 120}, {"cars_1", 0, false, 120}, {"shots_10", 4, false, 120}});
        save().completedMissions = completed;
        save().bonusRewardValue = 500;
        save().nextMissionsTime = Velmora::DateTime{game.host->clock().LocalNow()};
    }
    // The wait is added to the host's clock, not to real time, so a test can run it down by
    // advancing that clock; 0 makes the next chunk due at once.
    void AllClaimed(int completed, std::int64_t bonus, double secondsToNext) {
        save().missions = std::make_shared<std::vector<MissionSaveData>>(std::vector<MissionSaveData>{
            {"kill_5", 5, true, 120}, {"cars_1", 1, true, 120}, {"shots_10", 10, true, 120}});
        save().completedMissions = completed;
        save().bonusRewardValue = bonus;
        save().wasAdditionalMission = true;
        save().nextMissionsTime = Velmora::DateTime{
            game.host->clock().LocalNow() + static_cast<Runtime::Ticks>(secondsToNext * Runtime::kTicksPerSecond)};
    }
    void Open() {
        // Showing is followed by one frame, so the checks see the window after its first update.
        window().Show();
        game.host->RunFrames(1);
    }
    // Row(1, "ReRoll") gives "Canvas/MissionsWindow/Panel/Missions/List/Row1/ReRoll"; without a
    // part it is the path of the row itself.
    static std::string Row(int i, const std::string& part = {}) {
        return kRows + std::to_string(i) + (part.empty() ? "" : "/" + part);
    }
    bool Visible(const std::string& path) const { return driver->IsVisible("Canvas/MissionsWindow/" + path); }
    // Counts the visible steps out of six. It does not tell which ones are lit, only how many.
    int StepsShown() const {
        int shown = 0;
        for (int i = 0; i < 6; ++i)
            shown += Visible("Panel/Safe/Steps/Step" + std::to_string(i)) ? 1 : 0;
        return shown;
    }

    GameFixture game{MissionsContent()};
    std::optional<Runtime::UI::UiDriver> driver;
};

TEST_F(MissionsWindowTest, RunningMissionsShowTheirRowsAndOneSafeStepPerClaim) {
    Running(3);
    Open();
    EXPECT_TRUE(Visible("Panel/Missions"));
    EXPECT_FALSE(Visible("Panel/Waiting"));
    EXPECT_FALSE(Visible("Panel/Safe/BonusReady"));
    EXPECT_TRUE(Visible("Panel/Safe/Road"));
    EXPECT_EQ(StepsShown(), 3);
    // Finished: collect, no re-roll, the taller panel.
    EXPECT_TRUE(driver->IsInteractable(Row(0, "Collect")));
    EXPECT_FALSE(driver->IsVisible(Row(0, "ReRoll")));
    // Entry 1 of panelHeight is the height for a finished mission, which makes room for the
    // collect button.
    EXPECT_EQ(window().missions[0]->mainPanel->layout.sizeDelta.y, window().missions[0]->panelHeight[1]);
    EXPECT_FALSE(window().missions[0]->frameImage->greyscale);
    EXPECT_EQ(driver->ShownText(Row(0, "Reward/Label")), "120");
    // A target of 1 shows no bar; a larger one shows the share done.
    EXPECT_FALSE(driver->IsVisible(Row(1, "Collect")));
    EXPECT_TRUE(driver->IsVisible(Row(1, "ReRoll/ForAd")));
    EXPECT_FALSE(driver->IsVisible(Row(1, "InProgress/Progress")));
    EXPECT_TRUE(window().missions[1]->frameImage->greyscale);
    ASSERT_TRUE(driver->IsVisible(Row(2, "InProgress/Progress")));
    // The record holds 4 shots of a target of 10, hence 0.4.
    EXPECT_FLOAT_EQ(window().missions[2]->progressSlider->Value(), 0.4f);
}

TEST_F(MissionsWindowTest, AClaimFliesItsCoinsAndASecondClaimOfTheSameMissionFliesNone) {
    Running(3);
    save().currencyCount = 10;
    Open();
    ASSERT_TRUE(driver->Click(Row(0, "Collect")));
    // The purse of 10 grows by the mission's 120. The claim also raises the completed count from 3
    // to 4, which lights one more step of the safe.
    EXPECT_EQ(save().currencyCount, 130);
    EXPECT_EQ(save().completedMissions, 4);
    EXPECT_FALSE(driver->IsVisible(Row(0)));
    EXPECT_EQ(StepsShown(), 4);
    // No frame runs between this count and the last check, so no coin can land in the meantime and
    // an equal count means that the second claim launched none.
    const auto flying = topBar().currencyParticlesController->objectPool()->Active();
    EXPECT_GT(flying, 0);
    // Claimed already: nothing paid, no flight.
    window().ClaimCallback("kill_5", glm::vec3(0.0f));
    EXPECT_EQ(save().currencyCount, 130);
    EXPECT_EQ(topBar().currencyParticlesController->objectPool()->Active(), flying);
}

// The menu's upgrades follow the purse: a claim that makes the armour upgrade (100 coins)
// affordable, then the bonus that makes the damage one (200) affordable, unlock those buttons.
TEST_F(MissionsWindowTest, AClaimAndTheBonusRefreshTheMenusUpgradeButtons) {
    // With the free upgrades used up, the buttons depend on the coins alone; otherwise they could
    // be unlocked before anything is claimed.
    save().wasFreeUpgrade = true;
    save().freeUpgrades.assign(3, 0);
    save().currencyCount = 10;
    MenuHud& menu = *game.Controller()->uiController->menuHud;
    menu.UpdateUpgradeButtons();
    const auto interactable = [&menu](UpgradeType type) {
        for (const UpgradeButton* button : menu.upgradeButtons)
            if (button->upgradeType == type)
                return button->customButton->interactable;
        // A missing button is reported as a failure of its own, since the plain false returned
        // here would pass for a locked one.
        ADD_FAILURE() << "no upgrade button";
        return false;
    };
    ASSERT_FALSE(interactable(UpgradeType::hp));
    Running(5);
    Open();
    ASSERT_TRUE(driver->Click(Row(0, "Collect")));
    // 130 coins cover the armour upgrade at 100 but not the damage one at 200. The bonus of 500
    // then brings the purse to 630.
    EXPECT_EQ(save().currencyCount, 130);
    EXPECT_TRUE(interactable(UpgradeType::hp));
    EXPECT_FALSE(interactable(UpgradeType::dmg));
    AllClaimed(6, 500, 0.0);
    // The window is already open and the record has just been replaced under it, so it must be
    // redrawn before the bonus button can be clicked.
    window().UpdateWindow(false);
    ASSERT_TRUE(driver->Click("Canvas/MissionsWindow/Panel/Safe/BonusReady/Collect"));
    EXPECT_TRUE(interactable(UpgradeType::dmg));
}

TEST_F(MissionsWindowTest, AReRollIsForAVideoUnlessNoAdsWasBought) {
    // The first function of the script answers whether a video is available. With true, a request
    // stays pending until the test cancels it or lets it succeed.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    save().currentLevelOverall = 4;
    save().maxLevelOverall = 7;
    Running(0);
    Open();
    auto& wrapper = *game.Controller()->qvSdkWrapper;
    ASSERT_TRUE(driver->Click(Row(1, "ReRoll")));
    ASSERT_TRUE(wrapper.HasPendingVideo());
    // A cancelled video must leave the mission in place, and the button must work again for the
    // second attempt.
    wrapper.QVSDKOnVideoCancel();
    EXPECT_EQ((*save().missions)[1].missionId, "cars_1");
    ASSERT_TRUE(driver->Click(Row(1, "ReRoll")));
    wrapper.QVSDKOnVideoSuccess();
    EXPECT_NE((*save().missions)[1].missionId, "cars_1");
    const auto& entries = GameEventLog::Entries();
    const auto event = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& entry) { return entry.name == "video_for_mission_reroll"; });
    ASSERT_NE(event, entries.end());
    // The event names the mission that was given up, not the one dealt in its place, and carries
    // the levels as text.
    EXPECT_EQ(event->parameters,
              (QvSdkWrapper::Parameters{{"level_id", "4"}, {"max_level_id", "7"}, {"mission_id", "cars_1"}}));

    // With no-ads: at once, no video, no event.
    GameEventLog::Clear();
    save().noAdsIAPBought = true;
    // The purchase flag was set directly in the save, so only a redraw swaps the advert mark for
    // the free one.
    window().UpdateWindow(false);
    EXPECT_TRUE(driver->IsVisible(Row(2, "ReRoll/Free")));
    EXPECT_FALSE(driver->IsVisible(Row(2, "ReRoll/ForAd")));
    ASSERT_TRUE(driver->Click(Row(2, "ReRoll")));
    EXPECT_FALSE(wrapper.HasPendingVideo());
    EXPECT_NE((*save().missions)[2].missionId, "shots_10");
    EXPECT_TRUE(GameEventLog::Entries().empty());
}

TEST_F(MissionsWindowTest, TheReadyBonusOpensTheSafeAndIsCollectedWithACoinFlight) {
    // Six claims fill the six steps, and a bonus of 500 is still unpaid. Although the next chunk
    // is already due, the window offers the bonus first.
    AllClaimed(6, 500, 0.0);
    save().currencyCount = 0;
    Open();
    EXPECT_TRUE(Visible("Panel/Safe/BonusReady"));
    EXPECT_FALSE(Visible("Panel/Safe/Road"));
    // The road with its steps gives way to the ready bonus, so none of them is visible even though
    // six claims are recorded.
    EXPECT_EQ(StepsShown(), 0);
    EXPECT_FALSE(driver->IsVisible(Row(0)));
    EXPECT_EQ(window().safeBackground->colour, window().safeBackgroundColors[1]);
    EXPECT_EQ(window().safeImage->sprite->name, "safeOpen");
    ASSERT_TRUE(driver->Click("Canvas/MissionsWindow/Panel/Safe/BonusReady/Collect"));
    EXPECT_EQ(save().currencyCount, 500);
    // The amount is set to zero with the payment, which is what stops the same bonus from being
    // offered again.
    EXPECT_EQ(save().bonusRewardValue, 0);
    EXPECT_FALSE(Visible("Panel/Safe/BonusReady"));
    EXPECT_GT(topBar().currencyParticlesController->objectPool()->Active(), 0);
}

TEST_F(MissionsWindowTest, TheCountdownDealsTheNewChunkWhileTheWindowIsOpen) {
    // The completed count of 0 keeps the bonus of 500 from being ready, so the window waits. The
    // extra half second lets the opening frame pass while the label still reads 1m 30s.
    AllClaimed(0, 500, 90.5);
    Open();
    EXPECT_TRUE(Visible("Panel/Waiting"));
    EXPECT_FALSE(Visible("Panel/Missions"));
    EXPECT_EQ(driver->ShownText("Canvas/MissionsWindow/Panel/Waiting/TimeLeft"), "1m 30s");
    // Advancing the clock does not redraw anything by itself; the frame after it lets the window
    // read the new time. Of 90.5 s some 30 are left, and the next 31 carry it past the end.
    game.host->clock().AdvanceSeconds(60.0);
    game.host->RunFrames(1);
    EXPECT_EQ(driver->ShownText("Canvas/MissionsWindow/Panel/Waiting/TimeLeft"), "30s");
    game.host->clock().AdvanceSeconds(31.0);
    game.host->RunFrames(1);
    EXPECT_FALSE(Visible("Panel/Waiting"));
    EXPECT_TRUE(Visible("Panel/Missions"));
    // The due chunk is dealt by the open window itself, without a new Show: three fresh missions
    // replace the claimed ones.
    ASSERT_EQ(save().missions->size(), 3u);
    EXPECT_FALSE((*save().missions)[0].claimed);
    EXPECT_TRUE(driver->IsVisible(Row(0)));
    EXPECT_EQ(game.Stored()->missions->size(), 3u); // the new chunk is saved
}

TEST_F(MissionsWindowTest, AHeldMissionTheCatalogueLacksIsNotShown) {
    Running(0);
    (*save().missions)[1].missionId = "gone";
    Open(); // the rules put another mission into that slot
    EXPECT_NE((*save().missions)[1].missionId, "gone");
    EXPECT_TRUE(driver->IsVisible(Row(1)));
    (*save().missions)[1].missionId = "gone";
    // A redraw alone does not apply the rules that Show ran, so the unknown id stays in the
    // record. The row is hidden and the log names the id in quotes.
    window().UpdateWindow(false);
    EXPECT_FALSE(driver->IsVisible(Row(1)));
    EXPECT_TRUE(game.log.Contains("'gone'"));
}

} // namespace
} // namespace Game::UI
