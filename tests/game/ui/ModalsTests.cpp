/*
 * Drives the pop-up windows of a started game through clicks on canvas paths and through their own
 * methods, and checks what they pay, save, report and show next. Rewards pass from a modal to a
 * mini-game, then to a video request, and the answer comes back through a callback; many tests
 * make those answers late, repeated or unwanted and expect a single payment. The SDK script, the
 * review mode and the remote values are shared by the whole process, so the fixture resets them
 * around each test. Later tests cover the queue flags, the video ticket and the developer objects.
 */
#include "game/ui/Modals.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuWindows.h"

#include "game/GameController.h"
#include "game/GameEventLog.h"
#include "game/GameScenes.h"
#include "game/camera/CameraController.h"
#include "game/iap/IAPController.h"
#include "game/records/PlayerConfig.h"
#include "game/records/SaveData.h"
#include "game/ui/UIController.h"
#include "game/wrappers/QvSdkWrapper.h"
#include "localization/label/Label.h"
#include "runtime/platform/UrlOpener.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiDriver.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace Game::UI {
namespace {

using GameTesting::GameFixture;
using Wrappers::QvSdkWrapper;

// A mini-game that draws a set multiplier and presents it when the test says so.
class ScriptedGame final : public IMiniGame {
public:
    explicit ScriptedGame(int multiplier, bool presentAtOnce) : multiplier_(multiplier), atOnce_(presentAtOnce) {}
    void StartGame(std::int64_t reward) override { started = reward; }
    // With atOnce_ set, the completion runs inside this call, before the caller has received the
    // multiplier, so a modal must cope with that order. Otherwise it is kept in pending until the
    // test calls it. A null completion is dropped, and a later stop overwrites one still waiting.
    int StopGame(std::function<void()> onComplete) override {
        ++stops;
        if (atOnce_ && onComplete)
            onComplete();
        else if (onComplete)
            pending = std::move(onComplete);
        return multiplier_;
    }
    std::int64_t started = 0;
    int stops = 0;
    // Empty until a stop has handed over a completion; calling it before that would throw
    // std::bad_function_call.
    std::function<void()> pending;

private:
    int multiplier_;
    bool atOnce_;
};

// Holds a started game, its UI and a driver that clicks by path. The driver is created after the
// start, because the event system it works on has to be found in the running world.
class ModalsTest : public ::testing::Test {
public:
    ModalsTest() {
        // Shared state left by an earlier test is cleared before the start, since the game may
        // read it while it starts.
        QvSdkWrapper::SetScript(std::nullopt);
        QvSdkWrapper::isReviewMode = false;
        // The opener records the addresses asked for. Clearing it here lets a test count only its
        // own.
        Runtime::UrlOpener::Current().ClearRecorded();
        EXPECT_TRUE(game.Start());
        ui = game.Controller()->uiController;
        driver.emplace(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        GameEventLog::Clear();
    }
    ~ModalsTest() override {
        QvSdkWrapper::SetScript(std::nullopt);
        QvSdkWrapper::isReviewMode = false;
        QvSdkWrapper::SetRemoteValues({});
    }

    // A failed click is reported with its path and the driver's reason but does not end the test,
    // so the checks after it still run.
    void Click(const std::string& path) {
        const auto result = driver->Click("Canvas/" + path);
        EXPECT_TRUE(result) << path << ": " << result.message;
    }
    [[nodiscard]] bool Tracked(const std::string& name) const {
        const auto names = GameEventLog::Names();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Returns the first entry with that name, or null. The pointer leads into the log's own list,
    // so it should not be kept across a Clear.
    [[nodiscard]] const GameEventLog::Entry* Event(const std::string& name) const {
        for (const auto& entry : GameEventLog::Entries())
            if (entry.name == name)
                return &entry;
        return nullptr;
    }
    // Makes a video available for any placement. The request then stays pending until the test
    // reports success, failure or cancellation through the wrapper.
    void VideosAvailable() {
        QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return true; }, {}, {}});
    }
    QvSdkWrapper& Wrapper() { return *game.Controller()->qvSdkWrapper; }
    SaveData& Save() { return game.Save(); }

    GameFixture game;
    UIController* ui = nullptr;
    std::optional<Runtime::UI::UiDriver> driver;
};

