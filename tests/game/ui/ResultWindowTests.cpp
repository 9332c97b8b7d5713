/*
 * Drives the result window through a started game and checks what it shows, pays, logs and opens
 * next for won, lost, continued and vehicle-unlock results. A test sets up the save, calls Show,
 * advances game time with Settle or Seconds, presses buttons through the driver and plays the
 * SDK's answer by calling the wrapper's callbacks. The save has to be prepared before Show, which
 * takes the current level from it. Many tests reuse one window for several cases, so they hide it
 * and reset the log and counters in between.
 */
#include "game/ui/ResultWindow.h"

#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/records/LevelsConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/PointerMiniGame.h"
#include "game/ui/RevolverMiniGame.h"
#include "game/ui/UIController.h"
#include "game/ui/UnlockCarPanel.h"
#include "game/ui/VehicleStats.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/label/Label.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace Game::UI {
namespace {

using GameTesting::GameFixture;
using Wrappers::QvSdkWrapper;

// The driver looks buttons up by their full path from the canvas, so renaming or moving an object
// in the window's template breaks these.
constexpr const char* kMultiplier = "Canvas/ResultWindow/Buttons/Multiplier";
constexpr const char* kSkip = "Canvas/ResultWindow/Buttons/Skip";
constexpr const char* kNext = "Canvas/ResultWindow/Buttons/Next";
constexpr const char* kRetry = "Canvas/ResultWindow/Buttons/Retry";

// The defaults describe a won level that pays 100, with no continue and no vehicle progress. Cases
// fill the fields in order: {300} changes only the reward, and {0, false, true} is a lost level
// with a continue and nothing to pay.
struct Outcome {
    std::int64_t reward = 100;
    bool completed = true;
    bool continueEnabled = false;
    int lastProgress = 0;
    int progress = 0;
    bool bonus = false;
};

// The real result window in a started game whose SDK wrapper is scripted: videos are there (or
// not) and every interstitial request is counted and refused. Results are shown directly, the way
// the level end shows them.
class ResultWindowTest : public ::testing::Test {
public:
    // The driver can be built only after Start, when the world has its event system. The log is
    // cleared last so that events from starting the game do not enter the counts a test makes.
    ResultWindowTest() : game(GameTesting::SmallContent(), GameTesting::ResultWindowTemplates()) {
        QvSdkWrapper::isReviewMode = false;
        EXPECT_TRUE(game.Start());
        ui = game.Controller()->uiController;
        window = ui->resultWindow;
        driver.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        QvSdkWrapper::SetRemoteValues({{"game_ads_starts_after_level", "0"}});
        Videos(true);
        GameEventLog::Clear();
    }
    // The script and the remote values are static and would outlive the test. The script also
    // captures this fixture, so leaving it installed would let a later call reach a destroyed
    // object.
    ~ResultWindowTest() override {
        QvSdkWrapper::SetScript(std::nullopt);
        QvSdkWrapper::SetRemoteValues({});
    }

