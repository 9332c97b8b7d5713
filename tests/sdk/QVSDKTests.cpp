/*
 * Drives the SDK's static entry points against fake consent, remote configuration and crash-report
 * services and simulated plugins, while a test host advances frames and time. The base fixture
 * puts the fakes into `QVSDK::services`; configuration and plugin answers must also be in place
 * before a start. Two table tests restart the SDK row by row through `Run` and compare the second
 * at which `InitializationStartEvent` comes with the expected one. The SDK keeps static state, so
 * a restart inside a test destroys the kept objects, resets the statics and wires the services
 * again, in that order.
 */
#include "sdk/QVSDK.h"

#include "core/Core.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/appsflyer/AppsFlyerPlugin.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "runtime/time/Time.h"
#include "sdk/ads/BannerMechanism.h"
#include "sdk/ads/RewardedMechanism.h"
#include "sdk/attribution/AppsFlyerProvider.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseRemoteConfig.h"
#include "services/privacy/ScriptedConsentService.h"
#include "plugins/facebook/FacebookPlugin.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "tests/sdk/support/FakeAds.h"
#include "tests/sdk/support/SdkFakes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace Tarnwick::Oxbrel {
namespace {

using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;

using Testing::Answer;
using Testing::FakeCrashReports;
using Testing::FakeRemoteConfig;

// The SDK's services hold plain pointers to members of this fixture, so the run must end in
// `TearDown`, while those members still exist. Members are destroyed in reverse order:
// `connections` is declared last and therefore goes first, which cuts the handlers that capture
// `this` before the values they write to are gone.
class QVSDKTest : public testing::Test {
protected:
    // The test framework calls this once, and tests that restart the SDK call it again after
    // `ResetStatics`. It must therefore stay repeatable. The handler below assigns `startedAt`
    // instead of counting, so a second subscription would only write the same value again.
    void SetUp() override {
        Testing::BeginSdkRun();
        NativePlugins::PluginBridges::Set<NativePlugins::IAppsFlyer>(std::make_shared<NativePlugins::SimulatedAppsFlyer>());
        QVSDK::services.consent = &consent;
        QVSDK::services.remoteConfig = &remote;
        QVSDK::services.crashReports = &crashReports;
        // Reads `coreUp` at the moment of the call, so a test can change the flag after `SetUp`
        // and the SDK sees the new value.
        QVSDK::services.coreInitialized = [this] { return coreUp; };
        connections.emplace_back(QVSDK::InitializationStartEvent.Add([this] {
            startedAt = Runtime::Time::realtimeSinceStartup() - t0;
        }));
    }
    void TearDown() override {
        Testing::EndSdkRun();
    }
    // The local configuration of the run: these keys, and the attribution keys unless overridden.
    void Configure(std::map<std::string, std::string> keys) { Testing::UseConfiguration(resources.Path(), std::move(keys)); }
    // Scripts the simulated attribution SDK's answer to "startSDK" and so has to come before
    // `Start`. The delay counts in seconds; an empty one is passed on as it is and gives the case
    // in which the data never arrives.
    void ConversionAnswers(std::optional<double> delay) {
        NativePlugins::PluginSimulation::Current().Scenario().Set(NativePlugins::IAppsFlyer::ClassName, "startSDK",
                                                                  {Answer("success", delay)});
    }
    void Start() {
        // Taken before the start because the event can come from inside `StartQVSDK`: rows that
        // wait for nothing expect 0.0. Taken afterwards, the handler would subtract the previous
        // run's `t0`.
        t0 = Runtime::Time::realtimeSinceStartup();
        QVSDK::StartQVSDK();
    }