// --- Offline earnings ----------------------------------------------------------------------------

TEST_F(ModalsTest, OfflineEarningsOfNothingShowNothingAndDuringALevelTheyWait) {
    auto& modal = *ui->offlineEarningsModal;
    modal.TryShow(0);
    EXPECT_FALSE(modal.isVisible);
    game.Controller()->currentGameState = GameState::Playing;
    modal.TryShow(500);
    EXPECT_FALSE(modal.isVisible);
    // During a level the modal is queued with its amount instead of being shown, and returning to
    // the menu is not enough: the queue must be asked for the next window.
    ASSERT_EQ(ui->windowQueue().size(), 1u);
    game.Controller()->currentGameState = GameState::Menu;
    ui->TryShowWindowFromQueue();
    EXPECT_TRUE(modal.isVisible);
    EXPECT_EQ(modal.rewardLabel->text(), "500");
}

TEST_F(ModalsTest, ClaimingPaysOnceFromTheNormalPositionWithoutAnEvent) {
    auto& modal = *ui->offlineEarningsModal;
    const auto before = Save().currencyCount;
    modal.TryShow(420);
    ASSERT_TRUE(modal.isVisible);
    EXPECT_TRUE(driver->IsVisible("Canvas/OfflineEarningsModal/Panel/Buttons/Claim"));
    Click("OfflineEarningsModal/Panel/Buttons/Claim");
    EXPECT_FALSE(modal.isVisible);
    EXPECT_EQ(Save().currencyCount, before + 420);
    // The payment has to be in the stored save too, not only in memory, or closing the game now
    // would lose it.
    EXPECT_EQ(game.Stored()->currencyCount, before + 420);
    EXPECT_EQ(game.Controller()->offlineEarnings->Value(), 0);
    EXPECT_EQ(modal.lastParticleStart(), modal.normalCurrencyPosition.Get());
    EXPECT_FALSE(Tracked("video_for_offline_earnings"));
    // The showing is already paid, so neither a second claim nor a direct call with a multiplier
    // of 3 may add coins.
    modal.Claim();
    modal.ClaimReward(3);
    EXPECT_EQ(Save().currencyCount, before + 420);
}

TEST_F(ModalsTest, WithNoAdsTheMultiplyButtonPaysTheMultipliedRewardWithoutAVideo) {
    ScriptedGame drum(3, true);
    // This drum completes inside its stop, so the multiplied reward of 3 times 100 is paid within
    // the click and no time has to be run.
    auto& modal = *ui->offlineEarningsModal;
    modal.revolverMiniGame = &drum;
    Save().noAdsIAPBought = true;
    const auto before = Save().currencyCount;
    modal.TryShow(100);
    EXPECT_EQ(drum.started, 100);
    EXPECT_FALSE(driver->IsVisible("Canvas/OfflineEarningsModal/Panel/Buttons/Claim"));
    EXPECT_FALSE(driver->IsVisible("Canvas/OfflineEarningsModal/Panel/Buttons/AdPanel"));
    Click("OfflineEarningsModal/Panel/Buttons/FreePanel/Multiply");
    EXPECT_EQ(Save().currencyCount, before + 300);
    EXPECT_EQ(modal.lastParticleStart(), modal.multipliedCurrencyPosition.Get());
    EXPECT_FALSE(modal.isVisible);
}

TEST_F(ModalsTest, OnTheStandInTheMultiplierIsPaidAtOnceAsNoVideoIsThere) {
    auto& modal = *ui->offlineEarningsModal;
    const auto before = Save().currencyCount;
    modal.TryShow(100);
    Click("OfflineEarningsModal/Panel/Buttons/AdPanel/Multiply");
    // No time runs between the click and this check. The sum is the plain 100, the reward times
    // one.
    EXPECT_EQ(Save().currencyCount, before + 100);
    EXPECT_FALSE(modal.isVisible);
}

