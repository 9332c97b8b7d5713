/*
 * Runs the garage window inside a whole game and checks what it lists, what each row offers and
 * what a press on a row does. Tests change the save or the player config first and then open the
 * window, whose rows show that state. Presses go through the UI driver, while answers to videos
 * and logins come from a scripted wrapper, so a test decides when and how they arrive. Results are
 * read from the save in memory, the stored save, the visible windows and the event log. The
 * purchase test has its own game with a store.
 */
#include "game/ui/ChangeCarWindow.h"

#include "core/engine/SceneObjectTemplates.h"
#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/SettingsWindow.h"
#include "game/ui/VehicleStats.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/label/Label.h"
#include "runtime/objects/GameObject.h"
#include "runtime/time/Clock.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/Text.h"
#include "tests/game/iap/IapGame.h"
#include "tests/game/ui/WindowsGame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace GameTesting {
namespace {

using Game::PlayerConfig;
using Game::PlayerVehicleData;
using Game::UI::CarEntry;
using Game::UI::ChangeCarWindow;
using Game::Wrappers::QvSdkWrapper;

// One started game for each test, with car1 owned and driven. The helpers read the window, the
// controller and the save from the running game, so a test can change state and look again.
class GarageTest : public ::testing::Test {
protected:
    GarageTest() : play(GarageContent()) {}
    // The event log is cleared after the start, so that it holds only what the test itself causes.
    // Next index 1 means that car2, at index 0 of the level track, has been reached and car3, at
    // index 1, has not.
    void SetUp() override {
        ASSERT_TRUE(play.Start());
        Game::GameEventLog::Clear();
        play.Save().nextLevelVehicleIndex = 1;
    }
    // Both are static and outlive the game, so a later test would otherwise run in review mode or
    // with this test's script.
    void TearDown() override {
        QvSdkWrapper::isReviewMode = false;
        QvSdkWrapper::SetScript(std::nullopt);
    }
    // Looked up on each call, so that no pointer to the window is kept across a restart of the
    // game.
    ChangeCarWindow& Garage() const { return *dynamic_cast<ChangeCarWindow*>(play.ui->changeCarWindow); }
    // Set the save and the config before calling this. Tests that change them later close the
    // window and open it again, so that the rows are read in their new state.
    void Open() {
        Garage().Show();
        play.Frames(20); // past the fade-in
    }
    // Asks the window for its sorted list directly, so the order can be checked for several saves
    // without opening it.
    std::vector<std::string> Order() const {
        std::vector<std::string> ids;
        for (const PlayerVehicleData* vehicle : Garage().SortVehiclesList())
            ids.push_back(vehicle->vehicleId);
        return ids;
    }
    // Hidden rows are passed over, since only an active row counts as showing a vehicle. A miss is
    // recorded as a failure, but a reference must still be returned, so the first row is;
    // vehicleEntries must not be empty then.
    CarEntry& Row(const std::string& id) const {
        for (CarEntry* entry : Garage().vehicleEntries)
            if (entry->currentVehicleId == id && entry->gameObject().activeSelf())
                return *entry;
        ADD_FAILURE() << "no row shows " << id;
        return *Garage().vehicleEntries.front();
    }
    Game::GameController& Flow() const { return *play.game.Controller(); }
    QvSdkWrapper& Wrapper() const { return *Flow().qvSdkWrapper; }
    // Every video is reported as available. How a video ends is left to the test, which sends the
    // success or the cancel itself.
    static void VideosAvailable() {
        QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    }
    // Packs each event of that name into one string, vehicle@level/highest level/vehicle name,
    // such as "car2@4/6/name_car2". Comparing the whole list therefore checks the number of events
    // as well as their parameters.
    static std::vector<std::string> Tracked(const std::string& name) {
        std::vector<std::string> found;
        for (const auto& entry : Game::GameEventLog::Entries())
            if (entry.name == name)
                found.push_back(entry.Parameter("vehicle_id") + "@" + entry.Parameter("level_id") + "/" +
                                entry.Parameter("max_level_id") + "/" + entry.Parameter("vehicle_name"));
        return found;
    }