    Runtime::TestHost host;
    ::Testing::TempDir resources;
    // All three consents begin as granted, so a test only has to name the one it takes away.
    Velmora::Privacy::ScriptedConsentService consent{{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                      {ConsentType::Analytics, ConsentStatus::Granted},
                                                      {ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}};
    FakeRemoteConfig remote;
    FakeCrashReports crashReports;
    bool coreUp = true;
    double t0 = 0.0;
    // Empty until the event comes, which lets a test tell "not yet" from "at 0 s".
    std::optional<double> startedAt;
    std::vector<Runtime::ScopedConnection> connections;
};

// `Loaded` is in place before the start, the two middle values answer 2 s after it, and `Silent`
// neither loads nor fails, so only the watchdog speaks up.
enum class RemoteAnswer { Loaded, LoadsAt2, FailsAt2, Silent };

// An aggregate whose defaults describe the plainest run: first session, consent granted, remote
// configuration loaded. Rows fill it by position, so a new field belongs at the end, or the
// existing rows would put their values into the wrong members.
struct ChainCase {
    const char* name;
    std::map<std::string, std::string> keys;
    bool secondSession = false;
    ConsentStatus analytics = ConsentStatus::Granted;
    RemoteAnswer remoteAnswer = RemoteAnswer::Loaded;
    std::optional<double> conversionAt{}; // none: the SDK never answers
};

class QVSDKChainTest : public QVSDKTest {
protected:
    // One start from a fresh SDK under `c`: the seconds from the start to `InitializationStartEvent`,
    // none when it did not come within 40 s (the watchdog's warning is then checked too).
    std::optional<double> Run(const ChainCase& c, ::Testing::LogCapture& log) {
        // Objects in the kept scene outlast an ordinary start, so the SDK of the previous row has
        // to be destroyed by hand. The frame after it lets the destruction take effect before the
        // statics are reset.
        for (auto* root : host.world().GetRootGameObjects(Runtime::World::kKeptSceneHandle))
            host.world().Destroy(*root);
        host.RunFrames(1);
        QVSDK::ResetStatics();
        // Comes after `ResetStatics` so that the service pointers and the event handler are set on
        // the fresh statics.
        SetUp();
        // Without this, a row whose event does not come would return the time of the row before.
        startedAt.reset();
        Configure(c.keys);
        // A stored 0 is what a first session leaves behind, so writing it before the start makes
        // this run count as a later session.
        if (c.secondSession)
            Runtime::PreferencesStore::Instance().SetInt(QVSDK::FirstSessionKey, 0);
        // The consent and remote fakes are fixture members that live through all rows, so each run
        // has to set their state anew, including the values that equal the defaults.
        consent.SetConsentStatus(ConsentType::Analytics, c.analytics);
        remote.isLoaded = c.remoteAnswer == RemoteAnswer::Loaded;
        ConversionAnswers(c.conversionAt);
        // One capture serves a whole table. Clearing it just before the start keeps lines of
        // earlier rows from satisfying, or breaking, the checks of this one.
        log.Clear();
        Start();
        host.RunFor(0.05);
        if (c.remoteAnswer == RemoteAnswer::LoadsAt2 || c.remoteAnswer == RemoteAnswer::FailsAt2) {
            // Together with the 0.05 s above this reaches 2 s after the start. The check that
            // follows proves that the adverts really were waiting, and did not start before the
            // answer.
            host.RunFor(1.95);
            EXPECT_FALSE(startedAt);
            if (c.remoteAnswer == RemoteAnswer::LoadsAt2)
                remote.Load({{"x", "1"}});
            else
                remote.failed.Raise();
        }
        // Runs up to 40 s after the start whichever branch was taken: after a 2 s answer, 40 - 2
        // leaves 38 s; otherwise about 39.95 s are left. That is beyond both the 30 s watchdog and
        // the 10 s attribution time-out.
        host.RunFor(40.0 - Runtime::Time::realtimeSinceStartup() + t0);
        // A start and the watchdog's warning exclude each other, so each outcome also checks the
        // log for the opposite one.
        if (startedAt) {
            EXPECT_TRUE(QVSDK::InitializationComplete());
            EXPECT_FALSE(log.Contains("adverts have not started"));
        } else {
            EXPECT_TRUE(log.Contains("QVSDK :: adverts have not started after 30 s"));
        }
        // These two hold for each run, started or not: the core step was logged, and the text
        // "dev-key" did not reach the log.
        EXPECT_TRUE(log.Contains("QVSDK :: OnCoreInitialization"));
        EXPECT_FALSE(log.Contains("dev-key"));
        return startedAt;
    }
};

// When `InitializationStartEvent` comes, by condition (seconds after the start; none: not within 40 s).
TEST_F(QVSDKChainTest, StartUpChainByCondition) {
    // An empty `expected` means that the event must not come within the 40 s, and a null `logLine`
    // means that the log is not checked for that row.
    struct Row {
        ChainCase chain;
        std::optional<double> expected;
        const char* logLine = nullptr;
    };
    const std::map<std::string, std::string> afterRemote{{"initialize_after_remote_config", "TRUE"}};
    const std::map<std::string, std::string> deeplink{{"wait_for_deeplink", "TRUE"}};
    const auto granted = ConsentStatus::Granted;
    // With "wait_for_deeplink" the start is the later of the first-session delay and the
    // conversion answer. The delay is 6 s by default: data at 1 s gives 6, data at 8 s gives 8,
    // and the time-out gives 10. A second session has no delay, so data at 1 s gives 1 and an
    // immediate failure gives 0. Both spellings of the delay key are read, and a value that does
    // not parse falls back to 6.
    const std::vector<Row> rows = {
        {{"nothing to wait for", {}}, 0.0, "QVSDK :: InitAds"},
        {{"Analytics undecided", {}, false, ConsentStatus::Unknown}, std::nullopt,
         "the Analytics consent is not decided"},
        {{"Analytics denied: attribution off, adverts start", {}, false, ConsentStatus::Denied}, 0.0,
         "attribution does not start"},
        {{"remote loaded already", afterRemote}, 0.0},
        {{"remote loads at 2 s", afterRemote, false, granted, RemoteAnswer::LoadsAt2}, 2.0,
         "QVSDK :: ads wait for remote configuration"},
        {{"remote fails at 2 s", afterRemote, false, granted, RemoteAnswer::FailsAt2}, 2.0},
        {{"remote silent", afterRemote, false, granted, RemoteAnswer::Silent}, std::nullopt,
         "remote configuration has neither loaded nor failed"},
        {{"first session, default delay, data at 1 s", deeplink, false, granted, RemoteAnswer::Loaded, 1.0}, 6.0,
         "QVSDK :: first session: ads wait 6 s"},
        {{"first session, deeplink_wait_time 2", {{"wait_for_deeplink", "TRUE"}, {"deeplink_wait_time", "2"}}, false,
          granted, RemoteAnswer::Loaded, 1.0},
         2.0},
        {{"first session, the misspelt key 3", {{"wait_for_deeplink", "TRUE"}, {"deepling_wait_time", "3"}}, false,
          granted, RemoteAnswer::Loaded, 1.0},
         3.0},
        {{"first session, unparsable delay", {{"wait_for_deeplink", "TRUE"}, {"deeplink_wait_time", "soon"}}, false,
          granted, RemoteAnswer::Loaded, 1.0},
         6.0},
        {{"first session, data after the delay", deeplink, false, granted, RemoteAnswer::Loaded, 8.0}, 8.0,
         "QVSDK :: ads wait for conversion data"},
        {{"first session, no data: its 10 s time-out", deeplink}, 10.0,
         "AppsFlyerProvider :: onConversionDataFail :: timeout"},
        {{"second session: no delay, data at 1 s", deeplink, true, granted, RemoteAnswer::Loaded, 1.0}, 1.0},
        {{"second session, Analytics denied: failure at once", deeplink, true, ConsentStatus::Denied}, 0.0},
    };
    ::Testing::LogCapture log;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.chain.name);
        const auto at = Run(row.chain, log);
        // Asserted rather than expected because `*row.expected` is read below whenever `at` holds
        // a value. A mismatch ends the whole table here.
        ASSERT_EQ(at.has_value(), row.expected.has_value());
        if (at) {
            // The event can only come on a frame, so the time is compared with a tolerance of 0.1
            // s.
            EXPECT_NEAR(*at, *row.expected, 0.1);
        }
        if (row.logLine) {
            EXPECT_TRUE(log.Contains(row.logLine)) << row.logLine;
        }
    }
}