TEST_F(ModalsTest, AWatchedVideoPaysTheDrawnMultiplierAndReportsIt) {
    VideosAvailable();
    ScriptedGame drum(4, false);
    auto& modal = *ui->offlineEarningsModal;
    modal.revolverMiniGame = &drum;
    Save().currentLevelOverall = 5;
    Save().maxLevelOverall = 7;
    const auto before = Save().currencyCount;
    modal.TryShow(50);
    modal.Multiply();
    // The buttons are locked from the stop until the multiplier has been presented, so that a
    // second press cannot draw again in between.
    EXPECT_FALSE(modal.buttonsPanel->interactable);
    EXPECT_FALSE(Wrapper().HasPendingVideo());
    // Only the end of the presentation asks for the video. Before this call none is pending, and
    // after it the fade covers the screen while the answer is awaited.
    drum.pending();
    EXPECT_TRUE(modal.multiplierDrawn);
    EXPECT_TRUE(modal.buttonsPanel->interactable);
    EXPECT_TRUE(Wrapper().HasPendingVideo());
    EXPECT_TRUE(ui->fadeWindow->isVisible);
    // A cancelled video pays nothing and keeps the modal open along with the multiplier already
    // drawn.
    Wrapper().QVSDKOnVideoCancel();
    EXPECT_TRUE(modal.isVisible);
    EXPECT_EQ(Save().currencyCount, before);
    // The second press goes straight to the video: it succeeds below without another completion
    // from the drum. The payment is 4 times 50, so 200.
    modal.Multiply();
    Wrapper().QVSDKOnVideoSuccess();
    EXPECT_EQ(Save().currencyCount, before + 200);
    const auto* event = Event("video_for_offline_earnings");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Parameter("level_id"), "5");
    EXPECT_EQ(event->Parameter("max_level_id"), "6");
    EXPECT_EQ(event->Parameter("multiplier"), "4");
    EXPECT_FALSE(ui->fadeWindow->isVisible);
}

// A video answer or a mini-game completion that arrives after the showing was paid pays nothing.
TEST_F(ModalsTest, OneShowingPaysOnceWhateverArrivesLate) {
    struct Case {
        std::string name;
        std::function<void(ModalsTest&, ScriptedGame&)> late;
    };
    // Each entry starts after Multiply has stopped the drum and is holding its completion. It then
    // brings the claim or the hiding and the late answers in a different order.
    const std::vector<Case> cases = {
        {"video after claim", [](ModalsTest& t, ScriptedGame& drum) {
             // The completion requests the video, and the claim closes the showing while the
             // answer is still open; the success then belongs to a reward already paid.
             drum.pending();
             t.ui->offlineEarningsModal->Claim();
             t.Wrapper().QVSDKOnVideoSuccess();
         }},
        {"free reward after claim", [](ModalsTest& t, ScriptedGame& drum) {
             drum.pending();
             // The first failed video of the player's life offers the reward for free.
             t.Wrapper().QVSDKOnVideoFail();
             EXPECT_TRUE(t.ui->freeRewardedVideoModal->isVisible);
             // The free offer is accepted only after the claim, so the granted video finds the
             // showing settled.
             t.ui->offlineEarningsModal->Claim();
             t.Click("FreeRewardedVideoModal/Panel/Thanks");
         }},
        {"completion after claim", [](ModalsTest& t, ScriptedGame& drum) {
             // Here the claim comes before the presentation ends, so the late completion must not
             // start a payment of its own.
             t.ui->offlineEarningsModal->Claim();
             drum.pending();
         }},
        {"completion after hide", [](ModalsTest& t, ScriptedGame& drum) {
             t.ui->offlineEarningsModal->Hide();
             drum.pending();
             t.Wrapper().QVSDKOnVideoSuccess();
         }},
    };
    for (const auto& c : cases) {
        VideosAvailable();
        // The free reward is offered once per save. Resetting the flag each turn lets the case
        // that needs it work wherever it stands in the table.
        Save().wasFreeRewardedVideo = false;
        ScriptedGame drum(5, false);
        auto& modal = *ui->offlineEarningsModal;
        modal.revolverMiniGame = &drum;
        const auto before = Save().currencyCount;
        modal.TryShow(10);
        modal.Multiply();
        c.late(*this, drum);
        // Hiding without a claim pays nothing. The other cases pay the plain 10 of the claim,
        // while a multiplied payment would show up as 50 more.
        const bool hidden = c.name == "completion after hide";
        EXPECT_EQ(Save().currencyCount, before + (hidden ? 0 : 10)) << c.name;
        EXPECT_FALSE(modal.isVisible) << c.name;
        // The drum is local to this turn, so the modal must drop its pointer before the drum is
        // destroyed.
        modal.revolverMiniGame = nullptr;
    }
}