    // Replaces the whole script, so a test may call it again between cases. The video answer is
    // fixed when the script is made, while interstitialReady is read at the moment of the request
    // and can be switched later without a new script.
    void Videos(bool available) {
        QvSdkWrapper::SetScript(QvSdkWrapper::Script{[available](const std::string&) { return available; },
                                                     [this](const std::string&) {
                                                         ++interstitials;
                                                         return interstitialReady;
                                                     },
                                                     {}});
    }
    // The current level comes from the save, so a test sets it before this call. The second world
    // is passed as the next one.
    void Show(const Outcome& o) {
        const auto& world = game.Controller()->levelsConfig->worlds[0];
        game.Controller()->SetGameState(GameState::LevelEnd);
        window->Show(o.reward, &world, Save(), o.completed, Save().currentLevel, 0, &game.Controller()->levelsConfig->worlds[1],
                     game.Controller()->playerConfig.get(), o.continueEnabled, o.lastProgress, o.progress, o.bonus);
    }
    // Past the fade-in, the reward count and the skip button's delayed fade.
    void Settle() { Seconds(3.6); }
    void Seconds(double seconds) { game.host->RunFor(seconds); }
    // A failed click is reported with the driver's own message, and the test goes on.
    void Click(const char* path) {
        const auto result = driver->Click(path);
        EXPECT_TRUE(result) << path << ": " << result.message;
    }
    [[nodiscard]] bool Visible(const char* path) const { return driver->IsVisible(path); }
    // Gives the first entry of that name, or null if there is none. The pointer leads into the
    // log, so read it before the log is cleared or written to again.
    [[nodiscard]] const GameEventLog::Entry* Event(const std::string& name) const {
        for (const auto& entry : GameEventLog::Entries())
            if (entry.name == name)
                return &entry;
        return nullptr;
    }
    // Counting is how the tests prove that the window was left exactly once: one "state:Menu"
    // entry, not zero and not two.
    [[nodiscard]] int Count(const std::string& name) const {
        const auto names = GameEventLog::Names();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    // Calling the wrapper's QVSDKOn... methods directly plays the part of the SDK answering a
    // video or an interstitial.
    QvSdkWrapper& Wrapper() { return *game.Controller()->qvSdkWrapper; }
    SaveData& Save() { return game.Save(); }

    // Declared before the driver, so it is destroyed after it: the driver refers to the event
    // system of this game's world.
    GameFixture game;
    UIController* ui = nullptr;
    ResultWindow* window = nullptr;
    std::optional<Runtime::UI::UiDriver> driver;
    int interstitials = 0;
    // What the script answers to an interstitial request. When true, the window stays open until
    // the interstitial is reported closed.
    bool interstitialReady = false;
};

TEST_F(ResultWindowTest, AnOddSavedLevelIndexRunsThePointerAnEvenOneTheRevolver) {
    // Index 0 counts as even and runs the revolver. The order also switches between the two games,
    // so a mini-game left active by the previous case would be noticed.
    for (int level : {1, 2, 3, 0}) {
        SCOPED_TRACE(level);
        Save().currentLevel = level;
        Show({});
        Settle();
        const bool pointer = level % 2 != 0;
        EXPECT_EQ(window->isPointerMiniGame, pointer);
        EXPECT_EQ(window->pointerMiniGame->gameObject().activeInHierarchy(), pointer);
        EXPECT_EQ(window->revolverMiniGame->gameObject().activeInHierarchy(), !pointer);
        // Both branches are cast to the shared interface, since a conditional expression needs one
        // common type for the two unrelated pointers.
        EXPECT_EQ(window->currentMinigame, pointer ? static_cast<IMiniGame*>(window->pointerMiniGame.Get())
                                                   : static_cast<IMiniGame*>(window->revolverMiniGame.Get()));
        EXPECT_TRUE(Visible(kMultiplier));
        EXPECT_TRUE(Visible(kSkip));
        EXPECT_FALSE(Visible(kNext));
        // The window is reused and the continue offer moves this button to 500, so the reward
        // layout has to set its positions anew on each showing.
        EXPECT_EQ(window->multiplierButton->rectTransform().layout.anchoredPosition.y, 326.0f);
        EXPECT_EQ(window->skipButton->rectTransform().layout.anchoredPosition.y, 208.0f);
        EXPECT_EQ(window->multiplierLabel->DefaultFontSize(), 100);
        EXPECT_EQ(window->multiplierLabel->rectTransform().layout.anchoredPosition, glm::vec2(66.0f, 4.0f));
        EXPECT_EQ(window->levelRewardLabel->Parameters(), std::vector<std::string>{"100"});
        EXPECT_EQ(window->resultLabel->Controller().localeKey(), "levelCompletedFormat");
        window->Hide();
    }
}

TEST_F(ResultWindowTest, ZeroRewards) {
    struct Case {
        const char* name;
        Outcome outcome;
        const char* shown; // the one button left, or null when the window goes straight on
    };
    // A won level has no use for a continue: with nothing to pay either, the window leaves by
    // itself and no button is pressed.
    const Case cases[] = {
        {"won", {0, true, false}, kNext},
        {"lost", {0, false, false}, kRetry},
        {"won with a continue allowed", {0, true, true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameEventLog::Clear();
        Show(c.outcome);
        Settle();
        EXPECT_FALSE(window->rewardPanel->gameObject().activeSelf());
        // The window must already have gone to the menu during Settle, once, without a click.
        if (c.shown == nullptr) {
            EXPECT_FALSE(window->isVisible);
            EXPECT_EQ(Count("state:Menu"), 1);
            continue;
        }
        EXPECT_FALSE(Visible(kMultiplier));
        EXPECT_FALSE(Visible(kSkip));
        EXPECT_TRUE(Visible(c.shown));
        Click(c.shown);
        EXPECT_FALSE(window->isVisible);
        EXPECT_EQ(Count("state:Menu"), 1);
    }
    // A lost level with a continue and nothing to pay: declining goes straight on.
    GameEventLog::Clear();
    Show({0, false, true});
    Settle();
    // Settle runs 3.6 s, which is still inside the five-second countdown, so the offer has not yet
    // been declined by time.
    EXPECT_TRUE(window->continueActive);
    EXPECT_EQ(window->skipButtonLabel->Controller().localeKey(), "restartCheckpoint");
    Click(kSkip);
    EXPECT_FALSE(window->isVisible);
    EXPECT_EQ(Count("state:Menu"), 1);
}

TEST_F(ResultWindowTest, WithNoAdsTheSkipNeverShowsTheVideoIsGrantedAndNoInterstitialIsAsked) {
    Save().noAdsIAPBought = true;
    Save().currentLevel = 2;
    Show({300});
    Settle();
    // Waits well beyond the skip button's usual delay, so that a button which is merely late
    // cannot pass for one that never comes.
    Seconds(2.0);
    EXPECT_FALSE(Visible(kSkip));
    EXPECT_FALSE(window->skipButton->interactable);
    // With the video icon gone the label moves to x = 0. With the icon it stands at 66.
    EXPECT_EQ(window->multiplierLabel->rectTransform().layout.anchoredPosition, glm::vec2(0.0f, 4.0f));
    EXPECT_FALSE(window->multiplierVideoIcon->activeSelf());
    const auto before = Save().currencyCount;
    window->revolverMiniGame->revolverTransform->rotationZ = 60.0f; // x2
    Click(kMultiplier);
    // Covers the drum's turn, after which the reward is granted at once with no video to answer.
    Seconds(1.6);
    // The base 300 was paid before the press, so x2 adds only the difference: 300 * 2 - 300 = 300.
    EXPECT_EQ(Save().currencyCount, before + 300);
    // The granted reward counts as a watched video although none was played.
    EXPECT_TRUE(window->watchedAd);
    Seconds(1.6);
    EXPECT_FALSE(window->isVisible);
    EXPECT_EQ(interstitials, 0);
}

TEST_F(ResultWindowTest, SixTimesAThousandPaysFiveThousandMoreAfterTheVideo) {
    Save().currentLevel = 2;
    Save().currentLevelOverall = 7;
    Save().maxLevelOverall = 9;
    Show({1000});
    Seconds(0.3);
    // The base reward has to be in the save before the balance is read below, or its 1000 would be
    // mistaken for part of the video's pay.
    ASSERT_TRUE(window->baseRewardPaid());
    Settle();
    const auto before = Save().currencyCount;
    window->revolverMiniGame->revolverTransform->rotationZ = 240.0f; // sector 4: x6
    Click(kMultiplier);
    EXPECT_EQ(window->randomMultiplier, 6);
    // The buttons are locked from the press on, and the video is requested only once the drum has
    // stopped.
    EXPECT_FALSE(window->buttonsPanel->interactable);
    EXPECT_FALSE(Wrapper().HasPendingVideo());
    Seconds(1.6);
    EXPECT_TRUE(window->multiplierDrawn);
    ASSERT_TRUE(Wrapper().HasPendingVideo());
    // A cancelled video takes nothing away and the player may press again.
    Wrapper().QVSDKOnVideoCancel();
    EXPECT_EQ(Save().currencyCount, before);
    EXPECT_TRUE(window->buttonsPanel->interactable);
    // The multiplier is already drawn, so the second press asks for the video straight away,
    // without another turn of the drum, and the 6 is kept.
    Click(kMultiplier);
    ASSERT_TRUE(Wrapper().HasPendingVideo());
    Wrapper().QVSDKOnVideoSuccess();
    // The first 1000 is in the balance already, so the video adds 1000 * (6 - 1) = 5000. The
    // stored save is checked too, since the payment must be written out at once.
    EXPECT_EQ(Save().currencyCount, before + 5000);
    EXPECT_EQ(game.Stored()->currencyCount, before + 5000);
    const auto* event = Event("video_for_double_reward");
    ASSERT_NE(event, nullptr);
    // The level is reported as saved, while the highest level is reported one lower: 9 becomes 8.
    EXPECT_EQ(event->parameters, (GameEventLog::Parameters{{"level_id", "7"}, {"max_level_id", "8"}, {"multiplier", "6"}}));
    // Time for the label to count up from 1000 to the full 6000.
    Seconds(1.1);
    EXPECT_EQ(window->levelRewardLabel->Parameters(), std::vector<std::string>{"6000"});
    EXPECT_TRUE(window->isVisible);
    // The next-level step follows 1.5 s later, without an interstitial after the video.
    Seconds(0.5);
    EXPECT_FALSE(window->isVisible);
    EXPECT_EQ(Count("state:Menu"), 1);
    EXPECT_EQ(interstitials, 0);
}

TEST_F(ResultWindowTest, ALeftResultIsInterstitialOnceAndLateAnswersDoNothing) {
    struct Case {
        const char* name;
        // The first step leaves the result and the second delivers an answer that arrives
        // afterwards. The late answer must change nothing: no coins, no second menu state, no
        // second interstitial.
        std::function<void(ResultWindowTest&)> leave;
        std::function<void(ResultWindowTest&)> late;
    };
    const Case cases[] = {
        {"video after skip",
         [](ResultWindowTest& t) {
             t.Click(kMultiplier);
             t.Seconds(1.6);
             ASSERT_TRUE(t.Wrapper().HasPendingVideo());
             // Leaves while the video is still pending, so its success later reaches a result that
             // is already over.
             t.window->SkipAdd();
         },
         [](ResultWindowTest& t) { t.Wrapper().QVSDKOnVideoSuccess(); }},
        {"completion after skip",
         [](ResultWindowTest& t) {
             // Skips while the drum is still turning. The two seconds that follow run past the
             // moment at which it would have stopped and asked for a video.
             t.Click(kMultiplier);
             t.window->SkipAdd();
         },
         [](ResultWindowTest& t) { t.Seconds(2.0); }},
        {"next twice",
         [](ResultWindowTest& t) {
             // With an interstitial ready the window waits for its close. The second call comes
             // during that wait and must not ask again.
             t.interstitialReady = true;
             t.window->NextLevel();
             t.window->NextLevel();
             EXPECT_TRUE(t.window->isVisible);
             t.Wrapper().QVSDKOnInterstitialClose();
         },
         [](ResultWindowTest& t) {
             t.window->NextLevel();
             t.Wrapper().QVSDKOnInterstitialClose();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameEventLog::Clear();
        interstitials = 0;
        // Reset for each case, because the last one switches it on. While it is off the request is
        // refused and the window leaves at once.
        interstitialReady = false;
        Save().currentLevel = 2;
        Show({100});
        Settle();
        // Read after Settle, when the base reward has been paid, so any later change would come
        // from the late answer.
        const auto before = Save().currencyCount;
        c.leave(*this);
        EXPECT_FALSE(window->isVisible);
        c.late(*this);
        EXPECT_EQ(Save().currencyCount, before);
        EXPECT_EQ(Count("state:Menu"), 1);
        EXPECT_EQ(interstitials, 1);
        EXPECT_EQ(Event("video_for_double_reward"), nullptr);
    }
}

// A result outside the three values is a programming error (logged here, as the configuration
// says) and pays nothing.
TEST_F(ResultWindowTest, AVideoResultOutsideTheThreeValuesIsRefused) {
    Show({100});
    Settle();
    const auto before = Save().currencyCount;
    // Sets the state of a finished draw by hand, so that only the invalid result can stop the
    // payment. The values 7 and -1 lie on either side of the valid range.
    window->multiplierDrawn = true;
    window->randomMultiplier = 3;
    window->VideoMultiplierCallback(static_cast<ResultWindow::Result>(7));
    window->VideoCarUnlockCallback(static_cast<ResultWindow::Result>(-1));
    EXPECT_EQ(Save().currencyCount, before);
    EXPECT_FALSE(window->watchedAd);
    EXPECT_TRUE(game.log.Contains("out of the range"));
    EXPECT_TRUE(window->isVisible);
}

TEST_F(ResultWindowTest, TheContinueOfferCountsDownFiveSecondsAndThenIsDeclined) {
    Save().currentLevel = 1;
    Show({100, false, true});
    // The checkpoint flag is set and stored as soon as the offer opens, not when the player
    // answers it.
    EXPECT_TRUE(Save().shouldRestoreToCheckpoint);
    EXPECT_TRUE(game.Stored()->shouldRestoreToCheckpoint);
    Seconds(0.25);
    EXPECT_TRUE(window->skullOverlayCircle->gameObject().activeSelf());
    EXPECT_EQ(window->multiplierLabel->Controller().localeKey(), "continue");
    EXPECT_TRUE(window->kevlarFrame->activeSelf());
    // The offer has its own layout, with the button higher than the 326 it has in the reward
    // sequence.
    EXPECT_EQ(window->multiplierButton->rectTransform().layout.anchoredPosition.y, 500.0f);
    // The base reward is held back while the offer stands. It is paid after a decline, and an
    // accepted continue does not pay it.
    EXPECT_FALSE(window->baseRewardPaid());
    // Half of the five seconds, so half of the ring: 1 - 2.5 / 5 = 0.5.
    Seconds(2.5);
    EXPECT_NEAR(window->skullOverlayCircle->FillAmount(), 0.5f, 0.03f);
    // In all 0.25 + 2.5 + 2.6 = 5.35 s have now passed, enough for the fade-in and the whole
    // countdown. Running out is treated like a decline.
    Seconds(2.6);
    EXPECT_FALSE(window->continueActive);
    EXPECT_FALSE(window->skullOverlayCircle->gameObject().activeSelf());
    EXPECT_EQ(window->skipButtonLabel->Controller().localeKey(), "noThanks");
    EXPECT_FALSE(window->kevlarFrame->activeSelf());
    EXPECT_TRUE(window->baseRewardPaid());
    Settle();
    // The reward sequence: the pointer on an odd level, and the multiplier to take it.
    EXPECT_TRUE(window->pointerMiniGame->gameObject().activeInHierarchy());
    EXPECT_EQ(window->multiplierLabel->Controller().localeKey(), "get");
    EXPECT_TRUE(Visible(kMultiplier));
}

TEST_F(ResultWindowTest, ContinueVideoPaths) {
    // Each case gives an answer to the continue video and says whether the level should go on.
    struct Case {
        const char* name;
        bool videos;
        std::function<void(ResultWindowTest&)> answer;
        bool continued;
    };
    const Case cases[] = {
        {"finished", true, [](ResultWindowTest& t) { t.Wrapper().QVSDKOnVideoSuccess(); }, true},
        {"canceled", true, [](ResultWindowTest& t) { t.Wrapper().QVSDKOnVideoCancel(); }, false},
        {"failed", true,
         [](ResultWindowTest& t) {
             // Marks the free-video offer as used, so that the failure stays a failure and is not
             // turned into a grant.
             t.Save().wasFreeRewardedVideo = true;
             t.Wrapper().QVSDKOnVideoFail();
         },
         false},
        // The first failure of the player's life is granted through the free-video offer.
        {"first failure granted", false, [](ResultWindowTest& t) { t.Click("Canvas/FreeRewardedVideoModal/Panel/Thanks"); },
         true},
        {"first failure after decline", false,
         [](ResultWindowTest& t) {
             // Declines while the free-video offer is open. Accepting it afterwards comes too late
             // and must not bring the level back.
             t.window->SkipAdd();
             t.Click("Canvas/FreeRewardedVideoModal/Panel/Thanks");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameEventLog::Clear();
        Videos(c.videos);
        // Restored for each case: a failure is granted only while this is false, and earlier cases
        // may have set it.
        Save().wasFreeRewardedVideo = false;
        Save().currentLevelOverall = 3;
        Save().maxLevelOverall = 4;
        Show({100, false, true});
        // Past the fade-in and well before the five seconds run out, so the button still takes the
        // continue.
        Seconds(1.5);
        Click(kMultiplier);
        c.answer(*this);
        const auto* event = Event("video_for_continue");
        if (c.continued) {
            ASSERT_NE(event, nullptr);
            // The highest level is again reported one lower, 4 as 3.
            EXPECT_EQ(event->parameters, (GameEventLog::Parameters{{"level_id", "3"}, {"max_level_id", "3"}}));
            EXPECT_FALSE(window->isVisible);
            EXPECT_TRUE(window->watchedAd);
            // Going on from the checkpoint uses up the flag that Show had set, and a level is
            // running again.
            EXPECT_FALSE(Save().shouldRestoreToCheckpoint);
            EXPECT_NE(game.Controller()->currentLevel, nullptr);
            EXPECT_FALSE(window->baseRewardPaid());
            // Ends the level that the continue started, so the next case begins without one.
            game.Controller()->BackToMenu(false);
        } else {
            EXPECT_EQ(event, nullptr);
            EXPECT_EQ(game.Controller()->currentLevel, nullptr);
            // The countdown stays stopped: the offer is still there long after 5 s, unless declined.
            Seconds(6.0);
            // The window and its offer must both still be there, except in the declined case,
            // where at least one of them has to be gone.
            EXPECT_EQ(window->isVisible && window->continueActive, std::string(c.name) != "first failure after decline");
            window->Hide();
        }
        // A failed video can leave one of these modals open, and it would get in the way of the
        // next case's click.
        ui->freeRewardedVideoModal->Hide();
        ui->messageModal->Hide();
    }
}

TEST_F(ResultWindowTest, AFullUnlockBarOffersTheVehicleForAVideoAndAnnouncesItAfterLeaving) {
    Save().currentLevel = 2;
    Save().maxLevelOverall = 6;
    // The unlock bar goes from 80 to 100, so it fills during this result and the vehicle is put on
    // offer.
    Show({100, true, false, 80, 100});
    ASSERT_TRUE(window->nextVehicle());
    EXPECT_EQ(window->nextVehicle()->vehicleId, "car2");
    auto* panel = window->unlockCarPanel.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    // The full bar is 270 wide and starts at the previous progress: 270 * 0.8 = 216.
    EXPECT_FLOAT_EQ(panel->progressBar->layout.sizeDelta.x, 216.0f);
    auto* stats = dynamic_cast<VehicleStats*>(panel->vehicleStats);
    ASSERT_NE(stats, nullptr);
    // The stat bars start at zero and grow only after the vehicle has been revealed.
    EXPECT_EQ(stats->healthTransform->scale, glm::vec2(0.0f));
    // The fade-in, 0.5 s of waiting and 0.5 s of filling.
    Seconds(1.25);
    EXPECT_NEAR(panel->progressBar->layout.sizeDelta.x, 270.0f, 0.01f);
    // The bar is full, but the unknown-vehicle picture stays a moment longer. The 0.55 s below
    // cover the swap.
    EXPECT_FALSE(panel->unlockedCarImage->gameObject().activeSelf());
    Seconds(0.55);
    EXPECT_TRUE(panel->unlockedCarImage->gameObject().activeSelf());
    EXPECT_FALSE(panel->unknownCarObject->activeSelf());
    Seconds(1.2);
    EXPECT_NEAR(stats->fireRateTransform->scale.x, 1.0f, 0.01f);
    Seconds(0.3);
    // The same button first offers the vehicle. The mini-game stays hidden until that offer has
    // been answered, because both use this button.
    EXPECT_TRUE(Visible(kMultiplier));
    EXPECT_EQ(window->multiplierLabel->Controller().localeKey(), "get");
    EXPECT_FALSE(window->revolverMiniGame->gameObject().activeInHierarchy());
    Click(kMultiplier);
    ASSERT_TRUE(Wrapper().HasPendingVideo());
    // With the free-video offer used up, the failure opens a message instead. It is hidden before
    // the retry, and the buttons must have been unlocked again.
    Save().wasFreeRewardedVideo = true;
    Wrapper().QVSDKOnVideoFail();
    ui->messageModal->Hide();
    EXPECT_TRUE(window->buttonsPanel->interactable);
    Click(kMultiplier);
    Wrapper().QVSDKOnVideoSuccess();
    const auto* event = Event("video_for_car_unlock");
    ASSERT_NE(event, nullptr);
    // The overall level was not set in this test and is reported as 0, while the highest level
    // goes from 6 to 5.
    EXPECT_EQ(event->parameters, (GameEventLog::Parameters{{"level_id", "0"}, {"max_level_id", "5"},
                                                          {"vehicle_id", "car2"}, {"vehicle_name", "name_car2"}}));
    const auto& owned = Save().unlockedVehicles;
    EXPECT_NE(std::find(owned.begin(), owned.end(), "car2"), owned.end());
    // Then the reward sequence with its mini-game.
    Settle();
    EXPECT_TRUE(window->revolverMiniGame->gameObject().activeInHierarchy());
    Click(kSkip);
    EXPECT_FALSE(window->isVisible);
    // The vehicle video counts as watched, so skipping the multiplier afterwards asks for no
    // interstitial.
    EXPECT_EQ(interstitials, 0);
    // The announcement waits until the result window has closed.
    EXPECT_TRUE(ui->newCarUnlockedHud->isVisible);
    EXPECT_EQ(ui->newCarUnlockedHud->nameLabel->LocalizedStringKey(), "name_car2");
}

TEST_F(ResultWindowTest, TitlesAndTheUpgradeHint) {
    // The controller gives the configuration out as const, so the cast is needed to turn the
    // second level into a boss level.
    auto& levels = const_cast<LevelsConfig&>(*game.Controller()->levelsConfig);
    levels.worlds[0].levels[1].levelType = LevelType::Boss;
    struct Case {
        int level;
        Outcome outcome;
        const char* result;
        const char* next;
    };
    // Index 0 has the boss next, index 1 is the boss itself, and index 2 is the world's last
    // level, so its button leads to the next world. The bonus case uses index 2 as well and shows
    // that the bonus titles win over the world change.
    const Case cases[] = {{0, {}, "levelCompletedFormat", "bossFight"},
                          {1, {}, "bossDefeated", "next"},
                          {2, {}, "levelCompletedFormat", "toWorldFormat"},
                          {2, {100, true, false, 0, 0, true}, "bonusLevelCompleted", "next"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Save().currentLevel = c.level;
        Show(c.outcome);
        EXPECT_EQ(window->resultLabel->Controller().localeKey(), c.result);
        EXPECT_EQ(window->nextButtonLabel->Controller().localeKey(), c.next);
        EXPECT_EQ(window->worldLabel->Parameters(), std::vector<std::string>{"1"});
        window->Hide();
    }
    // The next world has index 1 and is shown counted from one. The failed level below works the
    // same way: index 2 is shown as 3.
    EXPECT_EQ(window->nextButtonLabel->Parameters(), std::vector<std::string>{"2"});
    // A lost level with enough coins for an upgrade shows the hint once a run.
    Save().currencyCount = 10000;
    Show({100, false, false});
    EXPECT_EQ(window->resultLabel->Controller().localeKey(), "levelFailedFormat");
    EXPECT_EQ(window->resultLabel->Parameters(), std::vector<std::string>{"3"});
    EXPECT_TRUE(window->hintPanel->activeSelf());
    EXPECT_TRUE(window->failPanel->activeSelf());
    window->Hide();
    // Everything is as in the showing before, coins included, so only the memory of the hint
    // already shown can keep it hidden.
    Show({100, false, false});
    EXPECT_FALSE(window->hintPanel->activeSelf());
    window->Hide();
}

// A won level fills the window's own world strip with the level just finished: the menu's
// strip stays as the menu left it.
TEST_F(ResultWindowTest, AWonLevelFillsItsOwnWorldStripUpToTheFinishedLevel) {
    auto& levels = const_cast<LevelsConfig&>(*game.Controller()->levelsConfig);
    levels.worlds[0].levels[2].levelType = LevelType::Boss;
    auto* strip = window->worldProgress->GetComponent<WorldProgress>();
    ASSERT_NE(strip, nullptr);
    // The window must own its strip. If the two were shared, filling it here would change the menu
    // behind the window.
    ASSERT_NE(strip, ui->menuHud->worldProgress);
    // The checks below read up to index 3, so a shorter list has to stop the test here.
    ASSERT_GE(strip->worldProgressElements.size(), 4u);
    // A marker without a sprite gives an empty name, which keeps the comparisons from
    // dereferencing null.
    const auto markerName = [](const WorldProgressElement& element) {
        return element.markerImage->sprite ? element.markerImage->sprite->name : std::string();
    };
    // Taken before the window is shown, to be compared at the end with what the menu's strip holds
    // then.
    const std::string menuMarker = markerName(*ui->menuHud->worldProgress->worldProgressElements[1]);
    Save().currentLevel = 1;
    Show({});
    Settle();
    const auto& elements = strip->worldProgressElements;
    EXPECT_TRUE(strip->gameObject().activeInHierarchy());
    EXPECT_TRUE(elements[2]->gameObject().activeSelf());
    // The world has three levels, so the fourth element is not needed and stays off.
    EXPECT_FALSE(elements[3]->gameObject().activeSelf());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The level just won, index 1, already counts as passed, so only index 2 keeps the plain
        // marker.
        const bool passed = i < 2;
        EXPECT_EQ(markerName(*elements[static_cast<std::size_t>(i)]), passed ? "worldMarkerPassed" : "worldMarker");
    }
    // The boss after the finished level is marked; the current-level marker sits on the level played.
    EXPECT_TRUE(elements[2]->bigMarker->gameObject().activeSelf());
    EXPECT_EQ(strip->currentLevelTransform->transform().parent(), &elements[1]->transform());
    EXPECT_EQ(markerName(*ui->menuHud->worldProgress->worldProgressElements[1]), menuMarker);
    window->Hide();
    // A lost level hides the strip.
    Show({100, false, false});
    Settle();
    EXPECT_FALSE(strip->gameObject().activeSelf());
    window->Hide();
}

TEST_F(ResultWindowTest, TheRateUsRuleShowsOnTheFirstEligibleLevelAndThenByIntervalAndSession) {
    struct Case {
        const char* name;
        int maxLevel;
        int tries;
        int session;
        bool wasRateUs;
        std::string active;
        bool shown;
        int triesAfter;
    };
    // Level 5 is the first eligible one and ignores both counters. From level 6 on, seven tries
    // and an unused session are needed: 7 shows the modal and resets the tries to 0, while 6 only
    // moves them to 7. A refused case still counts its try, 20 to 21, except when the player has
    // rated or the rule is off.
    const Case cases[] = {
        {"first eligible level bypasses session and interval", 5, 0, 1, false, "TRUE", true, 0},
        {"later levels: session used up", 6, 20, 1, false, "TRUE", false, 21},
        {"later levels: interval reached", 6, 7, 0, false, "TRUE", true, 0},
        {"later levels: interval not reached", 6, 6, 0, false, "TRUE", false, 7},
        {"before the start level", 4, 20, 0, false, "TRUE", false, 21},
        {"rated already", 5, 0, 0, true, "TRUE", false, 0},
        {"switched off", 5, 0, 0, false, "FALSE", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvSdkWrapper::SetRemoteValues({{"rate_us_active", c.active}});
        Save().maxLevelOverall = c.maxLevel;
        Save().rateUsPopupLevelEndTries = c.tries;
        Save().wasRateUs = c.wasRateUs;
        // The session count lives in the window and not in the save, so it is set there for each
        // case.
        window->rateUsPopupShownDuringSession = c.session;
        Show({});
        EXPECT_EQ(window->CanShowRateUs(), c.shown);
        EXPECT_EQ(Save().rateUsPopupLevelEndTries, c.triesAfter);
        EXPECT_EQ(window->rateUsPopupShownDuringSession, c.session + (c.shown ? 1 : 0));
        window->Hide();
    }
    // The no-ads rule has the same shape, and nothing once no-ads was bought.
    QvSdkWrapper::SetRemoteValues({});
    Save().maxLevelOverall = 4;
    Save().noAdsPopupLevelEndTries = 0;
    window->noAdsPopupShownDuringSession = 3;
    // Three showings in the session and no tries would block a later level, but level 4 is the
    // first eligible one for this rule and passes.
    EXPECT_TRUE(window->CanShowNoAdsPopup());
    Save().noAdsIAPBought = true;
    EXPECT_FALSE(window->CanShowNoAdsPopup());
    // The next-level step of a won level queues the rate-us modal when the rule allows.
    Save().maxLevelOverall = 5;
    Save().wasRateUs = false;
    // A won level without a reward leaves only the next button, which is the shortest way to the
    // step that queues the modal.
    Show({0, true, false});
    Settle();
    Click(kNext);
    const auto& queue = ui->windowQueue();
    // The modal may be open already or still wait behind another window, and both count as queued.
    EXPECT_TRUE(ui->rateUsModal->isVisible ||
                std::find(queue.begin(), queue.end(), static_cast<UIWindow*>(ui->rateUsModal)) != queue.end());
}

TEST_F(ResultWindowTest, TheSocialLoginOfferIsShownForTheCoinsVariantOnly) {
    struct Case {
        int variant;
        bool bribed;
        bool review;
        bool shown;
    };
    // One case passes and each of the others changes a single condition: the variant, the coins
    // already taken, or review mode.
    for (const Case& c : {Case{1, false, false, true}, Case{2, false, false, false}, Case{1, true, false, false},
                          Case{1, false, true, false}}) {
        Save().fbLoginVariant = c.variant;
        Save().wasFbBribe = c.bribed;
        QvSdkWrapper::isReviewMode = c.review;
        Show({});
        EXPECT_EQ(window->fbLoginButton->activeSelf(), c.shown) << c.variant << c.bribed << c.review;
        window->Hide();
    }
    QvSdkWrapper::isReviewMode = false;
    // A login from the result window's offer pays the coins and takes the offer away.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, {}, [] { return true; }});
    Save().wasFbBribe = false;
    // The variant is still 1 from the last case and review mode is off again, so the offer is
    // shown.
    Show({});
    Seconds(0.5);
    Click("Canvas/ResultWindow/FbLoginButton");
    ASSERT_TRUE(ui->fbLoginModal->isVisible);
    // The modal is told where it was opened from, here the result window.
    EXPECT_EQ(ui->fbLoginModal->showPlacement, "result");
    Click("Canvas/FbLoginModal/Panel/Login");
    EXPECT_TRUE(Save().wasFbBribe);
    // The offer goes as soon as the login succeeds, while the result itself stays open for the
    // player to finish.
    EXPECT_FALSE(window->fbLoginButton->activeSelf());
    EXPECT_TRUE(window->isVisible);
}

} // namespace
} // namespace Game::UI