// The same conditions in the first session and in the second ("wait_for_deeplink" "TRUE"): only the
// first waits the delay; both wait for conversion data or its failure.
TEST_F(QVSDKChainTest, FirstAndSecondSessionByCondition) {
    // `first` and `second` are the expected start times in seconds for the two sessions; a null
    // line is not checked.
    struct Row {
        const char* name;
        std::map<std::string, std::string> keys;
        ConsentStatus analytics;
        std::optional<double> conversionAt;
        double first, second;
        const char* firstLine;  // logged in the first session only
        const char* bothLine;   // logged in both
    };
    const char* waits = "QVSDK :: ads wait for conversion data";
    const std::vector<Row> rows = {
        {"default delay, data at 1 s", {}, ConsentStatus::Granted, 1.0, 6.0, 1.0, "QVSDK :: first session: ads wait 6 s",
         "QVSDK :: InitAds"},
        {"deeplink_wait_time 2, data at 1 s", {{"deeplink_wait_time", "2"}}, ConsentStatus::Granted, 1.0, 2.0, 1.0,
         "QVSDK :: first session: ads wait 2 s", nullptr},
        {"data at 8 s", {}, ConsentStatus::Granted, 8.0, 8.0, 8.0, nullptr, waits},
        {"no data: the 10 s time-out", {}, ConsentStatus::Granted, std::nullopt, 10.0, 10.0, nullptr,
         "AppsFlyerProvider :: onConversionDataFail :: timeout"},
        {"Analytics denied: failure at once", {}, ConsentStatus::Denied, std::nullopt, 6.0, 0.0, nullptr,
         "attribution does not start"},
    };
    ::Testing::LogCapture log;
    for (const auto& row : rows) {
        // A copy, because the rows are const and "wait_for_deeplink" is added to each of them.
        auto keys = row.keys;
        keys["wait_for_deeplink"] = "TRUE";
        for (const bool second : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (second ? ", second session" : ", first session"));
            const auto at = Run({row.name, keys, second, row.analytics, RemoteAnswer::Loaded, row.conversionAt}, log);
            // Each row ends in data, a failure or a time-out, so a start has to come in both
            // sessions.
            ASSERT_TRUE(at);
            // For data at 1 s and the default delay this compares with 6 in the first session and
            // with 1 in the second. With Analytics denied the failure is immediate, yet the first
            // session still waits out its 6 s.
            EXPECT_NEAR(*at, second ? row.second : row.first, 0.1);
            EXPECT_EQ(QVSDK::Instance()->IsFirstSession(), !second);
            if (row.firstLine) {
                // Compared for equality, so the line must be there in the first session and must
                // be absent in the second.
                EXPECT_EQ(log.Contains(row.firstLine), !second) << row.firstLine;
            }
            // Checked for each row, also where `firstLine` is null: the delay is announced even
            // when the data comes later than the delay ends.
            EXPECT_EQ(log.Contains("QVSDK :: first session: ads wait"), !second);
            if (row.bothLine) {
                EXPECT_TRUE(log.Contains(row.bothLine)) << row.bothLine;
            }
        }
    }
}