// --- Social-login offer --------------------------------------------------------------------------

TEST(FbLoginBribeTest, ThreeTimesTheDearestNextUpgradeAtLeast150) {
    PlayerConfig config;
    SaveData save;
    // Each list starts with the level already owned at a price of 0, so the second entry is the
    // next upgrade. The dearest costs 40 and three times that is 120, below the floor, so 150 is
    // offered.
    config.armorUpgrades = {{0, 1.0f}, {40, 1.0f}};
    config.dmgUpgrades = {{0, 1.0f}, {30, 1.0f}};
    config.earningsUpgrades = {{0, 1.0f}, {20, 1.0f}};
    EXPECT_EQ(FbLoginModal::Bribe(config, save), 150);
    config.armorUpgrades = {{0, 1.0f}, {500, 1.0f}};
    config.dmgUpgrades = {{0, 1.0f}, {900, 1.0f}};
    // A list with one entry has no next upgrade, so this track has no price to contribute.
    config.earningsUpgrades = {{0, 1.0f}};
    EXPECT_EQ(FbLoginModal::Bribe(config, save), 3000);
}

TEST_F(ModalsTest, InReviewModeTheLoginOfferDeclinesAndIsPassedOverInTheQueue) {
    QvSdkWrapper::isReviewMode = true;
    auto& modal = *ui->fbLoginModal;
    const int attempts = Save().fbLoginAttempts;
    modal.Show(1, "menu_enter", true);
    EXPECT_FALSE(modal.isVisible);
    // A declined showing must not count as an attempt, since attempts are reported with the
    // offer's event.
    EXPECT_EQ(Save().fbLoginAttempts, attempts);
    // With pop-ups blocked, the earnings modal joins the queue behind the login offer. One request
    // after the release must pass over the offer and show the earnings, which leaves the queue
    // empty.
    ui->BlockPopups();
    ui->AddWindowToQueue(&modal);
    ui->offlineEarningsModal->TryShow(70);
    ui->ReleasePopups();
    ui->TryShowWindowFromQueue();
    EXPECT_TRUE(ui->offlineEarningsModal->isVisible);
    EXPECT_TRUE(ui->windowQueue().empty());
}

TEST_F(ModalsTest, AFailedLoginStaysAndClosingReportsItCanceled) {
    auto& modal = *ui->fbLoginModal;
    modal.Show(1, "settings", false);
    ASSERT_TRUE(modal.isVisible);
    EXPECT_EQ(Save().fbLoginAttempts, 1);
    EXPECT_EQ(modal.coinsRewardLabel->text(), std::to_string(modal.cachedReward));
    // No login is scripted, so it fails at once. The modal remembers that and stays open for
    // another try; the outcome is reported when it is closed.
    Click("FbLoginModal/Panel/Login");
    EXPECT_TRUE(modal.wasLoginCanceled);
    EXPECT_TRUE(modal.isVisible);
    Click("FbLoginModal/Panel/Close");
    EXPECT_FALSE(modal.isVisible);
    const auto* event = Event("fb_login_test_popup_shown");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Parameter("result"), "canceled");
    // The counter is the number of attempts, raised from 0 to 1 by this showing.
    EXPECT_EQ(event->Parameter("show_counter"), "1");
    // Opened from the settings, closing it goes back there.
    EXPECT_TRUE(ui->settingsWindow->isVisible);
}

TEST_F(ModalsTest, ALoginPaysTheCoinsOnce) {
    // The third function of the script answers the login, here with success.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, {}, [] { return true; }});
    auto& modal = *ui->fbLoginModal;
    const auto before = Save().currencyCount;
    modal.Show(1, "menu_enter", false);
    // The amount is read before the click, so the payment is compared with what this showing
    // promised.
    const auto bribe = modal.cachedReward;
    Click("FbLoginModal/Panel/Login");
    EXPECT_FALSE(modal.isVisible);
    EXPECT_EQ(Save().currencyCount, before + bribe);
    EXPECT_TRUE(Save().wasFbBribe);
    EXPECT_EQ(Event("fb_login_test_popup_shown")->Parameter("result"), "logged");
    EXPECT_TRUE(Tracked("fb_login_test_result"));
    // The coins are tied to wasFbBribe in the save, not to one showing, so logging in again from a
    // second showing pays nothing.
    modal.Show(1, "menu_enter", false);
    modal.FbLogin();
    EXPECT_EQ(Save().currencyCount, before + bribe);
}

