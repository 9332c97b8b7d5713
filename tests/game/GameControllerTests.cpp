/*
 * Drives the game controller through launches, pauses, resumes, quits and restarts on a simulated
 * host, and checks the live save record, the stored copy, the UI, the log and the scheduled
 * notifications. A test either calls Start on its fixture or takes the steps apart:
 * StartFramework, then a change to the stored data or its container, then LoadGameScene, then
 * frames until IsStarted. That order matters, because the controller takes its record while it
 * starts. Restart ends the run but keeps what was stored, so a second start in the same fixture
 * plays a later launch.
 */
#include "game/GameController.h"

#include "game/actors/VehicleController.h"
#include "game/iap/IAPController.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/Text.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/Modals.h"
#include "game/ui/UIController.h"
#include "runtime/render/Material.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

namespace Game {
namespace {

using GameTesting::GameFixture;
using Velmora::DateTime;
using Velmora::TimeSpan;

// Dates in the record are compared as raw ticks, so hour offsets have to be in ticks too.
constexpr std::int64_t kHour = TimeSpan::TicksPerHour;

// Puts a record where the data service finds it, as a stored one would be.
void Store(const SaveData& record) {
    (void)Velmora::Core::Data()->GetProperty<std::shared_ptr<SaveData>>("Game-SaveData4",
                                                                         std::make_shared<SaveData>(record), "Cloud");
}

// Gives true only if the callback has already reported success by the time Initialize returns. If
// it has not run, the optional is empty, and an empty optional does not equal true, so the
// caller's assertion fails.
bool StartFramework() {
    std::optional<bool> started;
    Velmora::Core::Initialize([&started](bool ok) { started = ok; });
    return started == true;
}

TEST(GameControllerTest, AFirstLaunchSetsUpTheRecordSavesItAndShowsTheMenuWithoutTheTopBar) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    const SaveData& save = game.Save();
    // Read after the start, while the record was stamped during it. The date checks below
    // therefore allow two seconds either way instead of asking for equal ticks.
    const std::int64_t now = game.host->clock().LocalNow();
    EXPECT_TRUE(controller.isFirstLaunch);
    EXPECT_EQ(save.unlockedVehicles, std::vector<std::string>{"car1"});
    EXPECT_EQ(save.currentVehicleId, "car1");
    EXPECT_EQ(save.currentWeapons, std::vector<std::string>{"gun"});
    // A new player can afford no upgrade: the menu offers all three for a video.
    EXPECT_EQ(save.freeUpgrades, (std::vector<std::uint8_t>{1, 1, 1}));
    EXPECT_GE(save.lastFreeUpgradeType, 0);
    EXPECT_TRUE(save.isFirstLaunchDate);
    EXPECT_NEAR(static_cast<double>(save.firstLaunchDate.ticks), static_cast<double>(now), 2.0 * TimeSpan::TicksPerSecond);
    // The first timed vehicle is due six hours after the first launch.
    EXPECT_NEAR(static_cast<double>(save.nexVehicleUnlockDate.ticks), static_cast<double>(now + 6 * kHour),
                2.0 * TimeSpan::TicksPerSecond);
    EXPECT_EQ(save.maxLevelOverall, 0);
    EXPECT_EQ(save.currentWorldOverall, 0);
    // Saved at once: the stored cell holds the repaired record.
    ASSERT_NE(game.Stored(), nullptr);
    EXPECT_EQ(game.Stored()->unlockedVehicles, std::vector<std::string>{"car1"});