TEST_F(QVSDKTest, TheFrameworkStartingLaterRunsTheChainAndSetsTheCrashKeysOnce) {
    Configure({});
    // The SDK is started while the framework still reports that it is not up, so the chain has to
    // wait for the framework's event.
    coreUp = false;
    Start();
    host.RunFor(1.0);
    EXPECT_FALSE(QVSDK::InitializationComplete());
    EXPECT_TRUE(crashReports.keys.empty());
    // Set before the event is raised, so that a service query made while the event is handled
    // agrees with it.
    coreUp = true;
    Velmora::Core::InitializationSucceeded.Raise();
    host.RunFrames(2);
    EXPECT_TRUE(QVSDK::InitializationComplete());
    ASSERT_FALSE(crashReports.keys.empty());
    // The order of the keys is part of the check: the version comes first and the application
    // identifier last. The exact total of 44 would be exceeded if the chain set its keys twice.
    EXPECT_EQ(crashReports.keys.front(), (std::pair<std::string, std::string>{"QVSDK Version", "1.47.1"}));
    EXPECT_EQ(crashReports.keys.back().first, "Application Identifier");
    EXPECT_EQ(crashReports.keys.size(), 44u);
    EXPECT_EQ(remote.fetches, 1);
    // More consent changes create nothing twice.
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    // Withdrawing and granting again passes through the state that started attribution, which is
    // where a second provider would be created.
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto* sdk = QVSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    int providers = 0, banners = 0, attributions = 0;
    // Counts the SDK's direct children by name; each comparison adds 1 on a match, so a duplicate
    // shows up as 2.
    for (auto* child : sdk->transform().children()) {
        const auto& name = child->gameObject().name();
        providers += name == "IronSourceProvider";
        banners += name == "BannerMechanism";
        attributions += name == "AppsFlyerProvider";
    }
    EXPECT_EQ(providers, 1);
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(attributions, 1);
}