// Coins paid by the offline earnings and by the login reach the menu's upgrades at once: the
// armour upgrade (100 coins) unlocks.
TEST_F(ModalsTest, OfflineEarningsAndTheLoginRewardRefreshTheMenusUpgradeButtons) {
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{{}, {}, [] { return true; }});
    // Both ways of paying go through the real buttons, because the menu has to be refreshed by the
    // payment itself; the loop below does not refresh it afterwards.
    const struct {
        const char* name;
        std::function<void(ModalsTest&)> pay;
    } cases[] = {
        {"offline claim",
         [](ModalsTest& t) {
             t.ui->offlineEarningsModal->TryShow(420);
             t.Click("OfflineEarningsModal/Panel/Buttons/Claim");
         }},
        {"login coins",
         [](ModalsTest& t) {
             t.ui->fbLoginModal->Show(1, "menu_enter", false);
             t.Click("FbLoginModal/Panel/Login");
         }},
    };
    MenuHud& menu = *ui->menuHud;
    UpgradeButton* armour = nullptr;
    for (UpgradeButton* button : menu.upgradeButtons)
        if (button->upgradeType == UpgradeType::hp)
            armour = button;
    ASSERT_NE(armour, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier payment would leave the button unlocked, so each turn empties the purse,
        // rules out free upgrades and checks that the button is locked again.
        Save().wasFreeUpgrade = true;
        Save().freeUpgrades.assign(3, 0);
        Save().currencyCount = 0;
        menu.UpdateUpgradeButtons();
        ASSERT_FALSE(armour->customButton->interactable);
        c.pay(*this);
        // 420 coins come from the claim and at least 150 from the login, so both cover the armour
        // upgrade's 100.
        EXPECT_GE(Save().currencyCount, 100);
        EXPECT_TRUE(armour->customButton->interactable);
    }
}

// --- No ads, substitute interstitial, rate-us ----------------------------------------------------

TEST_F(ModalsTest, TheNoAdsOfferShowsBuyAndAPurchaseEndsInTheStoreMessage) {
    auto& modal = *ui->noAdsModal;
    modal.Show();
    ASSERT_TRUE(modal.isVisible);
    // Without a price from the store the label falls back to the translation key for a plain buy.
    EXPECT_EQ(modal.iapPriceLabel->Controller().localeKey(), "buy");
    Click("NoAdsModal/Panel/Buy");
    EXPECT_TRUE(ui->messageModal->isVisible);
    EXPECT_EQ(ui->messageModal->upperKey(), "googlePlayAlert");
    EXPECT_EQ(ui->messageModal->lowerKey(), "itemPurchaseFailed");
    EXPECT_FALSE(Save().noAdsIAPBought);
    // Closing the message leaves the offer open beneath it, which the click on its other button
    // below relies on.
    Click("MessageModal/Panel/Ok");
    EXPECT_FALSE(ui->messageModal->isVisible);
    // "Like ads": the interstitial fails on the stand-in and the queue moves on.
    ui->BlockPopups();
    // The earnings are queued while pop-ups are blocked and stay there after the release. Only the
    // failed interstitial brings them up, which shows that a failure moves the queue on too.
    ui->offlineEarningsModal->TryShow(30);
    ui->ReleasePopups();
    Click("NoAdsModal/Panel/LikeAds");
    EXPECT_FALSE(modal.isVisible);
    EXPECT_TRUE(ui->offlineEarningsModal->isVisible);
}

