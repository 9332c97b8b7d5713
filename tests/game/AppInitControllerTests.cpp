/*
 * Checks how the start scene asks for consent and hands over to the game scene, and how a
 * plug-in's pause reaches the game's time. Each test installs a consent service locator, applies
 * the load of scene 0 and runs frames; build index 0 is the scene that waits, 1 is the game. The
 * locator is static and can refer to a service local to the test, so the tests empty it at their
 * end.
 */
#include "game/AppInitController.h"
#include "game/TimeScaleArbiter.h"
#include "plugins/support/EnginePause.h"
#include "runtime/time/Time.h"

#include "services/privacy/ScriptedConsentService.h"
#include "tests/game/support/GameFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace Game {
namespace {

using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;
using Velmora::Privacy::ScriptedConsentService;

// One row of the table: the statuses known at the start, the player's scripted answer and what
// must follow. `events` is compared whole, so order and repeats count.
struct BootCase {
    const char* name;
    std::map<ConsentType, ConsentStatus> before;
    std::optional<ScriptedConsentService::ScriptedAnswer> answer; // none: no request is expected
    // Runs while the request is held (when the answer holds); may answer it.
    std::function<void(ScriptedConsentService&)> whileHeld;
    bool loadsBeforeAnswer = false;
    std::vector<std::string> events;
};

// The last `true` holds the request open until the test calls Answer().
const ScriptedConsentService::ScriptedAnswer kGrant{{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                     {ConsentType::Analytics, ConsentStatus::Granted}},
                                                    {}, true};
const ScriptedConsentService::ScriptedAnswer kDeny{{{ConsentType::PrivacyPolicy, ConsentStatus::Denied},
                                                    {ConsentType::Analytics, ConsentStatus::Denied}},
                                                   {}, true};

// The game scene loads exactly once, on the main thread, whatever the player answers; only the
// privacy policy's own answer or change lets it load.
TEST(AppInitControllerTest, TheGameSceneLoadsOnceForEveryConsentOutcome) {
    // Two rows differ only by what was known before: "denied" expects "gdpr_displayed" first,
    // while "denied again", with a denial already present, expects just "gdpr_confirmed".
    const BootCase cases[] = {
        {"granted before", {{ConsentType::PrivacyPolicy, ConsentStatus::Granted}}, std::nullopt, {}, true,
         {"gdpr_confirmed"}},
        {"granted", {}, kGrant, {}, false, {"gdpr_displayed", "gdpr_confirmed"}},
        {"denied", {}, kDeny, {}, false, {"gdpr_displayed", "gdpr_confirmed"}},
        {"denied again", {{ConsentType::PrivacyPolicy, ConsentStatus::Denied}}, kDeny, {}, false, {"gdpr_confirmed"}},
        {"view error", {}, ScriptedConsentService::ScriptedAnswer{{}, "no pop-up", true}, {}, false,
         {"gdpr_displayed", "gdpr_confirmed"}},
        {"advertising identifier first", {}, kGrant,
         [](ScriptedConsentService& consent) {
             // This change arrives while the privacy request is still open, and scene 0 must stay
             // active through the next frames.
             consent.ReportChange(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
         },
         false, {"gdpr_displayed", "gdpr_confirmed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameTesting::GameFixture game;
        ScriptedConsentService consent(c.before);
        AppInitController::ConsentServiceLocator = [&consent] { return &consent; };
        if (c.answer)
            consent.Script(*c.answer);
        game.host->scenes().LoadScene(0);
        // Scene 0 becomes active here, without waiting for a frame; the frames that follow let the
        // controller start and send its request.
        game.host->scenes().ApplyPendingLoad();
        game.host->RunFrames(2);
        if (c.whileHeld)
            c.whileHeld(consent);
        game.host->RunFrames(2);
        EXPECT_EQ(game.host->scenes().GetActiveScene().buildIndex, c.loadsBeforeAnswer ? 1 : 0);
        if (c.answer) {
            // Fatal, because the next check reads the first request.
            ASSERT_EQ(consent.Requests().size(), 1u);
            EXPECT_EQ(consent.Requests()[0].mask, ConsentType::PrivacyPolicy | ConsentType::Analytics);
            EXPECT_TRUE(consent.Answer());
        } else {
            EXPECT_TRUE(consent.Requests().empty());
        }
        game.host->RunFrames(3);
        EXPECT_EQ(game.host->scenes().GetActiveScene().buildIndex, 1);
        EXPECT_EQ(GameEventLog::Names(), c.events);
        // A late change of the privacy policy loads nothing more.
        const int handle = game.host->scenes().GetActiveScene().handle;
        consent.ReportChange(ConsentType::PrivacyPolicy, ConsentStatus::Granted);
        game.host->RunFrames(2);
        // Build index 1 would also be seen after a second load of the same scene; the unchanged
        // handle shows that there was none.
        EXPECT_EQ(game.host->scenes().GetActiveScene().handle, handle);
        AppInitController::ConsentServiceLocator = {};
    }
}

TEST(AppInitControllerTest, AnAnswerFromAnotherThreadLoadsTheGameOnTheMainThread) {
    GameTesting::GameFixture game;
    ScriptedConsentService consent;
    AppInitController::ConsentServiceLocator = [&consent] { return &consent; };
    consent.Script(kGrant);
    game.host->scenes().LoadScene(0);
    game.host->scenes().ApplyPendingLoad();
    game.host->RunFrames(2);
    // join() waits until the answer has been given in full, so the checks below do not race with
    // the thread.
    std::thread([&consent] { EXPECT_TRUE(consent.Answer()); }).join();
    // Giving the answer must not load the scene by itself: the index stays 0 until the main thread
    // runs its frames.
    EXPECT_EQ(game.host->scenes().GetActiveScene().buildIndex, 0);
    game.host->RunFrames(2);
    EXPECT_EQ(game.host->scenes().GetActiveScene().buildIndex, 1);
    EXPECT_EQ(GameEventLog::Names(), (std::vector<std::string>{"gdpr_displayed", "gdpr_confirmed"}));
    AppInitController::ConsentServiceLocator = {};
}

TEST(AppInitControllerTest, WithoutAConsentServiceTheGameLoadsWithAWarning) {
    GameTesting::GameFixture game;
    AppInitController::ConsentServiceLocator = [] { return nullptr; };
    game.host->scenes().LoadScene(0);
    game.host->scenes().ApplyPendingLoad();
    game.host->RunFrames(2);
    EXPECT_EQ(game.host->scenes().GetActiveScene().buildIndex, 1);
    EXPECT_TRUE(game.log.Contains("No consent service is installed"));
    EXPECT_TRUE(GameEventLog::Names().empty());
    // An active scene is not enough here: its controller must also exist and have started.
    EXPECT_TRUE(game.host->RunUntil([&game] { return game.Controller() && game.Controller()->IsStarted(); }));
    AppInitController::ConsentServiceLocator = {};
}

// A plug-in screen that pauses the engine stops the game's time through the time arbiter, so the
// game's own freezes and slow motion come back as they were when the screen goes.
TEST(AppInitControllerTest, APluginsEnginePauseFreezesGameTime) {
    GameTesting::GameFixture game;
    AppInitController::ConsentServiceLocator = [] { return nullptr; };
    game.host->scenes().LoadScene(0);
    game.host->scenes().ApplyPendingLoad();
    game.host->RunFrames(1);
    ASSERT_TRUE(NativePlugins::EnginePause::HasFreezer());
    auto& arbiter = TimeScaleArbiter::Global();
    // Slow motion comes first so that the pause has something to give back: the scale is 0.5, then
    // 0 while the pause handle lives, then 0.5 again. Slow motion does not count among the
    // holders.
    arbiter.SetSlowMotion(0.5f);
    auto pause = NativePlugins::EnginePause::Pause("PrivacyPopup");
    EXPECT_EQ(arbiter.holders(), std::vector<std::string>{"PrivacyPopup"});
    EXPECT_EQ(Runtime::Time::timeScale(), 0.0f);
    pause.reset();
    EXPECT_FALSE(arbiter.isFrozen());
    EXPECT_EQ(Runtime::Time::timeScale(), 0.5f);
    // The arbiter and the freezer outlive the test, so both are cleared for the next one.
    arbiter.ClearSlowMotion();
    NativePlugins::EnginePause::SetFreezer({});
    AppInitController::ConsentServiceLocator = {};
}

} // namespace
} // namespace Game