TEST_F(QVSDKTest, FirstSessionAndNoAdsAreStoredAndTheSecondSessionReadsThem) {
    Configure({});
    Start();
    ASSERT_NE(QVSDK::Instance(), nullptr);
    EXPECT_TRUE(QVSDK::Instance()->IsFirstSession());
    // The 0 is stored during the first start itself, while the running instance goes on answering
    // that this is the first session. The fallback passed here is 1, so a key that was not written
    // fails the check; the one for `NoAdsKey` below is the opposite of its expected value for the
    // same reason.
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt(QVSDK::FirstSessionKey, 1), 0);
    QVSDK::DisableAds(true);
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt(QVSDK::NoAdsKey, 0), 1);
    EXPECT_TRUE(QVSDK::Instance()->NoAds());
}

TEST_F(QVSDKTest, ParametersPreferNonEmptyRemoteValuesAndAMissingConfigurationReadsEmpty) {
    Configure({{"appId", "com.tarnwick.rovanto"}, {"BannerRefreshTime", "15"}, {"VuxoRewardedInterval", "2"}});
    remote.isLoaded = true;
    // One key has a remote value and one an empty remote value. The first gives the remote "30"
    // over the local "15"; the second falls back to the local "2".
    remote.values = {{"BannerRefreshTime", "30"}, {"VuxoRewardedInterval", ""}};
    Start();
    EXPECT_EQ(QVSDK::GetParameter("BannerRefreshTime"), "30");
    EXPECT_EQ(QVSDK::GetParameter("VuxoRewardedInterval"), "2");
    EXPECT_EQ(QVSDK::GetParameter("unknown"), "");
    EXPECT_EQ(QVSDK::GetAppId(), "com.tarnwick.rovanto");
    // Once the remote side reports that it is not loaded, its values are no longer served,
    // although the fake still holds "30".
    remote.isLoaded = false;
    EXPECT_EQ(QVSDK::GetRemoteParameter("BannerRefreshTime"), "");

    // A second start in the same test needs the same steps as in `Run`: destroy the kept objects,
    // let a frame pass, reset the statics, wire the services.
    for (auto* root : host.world().GetRootGameObjects(Runtime::World::kKeptSceneHandle))
        host.world().Destroy(*root);
    host.RunFrames(1);
    QVSDK::ResetStatics();
    SetUp();
    std::filesystem::remove(resources / "Android" / "AndroidConfiguration.plist");
    ::Testing::LogCapture log;
    // Starts without a new `Configure`, so the local file removed above stays missing. The SDK
    // must come up all the same, answer with empty text and log the missing resource.
    QVSDK::StartQVSDK();
    EXPECT_EQ(QVSDK::GetLocalParameter("appId"), "");
    EXPECT_TRUE(log.Contains("\"Android/AndroidConfiguration\" is missing"));
}

TEST_F(QVSDKTest, NoAdsStopsInterstitialsAndBannersButNotRewardedAndADestroyedSdkIsNeverMadeAgain) {
    Configure({});
    Start();
    host.RunFrames(2);
    QVSDK::DisableAds(false);
    // Asked for after the adverts were switched off, so the request must leave no banner on
    // screen.
    QVSDK::ShowBanner();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    int fails = 0;
    connections.emplace_back(QVSDK::VideoFailEvent.Add([&fails] { ++fails; }));
    QVSDK::ShowRewarded("FreeCoins"); // still asked for: nothing to show, so it fails a frame later
    host.RunFrames(1);
    EXPECT_EQ(fails, 1);

    // After this the static functions have no instance to work on. They must answer with neutral
    // values (null, false, empty text) instead of touching the destroyed object.
    host.world().Destroy(QVSDK::Instance()->gameObject());
    host.RunFrames(1);
    EXPECT_EQ(QVSDK::Instance(), nullptr);
    EXPECT_FALSE(QVSDK::IsRewardedReady("FreeCoins", true));
    EXPECT_EQ(QVSDK::GetLocalParameter("appId"), "");
    // A start after the destruction makes no new object, which is why the restarts elsewhere go
    // through `ResetStatics` first.
    QVSDK::StartQVSDK();
    EXPECT_EQ(host.world().Find("QVSDK"), nullptr);
}