TEST_F(ModalsTest, TheSubstituteInterstitialRunsItsContinuationOnce) {
    QvSdkWrapper::SetRemoteValues({{"fake_interstitials_active", "TRUE"}});
    int failed = 0;
    Wrapper().ShowInterstitial("afterGame", true, [&failed](QvSdkWrapper::AdvertisementResult result) {
        // A failure adds 1 and any other answer 100, so one number shows both how often the
        // callback ran and with what result.
        failed += result == QvSdkWrapper::AdvertisementResult::Failed ? 1 : 100;
    });
    auto& modal = *ui->fakeInterstitialModal;
    ASSERT_TRUE(modal.isVisible);
    // The answer is held back for as long as the substitute is on screen.
    EXPECT_EQ(failed, 0);
    Click("FakeInterstitialModal/Panel/LikeAds");
    EXPECT_FALSE(modal.isVisible);
    EXPECT_EQ(failed, 1);
    // Hiding again must not run the continuation a second time, as it was used up by the first
    // closing.
    modal.Hide();
    EXPECT_EQ(failed, 1);
    // Without the remote switch the request fails at once.
    QvSdkWrapper::SetRemoteValues({});
    // The request is answered before the call returns: the count goes from 1 to 2 without a click
    // and no substitute appears.
    Wrapper().ShowInterstitial("afterGame", true, [&failed](auto) { ++failed; });
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(modal.isVisible);
}

TEST_F(ModalsTest, RateUsShowsTheNormalLayoutOnlyWhenAskedAndOpensTheStorePage) {
    struct Case {
        bool review;
        std::string remote;
        bool normal;
    };
    // The normal layout needs both the remote value and review mode to be off; with review on, or
    // with no remote value, the other layout is shown.
    for (const auto& c : {Case{false, "TRUE", true}, Case{true, "TRUE", false}, Case{false, "", false}}) {
        QvSdkWrapper::isReviewMode = c.review;
        QvSdkWrapper::SetRemoteValues(c.remote.empty() ? std::map<std::string, std::string>{}
                                                       : std::map<std::string, std::string>{{"rate_us_normal", c.remote}});
        ui->rateUsModal->Show();
        EXPECT_EQ(ui->rateUsModal->normalVersion->activeSelf(), c.normal);
        EXPECT_EQ(ui->rateUsModal->safeVersion->activeSelf(), !c.normal);
        // Later closes the modal without marking the save as rated, so the next turn can show it
        // afresh.
        ui->rateUsModal->LaterButton();
    }
    QvSdkWrapper::isReviewMode = false;
    ui->rateUsModal->Show();
    Click("RateUsModal/Panel/Rate");
    EXPECT_FALSE(ui->rateUsModal->isVisible);
    EXPECT_TRUE(game.Stored()->wasRateUs);
    const auto opened = Runtime::UrlOpener::Current().Recorded();
    // The record was cleared when the fixture was built, so a single entry also proves that the
    // three Later presses opened nothing.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=rovanto");
}

// --- Pause, free reward, message, advertising identifier -----------------------------------------

TEST_F(ModalsTest, AnApplicationPauseInALevelPausesAndTheModalSwitchesResume) {
    // In the menu an application pause has no effect; only the Playing state set below turns it
    // into a game pause.
    game.host->world().ApplicationPause(true);
    game.host->world().ApplicationPause(false);
    EXPECT_FALSE(ui->pauseModal->isVisible);
    game.Controller()->currentGameState = GameState::Playing;
    game.host->world().ApplicationPause(true);
    EXPECT_TRUE(ui->isPause);
    EXPECT_TRUE(ui->pauseModal->isVisible);
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    EXPECT_TRUE(game.Controller()->cameraController->isPaused());
    // Returning to the application does not resume the level. The player has to press Resume, so
    // play never restarts unexpectedly.
    game.host->world().ApplicationPause(false);
    EXPECT_TRUE(ui->pauseModal->isVisible);

    auto* audio = Velmora::Core::Audio();
    ASSERT_NE(audio, nullptr);
    // The earlier state is remembered and the check asks for its opposite, so the test does not
    // depend on whether effects start out muted. The sprite follows the new state: muted before
    // means "sound_on" now.
    const bool sfx = audio->IsMuted(Velmora::Audio::SoundType::Sfx);
    Click("PauseModal/Panel/Sound");
    EXPECT_EQ(audio->IsMuted(Velmora::Audio::SoundType::Sfx), !sfx);
    EXPECT_EQ(ui->pauseModal->soundButtonImage->sprite->name, sfx ? "sound_on" : "sound_off");
    Click("PauseModal/Panel/Music");
    EXPECT_TRUE(audio->IsMuted(Velmora::Audio::SoundType::Music));
    EXPECT_EQ(ui->pauseModal->musicButtonFrameImage->sprite->name, "frame_off");
    const bool vibrations = Save().vibrations;
    Click("PauseModal/Panel/Vibrations");
    EXPECT_EQ(Save().vibrations, !vibrations);
    EXPECT_EQ(ui->pauseModal->vibrationsButtonImage->sprite->name, vibrations ? "vibrations_off" : "vibrations_on");
    Click("PauseModal/Panel/Resume");
    EXPECT_FALSE(ui->isPause);
    EXPECT_FALSE(ui->pauseModal->isVisible);
    EXPECT_EQ(Runtime::Time::timeScale(), 1.0f);
}