    WindowsGame play;
};

// Premium first, then rentals, owned ones, the login's vehicle, reached level vehicles, timed
// ones and level vehicles not reached; each id once, whatever lists it is in.
TEST_F(GarageTest, VehiclesAreListedInTheirGroupsEachOnce) {
    // Works on a copy and swaps it in, so the config the game was started with stays as it was.
    auto config = std::make_shared<PlayerConfig>(*Flow().playerConfig);
    config->timeUnlockableVehicles = {"timed", "social", "car3"}; // car3 also on the level track
    config->iapUnlockableVehicles = {"gold", "ghost"};            // a premium id without a record
    Flow().playerConfig = config;
    // "social" shows what decides a group. Login variant 2 puts it ahead of car2, review mode then
    // drops it, and variant 1 leaves it among the timed ones. Once owned it moves to the owned
    // group, which follows the order of unlockedVehicles: {"social", "car1"} lists social first.
    // An owned rental or premium vehicle stays in its own group, so "rent" still comes second.
    const struct {
        const char* name;
        int variant;
        bool review;
        std::vector<std::string> unlocked;
        std::vector<std::string> order;
    } cases[] = {
        {"login variant 2", 2, false, {"car1"}, {"gold", "rent", "car1", "social", "car2", "timed", "car3"}},
        {"login variant 2 in review mode", 2, true, {"car1"}, {"gold", "rent", "car1", "car2", "timed", "car3"}},
        {"login variant 1", 1, false, {"car1"}, {"gold", "rent", "car1", "car2", "timed", "social", "car3"}},
        {"an owned rental and an owned premium", 0, false, {"car1", "rent", "gold", "car2"},
         {"gold", "rent", "car1", "car2", "timed", "social", "car3"}},
        {"the login's vehicle owned", 2, false, {"social", "car1"},
         {"gold", "rent", "social", "car1", "car2", "timed", "car3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play.Save().fbLoginVariant = c.variant;
        play.Save().unlockedVehicles = c.unlocked;
        QvSdkWrapper::isReviewMode = c.review;
        // Cleared for each case, so the message about the id without a record has to come from
        // this case's sorting and not from an earlier one.
        play.game.log.Clear();
        EXPECT_EQ(Order(), c.order);
        EXPECT_LE(Order().size(), config->playerVehicles.size());
        EXPECT_TRUE(play.game.log.Contains("'ghost'"));
    }
    // The rows show the same order, and as many rows as vehicles were made.
    Open();
    ASSERT_EQ(Garage().vehicleEntries.size(), config->playerVehicles.size());
    // Still the last case's save: variant 2 with social owned, outside review mode.
    const auto order = Order();
    for (std::size_t i = 0; i < Garage().vehicleEntries.size(); ++i) {
        const CarEntry& entry = *Garage().vehicleEntries[i];
        // A row beyond the end of the order stays in the list but is hidden, so the number of rows
        // does not follow the number of vehicles shown.
        EXPECT_EQ(entry.gameObject().activeSelf(), i < order.size());
        if (i < order.size()) {
            EXPECT_EQ(entry.currentVehicleId, order[i]);
        }
    }
}

TEST_F(GarageTest, RowsShowWhatEachVehicleOffers) {
    // With variant 2 the login's vehicle is offered with "connect" instead of waiting among the
    // timed ones.
    play.Save().fbLoginVariant = 2;
    Open();
    const struct {
        const char* id;
        int background;
        bool usable;
        std::string caption;
        bool video;
        bool locked;
    } cases[] = {
        {"car1", CarEntry::kSelected, true, "goLabel", false, false},
        {"car2", CarEntry::kUnlockable, true, "get", true, true}, // index 0, below the next index 1
        {"car3", CarEntry::kPlain, false, "goLabel", false, true},  // at the next index: not reached
        {"timed", CarEntry::kPlain, false, "goLabel", false, true},
        {"rent", CarEntry::kPremium, true, "rent", true, true},
        {"gold", CarEntry::kPremium, true, "buy", false, true}, // no store price without a store
        {"social", CarEntry::kUnlockable, true, "connect", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const CarEntry& row = Row(c.id);
        EXPECT_EQ(row.BackgroundIndex(), c.background);
        EXPECT_EQ(row.background->colour, CarEntry::kBackgroundColours[c.background]);
        EXPECT_EQ(row.Usable(), c.usable);
        EXPECT_EQ(row.canvasGroup->interactable, c.usable);
        // A row that can't be used is both greyed and closed to touches, so its look and its
        // behaviour have to agree.
        EXPECT_EQ(row.background->greyscale, !c.usable);
        EXPECT_EQ(row.ButtonCaption(), c.caption);
        EXPECT_EQ(row.videoAdImage->activeSelf(), c.video);
        EXPECT_EQ(row.lockedImage->activeSelf(), c.locked);
        // car1 is the vehicle being driven, so it is the one row here without a button.
        EXPECT_EQ(row.selectButton->activeSelf(), std::string(c.id) != "car1");
        EXPECT_EQ(row.Drifting(), std::string(c.id) == "rent" || std::string(c.id) == "gold");
        // The caption moves 43 to the right when the video or login picture shares the button, and
        // is centred at x 0 otherwise.
        EXPECT_EQ(row.buttonText->rectTransform().layout.anchoredPosition,
                  c.video || std::string(c.id) == "social" ? glm::vec2(43, 6) : glm::vec2(0, 6));
    }
    EXPECT_TRUE(Row("social").fbImage->activeSelf());
    EXPECT_EQ(Row("social").selectButtonImage->sprite->name, "select_login");
    EXPECT_EQ(Row("car2").selectButtonImage->sprite->name, "select_normal");
    EXPECT_TRUE(Row("gold").noAdsObject->activeSelf());
    EXPECT_FALSE(Row("car1").noAdsObject->activeSelf());
    // An eighth more coins reads 12 %: the half goes to the even neighbour.
    EXPECT_TRUE(Row("gold").cashBonusObject->activeSelf());
    EXPECT_EQ(Row("gold").cashBonus->text, "12%");
    EXPECT_FALSE(Row("car1").cashBonusObject->activeSelf());
    EXPECT_TRUE(Row("gold").extraLabelObject->activeSelf());
    EXPECT_EQ(play.Shown("ChangeCarWindow/List/Content/car2/Name"), std::optional<std::string>("name_car2"));
    // The drift goes between its two points and stops with the row.
    CarEntry& gold = Row("gold");
    // The 20 frames of Open() and these 130 make 150, which is 2.5 s at 60 frames a second. The
    // picture is then in the middle of its path, so imagePosition is the centre of the drift and
    // not an end of it.
    play.Frames(130); // 2.5 s since the garage opened
    const glm::vec2 at = gold.carImage->rectTransform().layout.anchoredPosition;
    EXPECT_NEAR(at.x, gold.imagePosition.x, 1.0f); // half way
    EXPECT_NEAR(at.y, gold.imagePosition.y, 0.5f);
    Garage().Close();
    EXPECT_FALSE(gold.Drifting());
}

// The window and each row are copies of their templates; the rows stack from the top of the list.
TEST_F(GarageTest, TheGarageAndItsRowsComeFromTheirTemplates) {
    // Compares pointers: the window must hold the very template that loading by name returns.
    EXPECT_EQ(Garage().carEntryTemplate, Velmora::Engine::SceneObjectTemplates::Load(ChangeCarWindow::kRowTemplate));
    ASSERT_NE(Garage().scrollRect, nullptr);
    EXPECT_FALSE(Garage().scrollRect->horizontal);
    EXPECT_EQ(&Garage().scrollRect->gameObject(), &Garage().transform().Find("List")->gameObject());
    Open();
    const auto& rows = Garage().vehicleEntries;
    ASSERT_EQ(rows.size(), Flow().playerConfig->playerVehicles.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const CarEntry& row = *rows[i];
        EXPECT_EQ(&row.transform().parent()->gameObject(), &Garage().scrollRect->content->gameObject());
        // Each row sits one row height below the one before, with 10 taken off for the first: row
        // 0 is at -10 and row 2 at -2 x kRowHeight - 10. The content is as tall as all its rows
        // together, so the list can scroll to the last one.
        EXPECT_FLOAT_EQ(Runtime::UI::RectOf(row.gameObject()).layout.anchoredPosition.y,
                        -static_cast<float>(i) * ChangeCarWindow::kRowHeight - 10.0f);
        // The parts have different types, so they are cast to plain pointers to fit one list. A
        // null here would mean that a copied row lost the link to one of its own parts.
        for (const void* part : {static_cast<const void*>(row.carNameLabel), static_cast<const void*>(row.carImage),
                                 static_cast<const void*>(row.vehicleStats), static_cast<const void*>(row.buttonText),
                                 static_cast<const void*>(row.cashBonus), static_cast<const void*>(row.extraLabel),
                                 static_cast<const void*>(row.premiumParticles),
                                 static_cast<const void*>(row.canvasGroup)})
            EXPECT_NE(part, nullptr);
    }
    EXPECT_FLOAT_EQ(Garage().scrollRect->content->layout.sizeDelta.y,
                    static_cast<float>(rows.size()) * ChangeCarWindow::kRowHeight);
    EXPECT_EQ(Row("car1").imagePosition, glm::vec2(0.0f, -10.0f));
}

// A premium vehicle keeps its premium background when owned and driven: that background comes
// before the selected one. The row in use is told by its missing button.
TEST_F(GarageTest, APremiumVehicleInUseKeepsItsPremiumRowWithoutAButton) {
    // Added to the owned vehicles rather than replacing them, so car1 is still owned and can be
    // checked as a plain row below.
    play.Save().unlockedVehicles.push_back("gold");
    play.Save().currentVehicleId = "gold";
    Open();
    const CarEntry& gold = Row("gold");
    EXPECT_EQ(gold.BackgroundIndex(), CarEntry::kPremium);
    EXPECT_EQ(gold.background->colour, CarEntry::kBackgroundColours[CarEntry::kPremium]);
    EXPECT_FALSE(gold.selectButton->activeSelf());
    EXPECT_FALSE(gold.lockedImage->activeSelf());
    // The caption is still worked out for an owned vehicle, although the button that would carry
    // it is hidden.
    EXPECT_EQ(gold.ButtonCaption(), "goLabel");
    EXPECT_TRUE(gold.Drifting());
    // The vehicle driven before is a plain owned row again, with its button.
    const CarEntry& before = Row("car1");
    EXPECT_EQ(before.BackgroundIndex(), CarEntry::kPlain);
    EXPECT_TRUE(before.selectButton->activeSelf());
}

// Each row compares its vehicle with the one the player drives.
TEST_F(GarageTest, RowsCompareTheirStatsWithTheCurrentVehicle) {
    auto config = std::make_shared<PlayerConfig>(*Flow().playerConfig);
    // Set before opening, since the rows take their figures from the config. On these bars 90
    // fills 0.4 and 120 fills 0.7, so a difference of 30 health is 0.3 of the bar.
    config->playerVehicles[0].health = 90;  // car1, driven
    config->playerVehicles[4].health = 120; // gold
    Flow().playerConfig = config;
    Open();
    const Game::UI::VehicleStats* stats = Row("gold").vehicleStats;
    ASSERT_NE(stats, nullptr);
    EXPECT_NEAR(stats->healthBar->FillAmount(), 0.4f, 1e-5f);
    EXPECT_NEAR(stats->healthSecondBar->FillAmount(), 0.7f, 1e-5f);
    // 120 against the driven 90 is a gain.
    EXPECT_EQ(stats->healthBarColoredImage->colour, stats->positiveColor);
    const Game::UI::VehicleStats* own = Row("car1").vehicleStats;
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(own->healthSecondBar->FillAmount(), 0.4f, 1e-5f);
    // The driven vehicle is compared with itself. Equal health does not count as a gain, so it
    // gets the negative colour.
    EXPECT_EQ(own->healthBarColoredImage->colour, own->negativeColor);
}

TEST_F(GarageTest, ARentalWaitsOutItsTimeAndAnOwnedRentalSaysGo) {
    // Rented through the controller, without a video, so that the waiting time is already running
    // when the garage opens.
    ASSERT_TRUE(Flow().RentVehicle("rent"));
    Open();
    const CarEntry& waiting = Row("rent");
    EXPECT_FALSE(waiting.Usable());
    EXPECT_EQ(waiting.ButtonCaption(), "2h");
    EXPECT_FALSE(waiting.videoAdImage->activeSelf());
    Garage().Close();

    // Puts the clock forward by the whole two hours, counted in ticks, so the wait is over without
    // running the frames.
    play.game.host->clock().Set(play.game.host->clock().UtcNow() + 2 * 3600 * Runtime::kTicksPerSecond);
    play.Save().noAdsIAPBought = true;
    Open();
    EXPECT_EQ(Row("rent").ButtonCaption(), "rent");
    EXPECT_TRUE(Row("rent").Usable());
    EXPECT_FALSE(Row("rent").videoAdImage->activeSelf()); // no adverts bought
    Garage().Close();

    // With the rent records gone and the vehicle owned, neither a waiting time nor an offer to
    // rent applies any more.
    play.Save().rents.clear();
    play.Save().unlockedVehicles.push_back("rent");
    Open();
    EXPECT_EQ(Row("rent").ButtonCaption(), "goLabel");
    EXPECT_TRUE(Row("rent").Usable());
}

TEST_F(GarageTest, AnOwnedVehicleIsDrivenAndTheMenuComesBack) {
    play.Restart(); // the menu's buttons show from the second launch on
    ASSERT_TRUE(play.Start());
    // Changed after the second start, so the save of the game now running has it.
    play.Save().unlockedVehicles.push_back("car2");
    ASSERT_TRUE(play.ui->menuHud->isVisible);
    // Goes in by the menu's own button instead of Open(), because the test is also about the menu
    // hiding and coming back.
    ASSERT_TRUE(play.Click("MenuHud/Buttons/ChangeCar"));
    play.Frames(20);
    EXPECT_TRUE(Garage().isVisible);
    EXPECT_FALSE(play.ui->menuHud->isVisible);
    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/car2/Select"));
    EXPECT_EQ(play.Save().currentVehicleId, "car2");
    // No frame runs between the press and this check, so the choice must be stored as part of the
    // press itself.
    EXPECT_EQ(play.game.Stored()->currentVehicleId, "car2");
    EXPECT_FALSE(Garage().isVisible);
    EXPECT_TRUE(play.ui->menuHud->isVisible);
}

TEST_F(GarageTest, AGreyedRowIgnoresTouches) {
    Open();
    // The driver takes the full path from the canvas, while play.Click takes the path below it.
    // The click's result is ignored, because what counts is that no video is pending and the
    // garage stays open.
    EXPECT_FALSE(play.driver->IsInteractable("Canvas/ChangeCarWindow/List/Content/car3/Select"));
    (void)play.Click("ChangeCarWindow/List/Content/car3/Select");
    EXPECT_FALSE(Wrapper().HasPendingVideo());
    EXPECT_TRUE(Garage().isVisible);
}

TEST_F(GarageTest, AReachedVehicleIsUnlockedForAFinishedVideoOnly) {
    VideosAvailable();
    // The levels differ from each other so that a swap of the two would show in the event, which
    // reads "4/6".
    play.Save().currentLevelOverall = 4;
    play.Save().maxLevelOverall = 6;
    Open();
    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/car2/Select"));
    ASSERT_TRUE(Wrapper().HasPendingVideo());
    // A cancelled video must leave everything as it was: no vehicle, no event, and the garage
    // still open for a second try.
    Wrapper().QVSDKOnVideoCancel();
    play.Frames(2);
    EXPECT_FALSE(std::count(play.Save().unlockedVehicles.begin(), play.Save().unlockedVehicles.end(), "car2"));
    EXPECT_TRUE(Garage().isVisible);
    EXPECT_TRUE(Tracked("video_for_car_unlock").empty());

    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/car2/Select"));
    // The window remembers which vehicle the video is for until the answer comes.
    EXPECT_EQ(Garage().carToUnlock, "car2");
    Wrapper().QVSDKOnVideoSuccess();
    play.Frames(2);
    // Counted, not just looked for: the vehicle must be added once and not twice.
    EXPECT_EQ(std::count(play.Save().unlockedVehicles.begin(), play.Save().unlockedVehicles.end(), "car2"), 1);
    EXPECT_EQ(play.Save().currentVehicleId, "car2");
    EXPECT_EQ(play.game.Stored()->currentVehicleId, "car2");
    EXPECT_FALSE(Garage().isVisible);
    EXPECT_EQ(Tracked("video_for_car_unlock"), std::vector<std::string>{"car2@4/6/name_car2"});
}

TEST_F(GarageTest, ARentalIsRentedForAFinishedVideoOnly) {
    VideosAvailable();
    // Again two different levels, which appear in the event as "2/3".
    play.Save().currentLevelOverall = 2;
    play.Save().maxLevelOverall = 3;
    Open();
    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/rent/Select"));
    // The cancel comes first, on an empty list of rents, so the single record found later must
    // come from the finished video.
    Wrapper().QVSDKOnVideoCancel();
    play.Frames(2);
    EXPECT_TRUE(play.Save().rents.empty());
    EXPECT_EQ(play.Save().currentVehicleId, "car1");
    EXPECT_TRUE(Garage().isVisible);

    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/rent/Select"));
    Wrapper().QVSDKOnVideoSuccess();
    play.Frames(2);
    // A finished video leaves one rent record, and the rented vehicle becomes the one driven.
    ASSERT_EQ(play.Save().rents.size(), 1U);
    EXPECT_EQ(play.Save().currentVehicleId, "rent");
    EXPECT_FALSE(Garage().isVisible);
    EXPECT_EQ(Tracked("video_for_car_rent"), std::vector<std::string>{"rent@2/3/name_rent"});
}

// A video answer that comes after the garage closed pays nothing.
TEST_F(GarageTest, AVideoAnswerAfterTheGarageClosedUnlocksNothing) {
    VideosAvailable();
    Open();
    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/car2/Select"));
    ASSERT_TRUE(Wrapper().HasPendingVideo());
    // Closed while the video is still pending. The answer sent next is a success, the one that
    // would unlock car2 if the garage were open.
    Garage().Close();
    Wrapper().QVSDKOnVideoSuccess();
    play.Frames(2);
    EXPECT_EQ(std::count(play.Save().unlockedVehicles.begin(), play.Save().unlockedVehicles.end(), "car2"), 0);
    EXPECT_EQ(play.Save().currentVehicleId, "car1");
    EXPECT_TRUE(Tracked("video_for_car_unlock").empty());
}

TEST_F(GarageTest, TheLoginsVehicleComesWithASuccessfulLogin) {
    play.Save().fbLoginVariant = 2;
    // A number the test can recognise later in the login event.
    play.Save().fbLoginAttempts = 3;
    bool succeed = false;
    // The login's answer is read through a reference, so the test can change it between the two
    // presses without a new script. TearDown removes the script, which would otherwise keep
    // referring to a local that is gone.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, {}, [&succeed] { return succeed; }});
    Open();
    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/social/Select"));
    // After a failed login the garage stays open and the reward is not marked as given, so the
    // same button can be pressed again.
    EXPECT_TRUE(Garage().isVisible);
    EXPECT_FALSE(play.Save().wasFbBribe);
    succeed = true;
    ASSERT_TRUE(play.Click("ChangeCarWindow/List/Content/social/Select"));
    EXPECT_TRUE(play.Save().wasFbBribe);
    EXPECT_EQ(play.Save().currentVehicleId, "social");
    EXPECT_TRUE(play.game.Stored()->wasFbBribe);
    EXPECT_FALSE(Garage().isVisible);
    const auto& entries = Game::GameEventLog::Entries();
    // Finds the first login event, which must carry the attempt number set above, 3.
    const auto login = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& entry) { return entry.name == "fb_login_test_result"; });
    ASSERT_NE(login, entries.end());
    EXPECT_EQ(login->Parameter("attempt"), "3");
}

// The store's sheet over the garage: the price is the store's, the bought vehicle is driven.
TEST(GaragePurchaseTest, APremiumVehicleShowsTheStorePriceAndIsBoughtOnTheSheet) {
    // With this setting the sheet is still open three frames after the press, and the test presses
    // Buy itself.
    IapGame game(R"("purchase": {"delay": null})");
    ASSERT_TRUE(game.game.Start());
    game.Frames(10);
    auto* ui = game.game.Controller()->uiController;
    // This test has no fixture, so it makes its own driver on the game's event system.
    Runtime::UI::UiDriver driver(*game.game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
    (void)Runtime::UI::Canvas::LayoutAll(game.game.host->world(), {1080.0f, 1920.0f});
    auto& garage = *dynamic_cast<ChangeCarWindow*>(ui->changeCarWindow);
    garage.Show();
    game.Frames(20);
    EXPECT_EQ(driver.ShownText("Canvas/ChangeCarWindow/List/Content/car4/Select"), std::optional<std::string>("US$4.99"));
    const auto clicked = driver.Click("Canvas/ChangeCarWindow/List/Content/car4/Select");
    ASSERT_TRUE(clicked) << clicked.message;
    game.Frames(3);
    // Without an open sheet the price and the Buy button could not be found, so the test stops
    // here.
    ASSERT_TRUE(game.store->IsSheetOpen());
    EXPECT_EQ(driver.ShownText("PurchaseSheet/Panel/Price"), std::optional<std::string>("US$4.99"));
    const auto bought = driver.Click("PurchaseSheet/Panel/Buy");
    ASSERT_TRUE(bought) << bought.message;
    // The purchase needs some frames to come back from the store before the vehicle is driven and
    // the garage gives way to the menu.
    game.Frames(10);
    EXPECT_EQ(game.game.Save().currentVehicleId, "car4");
    EXPECT_FALSE(garage.isVisible);
    EXPECT_TRUE(ui->menuHud->isVisible);
    // Opened again to see the bought vehicle's row as owned and in use.
    garage.Show();
    game.Frames(20);
    const auto owned = std::find_if(garage.vehicleEntries.begin(), garage.vehicleEntries.end(),
                                    [](const CarEntry* entry) { return entry->currentVehicleId == "car4"; });
    // Checked before the iterator is used, as the search may end without a match.
    ASSERT_NE(owned, garage.vehicleEntries.end());
    EXPECT_EQ((*owned)->ButtonCaption(), "goLabel");
    EXPECT_FALSE((*owned)->selectButton->activeSelf()); // the selected vehicle has nothing to press

    // The settings' restore handler asks the store for what was bought.
    const auto before = game.Calls("queryPurchases");
    dynamic_cast<Game::UI::SettingsWindow*>(ui->settingsWindow)->RestorePurchases();
    game.Frames(10);
    EXPECT_EQ(game.Calls("queryPurchases"), before + 1);
}

} // namespace
} // namespace GameTesting