// "VuxoBannerInterval" "3" through the SDK, the simulated mediation SDK's strip and a
// cross-promotion source: every third banner turn (20 s each) is cross-promotion's, the strip
// goes away for it and comes back on the provider's turns.
TEST_F(QVSDKTest, BannerIntervalThreeTakesTurnsEndToEnd) {
    const char* mediation = NativePlugins::IIronSourceMediation::ClassName;
    auto& scenario = NativePlugins::PluginSimulation::Current().Scenario();
    // The answers come at 0.1 s and 0.2 s, well inside the 0.5 s that `turn` waits before it looks
    // at the screen.
    scenario.Set(mediation, "init", {Answer("success", 0.1)});
    scenario.Set(mediation, "loadBanner", {Answer("success", 0.2)});
    NativePlugins::PluginBridges::Set<NativePlugins::IIronSourceMediation>(
        std::make_shared<NativePlugins::SimulatedIronSourceMediation>());
    Testing::FakeCrossPromo crossPromo;
    // Installed before the start and taken out again at the end of the test, because `crossPromo`
    // is a local and the static must not keep a source that refers to it.
    QVSDK::crossPromoAds = crossPromo.Source();
    crossPromo.Queue("cp1");
    Configure({{"IronSource_id", "app-key"}, {"VuxoBannerInterval", "3"}});
    Start();
    // A banner request before initialization is complete would be dropped, so the rest of the test
    // depends on this.
    ASSERT_TRUE(host.RunUntil([] { return QVSDK::InitializationComplete(); }));
    host.RunFor(0.5);
    std::vector<std::string> turns;
    // Records who holds the banner slot. The strip is found by the name of its simulated object,
    // cross-promotion by the mechanism's own flag, and exactly one of the two has to be true.
    auto turn = [&] {
        host.RunFor(0.5); // the strip's load
        const bool strip = host.world().Find(NativePlugins::SimulatedAdvertViews::BannerObjectName) != nullptr;
        const bool crossPromotion = QVSDK::Instance()->Banner()->VuxoOnScreen();
        turns.push_back(strip && !crossPromotion ? "strip"
                        : crossPromotion && !strip ? "cross-promotion " + crossPromo.log.back()
                                                   : "both or neither");
    };
    QVSDK::ShowBanner();
    turn();
    for (int refresh = 0; refresh < 3; ++refresh) {
        if (refresh == 2)
            crossPromo.Queue("cp2"); // cp1 was on screen a whole turn: destroyed, a new one is asked for
        // With the 0.5 s inside `turn` each step lasts 20.1 s, just over the 20 s refresh. The
        // looks fall at about 0.5, 20.6, 40.7 and 60.8 s, each after its reload and the strip's
        // 0.2 s load, so no turn is skipped or seen twice.
        host.RunFor(19.6);
        turn();
    }
    // Shows 1 and 4 belong to cross-promotion, shows 2 and 3 to the provider, which makes the
    // final count 4.
    EXPECT_EQ(turns, (std::vector<std::string>{"cross-promotion cp1.Show", "strip", "strip", "cross-promotion cp2.Show"}));
    EXPECT_EQ(crossPromo.log, (std::vector<std::string>{"cp1.Show", "cp1.Destroy", "cp2.Show"}));
    EXPECT_EQ(QVSDK::Instance()->Banner()->Count(), 4);
    QVSDK::crossPromoAds = nullptr;
}

// The application's pause reaches the mediation SDK; the first resume after it is announced once.
TEST_F(QVSDKTest, PauseIsForwardedToTheMediationSdkAndTheResumeAnnounced) {
    const char* mediation = NativePlugins::IIronSourceMediation::ClassName;
    NativePlugins::PluginSimulation::Current().Scenario().Set(mediation, "init", {Answer("success", 0.1)});
    NativePlugins::PluginBridges::Set<NativePlugins::IIronSourceMediation>(
        std::make_shared<NativePlugins::SimulatedIronSourceMediation>());
    Configure({{"IronSource_id", "app-key"}});
    Start();
    ASSERT_TRUE(host.RunUntil([] { return QVSDK::InitializationComplete(); }));
    int resumes = 0;
    connections.emplace_back(QVSDK::BackFromBackgroundEvent.Add([&resumes] { ++resumes; }));
    host.world().ApplicationPause(true); // what the loop does on the OS's notice
    host.world().ApplicationPause(false);
    // The announcement is checked after a frame has passed since the resume.
    host.RunFrames(1);
    EXPECT_EQ(resumes, 1);
    std::vector<std::string> forwarded;
    // The plugin's call log keeps arguments as text. A call without arguments is recorded as "?",
    // so it fails the comparison instead of being read out of bounds.
    for (const auto& entry : NativePlugins::PluginSimulation::Current().CallLog(mediation, "onApplicationPause"))
        forwarded.push_back(entry.values.empty() ? "?" : entry.values[0].text);
    EXPECT_EQ(forwarded, (std::vector<std::string>{"True", "False"}));
}