TEST_F(ModalsTest, OnTheStandInAVideoFailsAtOnceWithTheMessageAndKeepsTheFreeReward) {
    // Starts empty, so a callback that never ran cannot be mistaken for a Failed answer. It must
    // be filled by the time ShowVideo returns.
    std::optional<QvSdkWrapper::AdvertisementResult> result;
    Wrapper().ShowVideo("upgrade", [&result](auto r) { result = r; });
    EXPECT_EQ(result, QvSdkWrapper::AdvertisementResult::Failed);
    EXPECT_TRUE(ui->messageModal->isVisible);
    EXPECT_EQ(ui->messageModal->upperKey(), "videoAdIsCurrentlyUnavailable");
    EXPECT_FALSE(ui->freeRewardedVideoModal->isVisible);
    // A failure without any script does not use up the free reward, unlike the scripted refusal in
    // the next test.
    EXPECT_FALSE(Save().wasFreeRewardedVideo);
}

TEST_F(ModalsTest, TheFreeRewardGrantsThePendingVideoOnce) {
    // The script answers that no video is available, which counts as a real failure and so brings
    // up the free offer.
    QvSdkWrapper::SetScript(QvSdkWrapper::Script{[](const std::string&) { return false; }, {}, {}});
    int finished = 0;
    Wrapper().ShowVideo("upgrade", [&finished](auto r) { finished += r == QvSdkWrapper::AdvertisementResult::Finished; });
    ASSERT_TRUE(ui->freeRewardedVideoModal->isVisible);
    // The reward is marked as used when it is offered, before the player accepts it.
    EXPECT_TRUE(Save().wasFreeRewardedVideo);
    Click("FreeRewardedVideoModal/Panel/Thanks");
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ui->freeRewardedVideoModal->isVisible);
    // The pending callback was consumed by the first grant, so triggering it again finds nothing
    // to run.
    Wrapper().TriggerVideoSuccessCallback();
    EXPECT_EQ(finished, 1);
    // The second failure of the player's life answers Failed with the message.
    Wrapper().ShowVideo("upgrade", [&finished](auto r) { finished += r == QvSdkWrapper::AdvertisementResult::Failed ? 10 : 100; });
    // The earlier grant gave 1 and a Failed answer adds 10, so 11. Any other answer would have
    // made it 101.
    EXPECT_EQ(finished, 11);
    EXPECT_TRUE(ui->messageModal->isVisible);
}

TEST_F(ModalsTest, TheMessageShowsItsKeysAndTheIdfaModalHidesOnNext) {
    ui->messageModal->Show("restore", "completed");
    EXPECT_EQ(ui->messageModal->upperLabel->Controller().localeKey(), "restore");
    EXPECT_EQ(ui->messageModal->lowerLabel->Controller().localeKey(), "completed");
    Click("MessageModal/Panel/Ok");
    ui->idfaModal->Show();
    Click("IdfaModal/Panel/Next");
    EXPECT_FALSE(ui->idfaModal->isVisible);
}