    auto& ui = *controller.uiController;
    EXPECT_TRUE(ui.menuHud->isVisible);
    EXPECT_FALSE(ui.topBarHud->isVisible);
    EXPECT_FALSE(ui.loadingModal->isVisible);
    EXPECT_FALSE(ui.offlineEarningsModal->isVisible);
    EXPECT_FALSE(controller.qvSdkWrapper->IsBannerShown());
    // The labels count from one while the record counts from zero: overall level 0 shows as LEVEL
    // 1, and overall world 0 as WORLD 1 leading to WORLD 2.
    EXPECT_EQ(ui.menuHud->levelLabel->text, "LEVEL 1");
    EXPECT_EQ(ui.menuHud->worldLabel->text, "WORLD 1  >  WORLD 2");
    EXPECT_NE(controller.iapController, nullptr);
    ASSERT_NE(controller.Player(), nullptr);
    EXPECT_FLOAT_EQ(controller.Player()->FirstVehicle()->targetVelocity, 50.0f);
    // Compares addresses: the current world points into the config's own list and is not a copy.
    EXPECT_EQ(controller.currentWorld, &game.content.levelsConfig->worlds[0]);
    ASSERT_NE(controller.musicAudioSource, nullptr);
    EXPECT_EQ(controller.musicAudioSource->Key(), "gameplay_loop2");
    EXPECT_EQ(GameEventLog::Names(), std::vector<std::string>{"firstgamescreen"});
    // The whole list is compared, so both the order and the absence of further calls count: old
    // notifications are cancelled before the channel is registered, and nothing is scheduled
    // during a launch.
    EXPECT_EQ(game.notifications->Calls(),
              (std::vector<std::string>{"CancelAllNotifications", "RegisterNotificationChannel rovanto"}));
}

// One damaged or outdated record. The first function spoils an otherwise valid record before it is
// stored; the second states what must hold after loading, and is run on both the live record and
// the stored one.
struct LoadCase {
    const char* name;
    std::function<void(SaveData&)> stored;
    std::function<void(const SaveData&)> check;
};

TEST(GameControllerTest, StoredRecordsAreRepairedAndClampedBothWays) {
    const LoadCase cases[] = {
        {"past the last world",
         [](SaveData& s) {
             s.currentWorld = 7;
             s.currentLevel = 9;
         },
         [](const SaveData& s) {
             // World 7 and level 9 lie outside the test content and come back as 1 and 2, valid
             // places in it. The overall counter keeps the 7, so the progress shown to the player
             // is not lost with the repair.
             EXPECT_EQ(s.currentWorld, 1);
             EXPECT_EQ(s.currentLevel, 2);
             EXPECT_EQ(s.currentWorldOverall, 7);
         }},
        {"negative indexes",
         [](SaveData& s) {
             s.currentWorld = -3;
             s.currentLevel = -1;
         },
         [](const SaveData& s) {
             EXPECT_EQ(s.currentWorld, 0);
             EXPECT_EQ(s.currentLevel, 0);
         }},
        {"quality out of range", [](SaveData& s) { s.qualitySetting = static_cast<QualitySetting>(9); },
         [](const SaveData& s) { EXPECT_EQ(s.qualitySetting, QualitySetting::High); }},
        {"an older save without the newer lists",
         [](SaveData& s) {
             s.freeUpgrades.clear();
             s.currentWeapons.clear();
             s.currentLevelOverall = 4;
             s.maxLevelOverall = -1;
         },
         [](const SaveData& s) {
             EXPECT_EQ(s.freeUpgrades.size(), 3u);
             EXPECT_EQ(s.currentWeapons, std::vector<std::string>{"gun"});
             // The highest level reached cannot lie below the current one, so -1 is raised to the
             // current overall level, 4.
             EXPECT_EQ(s.maxLevelOverall, 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game;
        // The record needs a running data service to go into, and it has to be there before the
        // scene loads. Calling Start here would launch the game on an empty store and make it a
        // first launch.
        ASSERT_TRUE(StartFramework());
        SaveData record;
        record.unlockedVehicles = {"car1", "car2"};
        record.currentVehicleId = "car2";
        record.currencyCount = 77;
        record.qualitySetting = QualitySetting::Medium;
        c.stored(record);
        Store(record);
        game.LoadGameScene();
        ASSERT_TRUE(game.host->RunUntil([&] { return game.Controller()->IsStarted(); }));
        EXPECT_FALSE(game.Controller()->isFirstLaunch);
        EXPECT_EQ(game.Save().currentVehicleId, "car2");
        c.check(game.Save());
        // Same check on the stored copy: a repair made only in memory would pass the line above
        // and fail here.
        c.check(*game.Stored());
        // A later launch shows the top bar with the coins and decides the banner.
        EXPECT_TRUE(game.Controller()->uiController->topBarHud->isVisible);
        EXPECT_EQ(game.Controller()->uiController->topBarHud->coinsLabel->text, "77");
        EXPECT_TRUE(GameEventLog::Names().empty());
    }
}

TEST(GameControllerTest, TheRoutineStartsWhenTheCloudContainerArrivesAfterTheController) {
    GameFixture game;
    ASSERT_TRUE(StartFramework());
    bool done = false;
    // Takes the container away before the scene exists. The flag is asserted straight after the
    // call, with no frames run between, so the callback has to arrive within the call.
    Velmora::Core::Data()->DeinitializeDataContainer("Cloud", [&done](bool) { done = true; });
    ASSERT_TRUE(done);
    game.LoadGameScene();
    // With the container neither ready nor failed, the controller has to wait: no record is made
    // up meanwhile, and the loading modal stays open.
    game.host->RunFrames(5);
    EXPECT_EQ(game.Controller()->saveData, nullptr);
    EXPECT_TRUE(game.Controller()->uiController->loadingModal->isVisible);
    Velmora::Core::Data()->InitializeDataContainer("Cloud");
    ASSERT_TRUE(game.host->RunUntil([&] { return game.Controller()->IsStarted(); }));
    EXPECT_TRUE(game.Controller()->IsSaving());
    EXPECT_NE(game.Stored(), nullptr);
}

// No data service or a cloud container that fails: a new record in memory, never written over
// what is stored.
TEST(GameControllerTest, WithoutStoredDataTheGameRunsOnARecordThatIsNeverSaved) {
    {
        // The framework is not started in this block, which gives the case of no data service at
        // all. The block also ends this fixture before the next one is built.
        GameFixture game;
        game.LoadGameScene();
        ASSERT_TRUE(game.host->RunUntil([&] { return game.Controller()->IsStarted(); }));
        EXPECT_FALSE(game.Controller()->IsSaving());
        EXPECT_TRUE(game.log.Contains("There is no data service; the game runs on a new record that is not saved."));
        EXPECT_EQ(game.Save().unlockedVehicles, std::vector<std::string>{"car1"});
    }
    GameFixture game;
    ASSERT_TRUE(StartFramework());
    SaveData progress;
    progress.unlockedVehicles = {"car1"};
    progress.currencyCount = 5000;
    Store(progress);
    // Puts the 5000 coins into storage before the container is taken down; the last check of the
    // test reads them back after a restart.
    Velmora::Core::Data()->SaveAllImmediately();
    Velmora::Core::Data()->DeinitializeDataContainer("Cloud");
    game.LoadGameScene();
    game.host->RunFrames(2);
    // The failure is raised by hand, and only after the scene has run two frames, so it reaches a
    // controller that is already waiting. That ends the wait with a new record holding 0 coins.
    Velmora::Core::Data()->ContainerInitializationFailed().Raise("Cloud");
    ASSERT_TRUE(game.host->RunUntil([&] { return game.Controller()->IsStarted(); }));
    EXPECT_FALSE(game.Controller()->IsSaving());
    EXPECT_EQ(game.Save().currencyCount, 0);
    // An explicit save on the in-memory record must have no effect on storage. If it went through,
    // the stored count after the restart would be 1 or 0 instead of 5000.
    game.Controller()->saveData->currencyCount = 1;
    game.Controller()->SaveData();
    game.Restart();
    ASSERT_TRUE(StartFramework());
    ASSERT_NE(game.Stored(), nullptr);
    EXPECT_EQ(game.Stored()->currencyCount, 5000);
}

TEST(GameControllerTest, TheRecordRoundTripsThroughTheCloudContainer) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    auto& save = game.Save();
    save.currencyCount = 1234;
    save.unlockedVehicles.push_back("car3");
    save.rents.push_back({"car3", DateTime{42}});
    // A mission list that is present but empty, to cover that form of the field in the round trip
    // as well.
    save.missions = std::make_shared<std::vector<MissionSaveData>>();
    game.Controller()->SaveData();
    // Copied before the restart because save is a reference into the running game's record, and
    // the next start works on a newly loaded one.
    const SaveData expected = save;
    game.Restart(1.0);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(game.Save(), expected);
    EXPECT_FALSE(game.Controller()->isFirstLaunch);
}

struct SdkCase {
    const char* name;
    int readyAtFrame; // -1: never
    bool warned;
};

TEST(GameControllerTest, TheSdkWaitEndsWhenItIsReadyOrAfterThirtySecondsOfRealTime) {
    const SdkCase cases[] = {{"ready at once", 0, false}, {"ready at frame 90", 90, false}, {"never", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game;
        std::int64_t first = -1;
        // Frames are counted from the first time the controller asks, not from the start of the
        // run. For the value 90 the first poll gives 0 >= 90, false, and the answer turns true 90
        // frames later; for 0 the first poll already succeeds; -1 is ruled out by the first
        // condition.
        Wrappers::QvSdkWrapper::SetReadinessHook([&] {
            if (first < 0)
                first = Runtime::Time::frameCount();
            return c.readyAtFrame >= 0 && Runtime::Time::frameCount() - first >= c.readyAtFrame;
        });
        ASSERT_TRUE(game.Start(3000));
        const double waited = Runtime::Time::realtimeSinceStartup();
        EXPECT_EQ(game.log.Contains("did not start within 30 s"), c.warned);
        if (c.readyAtFrame < 0)
            EXPECT_GT(waited, 30.0);
        else
            EXPECT_LT(waited, 30.0);
        // The store controller has to exist in all three cases, so a missing SDK delays the start
        // but does not leave the game without it.
        EXPECT_NE(game.Controller()->iapController, nullptr);
    }
}

TEST(GameControllerTest, ALateSdkIsStillTaken) {
    GameFixture game;
    bool ready = false;
    Wrappers::QvSdkWrapper::SetReadinessHook([&ready] { return ready; });
    ASSERT_TRUE(game.Start(3000));
    EXPECT_TRUE(game.log.Contains("did not start within 30 s"));
    // The hook holds a reference to this flag, so the SDK becomes ready only now, after the wait
    // was given up. The controller must still be polling to notice it within two frames.
    ready = true;
    game.host->RunFrames(2);
    EXPECT_TRUE(game.log.Contains("The game SDK started late; adverts start now."));
}

struct QualityCase {
    int memory;
    QualitySetting quality;
};

TEST(GameControllerTest, TheFirstLaunchPicksTheQualityByMemoryAndLaterLaunchesKeepTheSavedOne) {
    // The rows pin the lower edge of Medium: 1999 gives Low and 2000 gives Medium. 2500 is still
    // Medium, and 3000 is High.
    const QualityCase cases[] = {{1999, QualitySetting::Low},
                                 {2000, QualitySetting::Medium},
                                 {2500, QualitySetting::Medium},
                                 {3000, QualitySetting::High}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        GameFixture game;
        Runtime::Device device;
        device.systemMemoryMegabytes = c.memory;
        // Set before the start, since the first launch reads the memory size while it builds the
        // record.
        Runtime::SetCurrentDevice(device);
        ASSERT_TRUE(game.Start());
        EXPECT_EQ(game.Save().qualitySetting, c.quality);
        EXPECT_EQ(game.Stored()->qualitySetting, c.quality);
        ASSERT_NE(game.Controller()->glassMaterial, nullptr);
        EXPECT_EQ(game.Controller()->glassMaterial->lit, c.quality != QualitySetting::Low);
        game.Restart();
        // The second launch gets a device that would suggest another level: 1000 MB where High was
        // saved, 4000 MB where Low or Medium was. A quality picked afresh would therefore show up
        // as a mismatch.
        device.systemMemoryMegabytes = c.memory >= 3000 ? 1000 : 4000;
        Runtime::SetCurrentDevice(device);
        ASSERT_TRUE(game.Start());
        EXPECT_EQ(game.Save().qualitySetting, c.quality);
    }
}

TEST(GameControllerTest, TheGlassTurnsUnlitAtLowQualityAndBack) {
    GameFixture game;
    Runtime::Device device;
    device.systemMemoryMegabytes = 4000;
    Runtime::SetCurrentDevice(device);
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    ASSERT_TRUE(controller.glassMaterial->lit);
    controller.SetQuality(QualitySetting::Low, true);
    EXPECT_FALSE(controller.glassMaterial->lit);
    EXPECT_EQ(game.Stored()->qualitySetting, QualitySetting::Low);
    controller.SetQuality(QualitySetting::Medium, false);
    EXPECT_TRUE(controller.glassMaterial->lit);
}

// The average counts real frames over real time, so a stretch of stopped game time changes nothing.
TEST(GameControllerTest, SlowFramesLowerTheQualityOneStepEvenAcrossAPause) {
    // Rows on both sides of 30 frames per second: 29 lowers the quality by one step, 31 leaves it
    // alone. Low has no step below it and stays.
    struct Case {
        QualitySetting before;
        double frameSeconds;
        QualitySetting after;
    };
    const Case cases[] = {{QualitySetting::High, 1.0 / 29.0, QualitySetting::Medium},
                          {QualitySetting::Medium, 1.0 / 29.0, QualitySetting::Low},
                          {QualitySetting::Low, 1.0 / 29.0, QualitySetting::Low},
                          {QualitySetting::High, 1.0 / 31.0, QualitySetting::High}};
    for (const auto& c : cases) {
        GameFixture game;
        ASSERT_TRUE(game.Start());
        auto& controller = *game.Controller();
        controller.SetQuality(c.before, false);
        // The rest of the run at the case's pace, half of it paused.
        const auto frames = Runtime::Time::frameCount();
        // For the first 10000 frames game time stands still. At 1/29 s a frame, the 20000 frames
        // take about 690 s of real time but 345 s of game time, so an average over game time would
        // come to 58 frames per second and hide the slowness.
        Runtime::Time::SetTimeScale(0.0f);
        for (int i = 0; i < 20000; ++i) {
            if (i == 10000)
                Runtime::Time::SetTimeScale(1.0f);
            // Advances the clock directly without running the world, so nothing else in the game
            // reacts to these frames. Their large number outweighs the frames already spent on
            // starting.
            Runtime::Time::BeginFrame(c.frameSeconds);
        }
        ASSERT_GT(Runtime::Time::frameCount(), frames);
        controller.AdjustQualitySettings();
        EXPECT_EQ(game.Save().qualitySetting, c.after);
        EXPECT_EQ(game.Stored()->qualitySetting, c.after);
    }
}

TEST(GameControllerTest, PauseSchedulesTheNotificationsAndStoresTheLastOnlineTime) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    // Moves the clock away from the start, so that a last online time left over from the launch
    // cannot pass for the one written by the pause.
    game.host->clock().AdvanceSeconds(3600.0);
    game.host->world().ApplicationPause(true);
    const auto now = game.host->clock().LocalNow();
    EXPECT_EQ(game.Controller()->lastOnlineTime->Value().ticks, now);
    const auto pending = game.notifications->PendingNotifications();
    // One notice about the next timed vehicle, which comes first, plus 31 general ones. The last
    // of them is due four hours after the pause.
    ASSERT_EQ(pending.size(), 32u);
    EXPECT_EQ(pending.front().notification.title, "newCarUnlockedNotification");
    EXPECT_EQ(pending[1].notification.title, "notification1");
    EXPECT_EQ(pending.back().notification.fireTime, now + 240 * TimeSpan::TicksPerMinute);
    game.host->world().ApplicationPause(false);
    // The resume withdraws the whole set; otherwise a player who is back in the game would still
    // receive it.
    EXPECT_TRUE(game.notifications->PendingNotifications().empty());
}

TEST(GameControllerTest, WithEveryTimedVehicleOwnedNoNewVehicleIsAnnounced) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    // The timer of the next timed vehicle runs, but the vehicle is bought meanwhile.
    ASSERT_GT(game.Controller()->TimeToUnlockNextVehicle().ticks, 0);
    for (const auto& id : game.Controller()->playerConfig->timeUnlockableVehicles)
        game.Save().unlockedVehicles.push_back(id);
    game.host->world().ApplicationPause(true);
    const auto pending = game.notifications->PendingNotifications();
    // The 32 of an ordinary pause less the vehicle notice; the general ones are not affected.
    EXPECT_EQ(pending.size(), 31u);
    for (const auto& entry : pending)
        EXPECT_NE(entry.notification.title, "newCarUnlockedNotification");
}

TEST(GameControllerTest, AResumeComputesTheOfflineEarningsUnlessTheirModalIsOpen) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    auto& modal = *controller.uiController->offlineEarningsModal;
    game.host->world().ApplicationPause(true);
    game.host->clock().AdvanceSeconds(60.0 * 60.0);
    game.host->world().ApplicationPause(false);
    // Cheapest next upgrade 100 coins: 0.07 x 60 x 100.
    EXPECT_EQ(controller.offlineEarnings->Value(), 420);
    EXPECT_TRUE(modal.isVisible);
    EXPECT_EQ(modal.cachedReward, 420);

    // A second absence while the modal is still open. Its 120 minutes would be worth 0.07 x 120 x
    // 100 = 840, but the amount on offer must stay at the 420 the player is looking at.
    game.host->world().ApplicationPause(true);
    game.host->clock().AdvanceSeconds(120.0 * 60.0);
    game.host->world().ApplicationPause(false);
    EXPECT_EQ(controller.offlineEarnings->Value(), 420);
    // The clock moved after the pause, so this value can only come from the resume: the last
    // online time is brought up to date even when no new earnings are computed.
    EXPECT_EQ(controller.lastOnlineTime->Value().ticks, game.host->clock().LocalNow());

    modal.Claim();
    EXPECT_EQ(game.Save().currencyCount, 420);
    // Claiming pays the amount and clears it, so the same earnings cannot be collected twice, and
    // the new coin count is stored without a separate save call.
    EXPECT_EQ(controller.offlineEarnings->Value(), 0);
    EXPECT_FALSE(modal.isVisible);
    EXPECT_EQ(game.Stored()->currencyCount, 420);
}

TEST(GameControllerTest, AQuitStoresTheLastOnlineTimeAndALaterStartShowsTheEarnings) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    game.Save().currentLevelOverall = 3;
    game.Controller()->SaveData();
    // Separates the moment of quitting from the launch, so the stored time can be told from one
    // written at the start.
    game.host->clock().AdvanceSeconds(30.0);
    const auto quitAt = game.host->clock().LocalNow();
    game.Restart(10.0);
    // Checked before the next launch, because a starting game cancels what is pending, as the last
    // line of this test confirms.
    EXPECT_EQ(game.notifications->PendingNotifications().size(), 32u);
    ASSERT_TRUE(StartFramework());
    // Read before the scene loads, so that it is the value the quit left behind. Had nothing been
    // stored, the default date would come back and differ from quitAt.
    auto stored = Velmora::Core::Data()->GetProperty<DateTime>("Game-LastOnlineTime", DateTime{}, "Cloud");
    EXPECT_EQ(stored->Value().ticks, quitAt);
    game.LoadGameScene();
    ASSERT_TRUE(game.host->RunUntil([&] { return game.Controller()->IsStarted(); }));
    // 10 hours away count 240 minutes: 0.07 x 240 x 100.
    EXPECT_EQ(game.Controller()->offlineEarnings->Value(), 1680);
    EXPECT_TRUE(game.Controller()->uiController->offlineEarningsModal->isVisible);
    EXPECT_TRUE(game.notifications->PendingNotifications().empty());
}

TEST(GameControllerTest, AnUnknownVehicleIsAnErrorAndChangesNothing) {
    GameFixture game;
    ASSERT_TRUE(game.Start());
    auto& controller = *game.Controller();
    PlayerController* before = controller.Player();
    // Both calls have to look the id up before they touch anything: the player object and the
    // saved vehicle id are the same afterwards.
    EXPECT_FALSE(controller.SetPlayerVehicle("nope"));
    EXPECT_FALSE(controller.SpawnPlayer(false, "nope", 0.0f));
    EXPECT_EQ(controller.Player(), before);
    EXPECT_EQ(game.Save().currentVehicleId, "car1");
    EXPECT_TRUE(game.log.Contains("No vehicle record has the id 'nope'"));
    // The new record owns car1 alone, yet car2 is accepted: this call asks for a known id, not for
    // an owned vehicle. Callers that care about ownership have to check it themselves.
    EXPECT_TRUE(controller.SetPlayerVehicle("car2"));
    game.host->RunFrames(1);
    EXPECT_NE(controller.Player(), before);
    EXPECT_EQ(game.Stored()->currentVehicleId, "car2");
}

} // namespace
} // namespace Game