// The social SDK starts with "Facebook_appId" (locale "en_US"), announces its completion, gets its
// consent switches, and hears of advert revenue only while Analytics is granted.
TEST_F(QVSDKTest, TheSocialSdkStartsWithItsIdAndHearsOfRevenueOnlyWithTheAnalyticsConsent) {
    const char* social = NativePlugins::IFacebookSdk::ClassName;
    auto& simulation = NativePlugins::PluginSimulation::Current();
    simulation.Scenario().Set(social, "Init", {Answer("success", 0.5)});
    simulation.Scenario().Set(NativePlugins::IIronSourceMediation::ClassName, "init", {Answer("success", 0.1)});
    // Both bridges have to be replaced before `Start`, since the start is what calls "Init" on
    // them.
    NativePlugins::PluginBridges::Set<NativePlugins::IFacebookSdk>(std::make_shared<NativePlugins::SimulatedFacebookSdk>());
    NativePlugins::PluginBridges::Set<NativePlugins::IIronSourceMediation>(
        std::make_shared<NativePlugins::SimulatedIronSourceMediation>());
    Configure({{"IronSource_id", "app-key"}, {"Facebook_appId", "fb-app-1"}});
    int completions = 0;
    connections.emplace_back(QVSDK::FbInitComplete.Add([&completions] { ++completions; }));
    Start();
    host.RunFor(1.0);
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(QVSDK::SocialReady());
    // Gives the first argument of the first call to a method, or "none" when there was no such
    // call or no argument, so that a missing call fails as a plain text mismatch.
    const auto first = [&](const char* method) {
        const auto calls = simulation.CallLog(social, method);
        return calls.empty() || calls[0].values.empty() ? std::string("none") : calls[0].values[0].text;
    };
    EXPECT_EQ(first("Init"), "fb-app-1");
    EXPECT_EQ(simulation.CallLog(social, "Init").at(0).values.at(1).text, "en_US");
    EXPECT_EQ(first("SetDataProcessingOptions"), "[]");
    EXPECT_EQ(first("SetAdvertiserTrackingEnabled"), "True");
    EXPECT_EQ(simulation.CallCount(social, "SetDataProcessingOptions"), 1u);

    auto* trackerObject = host.world().Find("AdImpressionTracker");
    ASSERT_NE(trackerObject, nullptr);
    // The tracker's callbacks are called directly, which tests the SDK's wiring without having to
    // show an advert.
    auto& tracker = *trackerObject->GetComponent<AdImpressionTracker>();
    EXPECT_TRUE(tracker.dependencies.socialInitialized());
    tracker.dependencies.socialAppEvent("ad_revenue_0_10_usd");
    tracker.dependencies.socialPurchase(0.1, "USD");
    EXPECT_EQ(simulation.CallCount(social, "LogAppEvent"), 1u);
    EXPECT_EQ(simulation.CallCount(social, "LogPurchase"), 1u);
    // The same callbacks are used again after the consent is withdrawn. Both counts must stay at
    // 1, so the consent has to be asked at each call and not just once when the callbacks are
    // wired.
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    tracker.dependencies.socialAppEvent("ad_revenue_0_20_usd");
    tracker.dependencies.socialPurchase(0.1, "USD");
    EXPECT_EQ(simulation.CallCount(social, "LogAppEvent"), 1u);
    EXPECT_EQ(simulation.CallCount(social, "LogPurchase"), 1u);
}

TEST_F(QVSDKTest, WithoutItsIdTheSocialSdkIsNotStarted) {
    // The plugin is available here, so the missing "Init" call can only come from the missing
    // "Facebook_appId".
    NativePlugins::PluginBridges::Set<NativePlugins::IFacebookSdk>(std::make_shared<NativePlugins::SimulatedFacebookSdk>());
    Configure({});
    ::Testing::LogCapture log;
    Start();
    host.RunFor(0.5);
    EXPECT_EQ(NativePlugins::PluginSimulation::Current().CallCount(NativePlugins::IFacebookSdk::ClassName, "Init"), 0u);
    EXPECT_FALSE(QVSDK::SocialReady());
    EXPECT_TRUE(log.Contains("QVSDK :: no social-login SDK"));
}

} // namespace
} // namespace Tarnwick::Oxbrel