// Each modal is its template's ("Prefabs/UI/<name>"): its place in the pop-up queue comes from the
// template's fields and its parts sit where the tests and the bot click.
TEST_F(ModalsTest, EachModalComesFromItsTemplateWithItsQueueFlags) {
    // The three flags say whether a window can be held back, whether it holds others back and
    // whether hiding it brings up the next one. Only the rate-us and earnings modals have all
    // three set.
    const struct {
        UIWindow* window;
        const char* name;
        bool canBeBlocked, blockOtherWindows, triggerNext;
        const char* button;
    } cases[] = {
        {ui->noAdsModal, "NoAdsModal", true, true, false, "Panel/Buy"},
        {ui->fakeInterstitialModal, "FakeInterstitialModal", false, false, false, "Panel/LikeAds"},
        {ui->rateUsModal, "RateUsModal", true, true, true, "Panel/Later"},
        {ui->pauseModal, "PauseModal", false, false, false, "Panel/Resume"},
        {ui->idfaModal, "IdfaModal", false, false, false, "Panel/Next"},
        {ui->offlineEarningsModal, "OfflineEarningsModal", true, true, true, "Panel/Buttons/Claim"},
        {ui->fbLoginModal, "FbLoginModal", false, true, false, "Panel/Close"},
        {ui->freeRewardedVideoModal, "FreeRewardedVideoModal", false, false, false, "Panel/Thanks"},
        {ui->messageModal, "MessageModal", false, false, false, "Panel/Ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        EXPECT_EQ(c.window->gameObject().name(), c.name);
        EXPECT_EQ(c.window->canBeBlocked, c.canBeBlocked);
        EXPECT_EQ(c.window->blockOtherWindows, c.blockOtherWindows);
        EXPECT_EQ(c.window->triggerNextWindowFromQueueOnHide, c.triggerNext);
        // The button path is checked along with the flags, because the other tests click by these
        // paths and a moved part would break them.
        EXPECT_NE(driver->Find("Canvas/" + std::string(c.name) + "/" + c.button), nullptr);
    }
}

// A video ticket pays only for the offer it was asked for.
TEST(VideoTicketTest, AWithdrawnOrReplacedTicketPaysNothing) {
    // The callbacks add 1, 10 and 100, so the total shows which of them paid. Asking a second time
    // replaces the first request, whose callback then does nothing.
    VideoTicket ticket;
    int paid = 0;
    auto first = ticket.Ask<Result>("first", [&paid](Result) { paid += 1; });
    auto second = ticket.Ask<Result>("second", [&paid](Result) { paid += 10; });
    first(Result::Finished);
    EXPECT_EQ(paid, 0);
    second(Result::Finished);
    EXPECT_EQ(paid, 10);
    ticket.Withdraw();
    EXPECT_FALSE(ticket.IsOpen());
    // The same callback paid before; after the withdrawal it must be inert, even with a Finished
    // answer.
    second(Result::Finished);
    EXPECT_EQ(paid, 10);
    std::function<void()> orphan;
    {
        VideoTicket gone;
        // The callback outlives its ticket here, as when a window is destroyed while a video
        // plays. It must notice that the ticket is gone instead of reaching into it.
        orphan = gone.Ask<>("gone", [&paid] { paid += 100; });
    }
    orphan();
    EXPECT_EQ(paid, 10);
}

// --- Developer objects ---------------------------------------------------------------------------

TEST(DeveloperObjectsTest, OnlyTheDeveloperSettingMakesThemAndAddCoinsAdds10000) {
    for (const bool developer : {false, true}) {
        // The setting is made before the fixture exists, because the start decides whether the
        // developer objects are created. Each turn therefore needs a game of its own.
        SetDeveloperMode(developer);
        GameFixture game;
        ASSERT_TRUE(game.Start());
        Runtime::UI::UiDriver driver(*game.host->world().FindObjectOfType<Runtime::UI::EventSystem>(true));
        EXPECT_EQ(driver.Find("Canvas/Developer") != nullptr, developer);
        EXPECT_EQ(driver.Find("Canvas/DebugHud") != nullptr, developer);
        if (developer) {
            const auto before = game.Save().currencyCount;
            const auto result = driver.Click("Canvas/Developer/AddCoins");
            EXPECT_TRUE(result) << result.message;
            EXPECT_EQ(game.Save().currencyCount, before + 10000);
            // The level is compared with its own earlier value: one step forward and one back must
            // end where it began.
            const int level = game.Save().currentLevelOverall;
            EXPECT_TRUE(driver.Click("Canvas/Developer/NextLevel"));
            EXPECT_EQ(game.Save().currentLevelOverall, level + 1);
            EXPECT_TRUE(driver.Click("Canvas/Developer/PrevLevel"));
            EXPECT_EQ(game.Save().currentLevelOverall, level);
        }
    }
    // The setting outlasts the games of this test, so it is switched off for the tests that run
    // later.
    SetDeveloperMode(false);
}

} // namespace
} // namespace Game::UI
