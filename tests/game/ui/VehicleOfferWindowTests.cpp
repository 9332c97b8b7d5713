// The vehicle offers on their own: the stat bars against the current vehicle, the badge, the
// vehicle's picture, and the bonus offer asking for the steal's video and sending its event.
#include "game/ui/VehicleOfferWindow.h"

#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/UIController.h"
#include "game/ui/VehicleStats.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "runtime/ui/Image.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace Game::UI {
namespace {

using Wrappers::QvSdkWrapper;

class VehicleOfferWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script is static, so it is cleared before the game starts and again in TearDown. The
        // second clearing matters because a script may hold references to a test's locals.
        QvSdkWrapper::SetScript(std::nullopt);
        ASSERT_TRUE(game.Start());
        // Clearing after the start leaves only events sent by the test itself.
        GameEventLog::Clear();
    }
    void TearDown() override { QvSdkWrapper::SetScript(std::nullopt); }
    // The controller exposes its config as const. The cast gives tests the live object, so their
    // edits are what the windows read.
    PlayerConfig& config() { return const_cast<PlayerConfig&>(*game.Controller()->playerConfig); }
    UIController& ui() { return *game.Controller()->uiController; }

    GameTesting::GameFixture game;
};

TEST_F(VehicleOfferWindowTest, TheBarsCompareTheOfferWithTheCurrentVehicle) {
    struct Case {
        int shown, current;
        // The first bar shows the lower of the two values and the second the higher, whichever
        // vehicle it belongs to. The expected fills fit (value - 50) / 100: 90 gives 0.4 and 120
        // gives 0.7, while 40 and 170 give -0.1 and 1.2, which clamp to 0 and 1.
        float first, second;
        // Swapping 120 and 90 leaves the fills as they were, so only the colour tells a better
        // offer from a worse one.
        bool positive;
    };
    const Case cases[] = {{120, 90, 0.4f, 0.7f, true},
                          {90, 120, 0.4f, 0.7f, false},
                          {100, 100, 0.5f, 0.5f, false}, // equal is not better
                          {40, 170, 0.0f, 1.0f, false}}; // the images clamp
    StealCarWindow& window = *ui().stealCarWindow;
    // The garage's panel, laid out by the offer's template.
    ASSERT_NE(window.vehicleStats, nullptr);
    EXPECT_EQ(&window.vehicleStats->gameObject(), &window.transform().Find("Panel/Stats")->gameObject());
    const VehicleStats& stats = *window.vehicleStats;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A reference, so the change reaches the config; the offer below is a copy and leaves its
        // entry untouched.
        PlayerVehicleData& current = config().playerVehicles[0]; // the saved vehicle, car1
        // All three stats get one value, so a single pair of expected fills serves every bar.
        current.health = current.firePower = current.fireRate = c.current;
        PlayerVehicleData offered = config().playerVehicles[2];
        offered.health = offered.firePower = offered.fireRate = c.shown;
        window.Show(offered, true);
        for (const auto& [bar, second, coloured] :
             {std::tuple{stats.healthBar, stats.healthSecondBar, stats.healthBarColoredImage},
              std::tuple{stats.firePowerBar, stats.firePowerSecondBar, stats.firePowerColoredImage},
              std::tuple{stats.fireRateBar, stats.fireRateSecondBar, stats.fireRateColoredImage}}) {
            EXPECT_FLOAT_EQ(bar->FillAmount(), c.first);
            EXPECT_FLOAT_EQ(second->FillAmount(), c.second);
            EXPECT_EQ(coloured->colour, c.positive ? stats.positiveColor : stats.negativeColor);
        }
        window.Hide();
    }
}

TEST_F(VehicleOfferWindowTest, TheBadgeAndThePictureShowOnlyWhenTheVehicleHasThem) {
    BonusLevelWindow& window = *ui().bonusLevelWindow;
    // The copy keeps the icon name and label set below out of the config.
    PlayerVehicleData offered = config().playerVehicles[1];
    offered.iconName = "car2_icon";
    window.Show(offered, true);
    EXPECT_FALSE(window.extraLabelObject->activeSelf());
    EXPECT_FALSE(window.newVehicleUnlockedIcon->gameObject().activeSelf()); // no such icon: left empty
    EXPECT_FALSE(window.newVehicleUnlockedIcon->sprite.has_value());
    window.Hide();

    Runtime::UI::Sprite icon;
    icon.name = "car2_icon";
    // The same icon name now has a match, and the second Show finds it, so the picture is looked
    // up at each showing and not kept from the first.
    ui().vehicleIcons.push_back(icon);
    offered.extraLabelText = "vehicle_label_extra_cash";
    window.Show(offered, true);
    EXPECT_TRUE(window.extraLabelObject->activeSelf());
    EXPECT_TRUE(window.newVehicleUnlockedIcon->gameObject().activeSelf());
    EXPECT_EQ(window.newVehicleUnlockedIcon->sprite->name, "car2_icon");
}

TEST_F(VehicleOfferWindowTest, TheBonusOfferAsksForTheStealVideoAndSendsItsEvent) {
    std::vector<std::string> asked;
    // Answering true lets the request go ahead, and recording the placements shows which one was
    // asked for.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[&asked](const std::string& placement) {
                                                     asked.push_back(placement);
                                                     return true;
                                                 },
                                                 {},
                                                 {}});
    // The two levels differ so that swapped parameters would be caught. The event carries the
    // current level as it is, 3, but the highest as one less than stored, 4 for 5.
    game.Save().currentLevelOverall = 3;
    game.Save().maxLevelOverall = 5;
    BonusLevelWindow& window = *ui().bonusLevelWindow;
    window.Show(config().playerVehicles[1], false);
    window.SelectVehicle();
    // Selecting the vehicle only starts the video; the window closes and the event is checked
    // after the callback.
    ASSERT_TRUE(game.Controller()->qvSdkWrapper->HasPendingVideo());
    // Other placements may be asked for too, so the list is searched and not compared whole.
    EXPECT_NE(std::find(asked.begin(), asked.end(), "steal_vehicle"), asked.end());
    // The result is delivered by hand, as no real video plays.
    window.VideoCallback(QvSdkWrapper::AdvertisementResult::Finished);
    EXPECT_FALSE(window.isVisible);
    bool sent = false;
    for (const auto& entry : GameEventLog::Entries())
        if (entry.name == "video_for_steal_vehicle") {
            // Without this flag the test would pass when no such event was logged, because the
            // comparison below would never run.
            sent = true;
            EXPECT_EQ(entry.parameters, (QvSdkWrapper::Parameters{{"level_id", "3"}, {"max_level_id", "4"}}));
        }
    EXPECT_TRUE(sent);
}

} // namespace
} // namespace Game::UI
