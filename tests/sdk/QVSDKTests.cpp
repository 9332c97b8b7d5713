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
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace Tarnwick::Oxbrel {
namespace {

using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;

// Remote configuration as a test drives it: initialised or not, loaded or failed when told.
class FakeRemoteConfig final : public Velmora::Firebase::IFirebaseRemoteConfigService {
public:
    Velmora::Event<>& FirebaseRemoteConfigInitializedSuccessful() override { return initialized; }
    Velmora::Event<const Velmora::Firebase::RemoteConfigValues&>& RemoteConfigLoadingSucceeded() override { return loaded; }
    Velmora::Event<>& RemoteConfigLoadingFailed() override { return failed; }
    bool IsRemoteConfigInitialized() const override { return isInitialized; }
    bool IsRemoteConfigLoaded() const override { return isLoaded; }
    const Velmora::Firebase::RemoteConfigValues& RemoteConfig() const override { return values; }
    void FetchRemoteConfig() override { ++fetches; }
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}

    void Load(Velmora::Firebase::RemoteConfigValues newValues) {
        values = std::move(newValues);
        isLoaded = true;
        loaded.Raise(values);
    }

    Velmora::Event<> initialized, failed;
    Velmora::Event<const Velmora::Firebase::RemoteConfigValues&> loaded;
    Velmora::Firebase::RemoteConfigValues values;
    bool isInitialized = true;
    bool isLoaded = false;
    int fetches = 0;
};

class FakeCrashReports final : public Velmora::Firebase::IFirebaseCrashlyticsService {
public:
    void SetCustomKey(const std::string& key, const std::string& value) override { keys.emplace_back(key, value); }
    void SetCustomKey(const std::string&, std::int32_t) override {}
    void SetCustomKey(const std::string&, float) override {}
    void SetCustomKey(const std::string&, bool) override {}
    void LogMessage(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void LogException(const std::exception&) override {}
    void SetCrashlyticsCollectionEnabled(bool) override {}
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::vector<std::pair<std::string, std::string>> keys;
};

NativePlugins::PluginAnswer Answer(std::string outcome, std::optional<double> delay) {
    NativePlugins::PluginAnswer answer;
    answer.outcome = std::move(outcome);
    answer.delay = delay;
    return answer;
}

class QVSDKTest : public testing::Test {
protected:
    void SetUp() override {
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        Runtime::PreferencesStore::ResetInstance();
        QVSDK::ResetStatics();
        NativePlugins::PluginBridges::Clear();
        NativePlugins::PluginSimulation::Current().Reset();
        NativePlugins::PluginBridges::Set<NativePlugins::IAppsFlyer>(std::make_shared<NativePlugins::SimulatedAppsFlyer>());
        QVSDK::services.consent = &consent;
        QVSDK::services.remoteConfig = &remote;
        QVSDK::services.crashReports = &crashReports;
        QVSDK::services.coreInitialized = [this] { return coreUp; };
        connections.emplace_back(QVSDK::InitializationStartEvent.Add([this] {
            startedAt = Runtime::Time::realtimeSinceStartup() - t0;
        }));
    }
    void TearDown() override {
        QVSDK::ResetStatics();
        NativePlugins::PluginBridges::Clear();
        NativePlugins::PluginSimulation::Current().Reset();
        Runtime::SetCurrentResources(Runtime::Resources(Runtime::Resources::BesideExecutable()));
    }
    // The local configuration of the run: these keys, and the attribution keys unless overridden.
    void Configure(std::map<std::string, std::string> keys) {
        keys.try_emplace("AppsFlyer_appId", "com.tarnwick.rovanto");
        keys.try_emplace("AppsFlyer_devKey", "dev-key");
        std::filesystem::create_directories(resources / "Android");
        std::ofstream out(resources / "Android" / "AndroidConfiguration.plist");
        out << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)";
        for (const auto& [key, value] : keys)
            out << "<key>" << key << "</key><string>" << value << "</string>";
        out << "</dict></plist>";
        out.close();
        Runtime::SetCurrentResources(Runtime::Resources(resources.Path()));
    }
    void ConversionAnswers(std::optional<double> delay) {
        NativePlugins::PluginSimulation::Current().Scenario().Set(NativePlugins::IAppsFlyer::ClassName, "startSDK",
                                                                  {Answer("success", delay)});
    }
    void Start() {
        t0 = Runtime::Time::realtimeSinceStartup();
        QVSDK::StartQVSDK();
    }

    Runtime::TestHost host;
    Testing::TempDir resources;
    Velmora::Privacy::ScriptedConsentService consent{{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                      {ConsentType::Analytics, ConsentStatus::Granted},
                                                      {ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}};
    FakeRemoteConfig remote;
    FakeCrashReports crashReports;
    bool coreUp = true;
    double t0 = 0.0;
    std::optional<double> startedAt;
    std::vector<Runtime::ScopedConnection> connections;
};

// When `InitializationStartEvent` comes, by condition (seconds after the start; none: not within 40 s).
TEST_F(QVSDKTest, StartUpChainByCondition) {
    enum class Remote { Loaded, LoadsAt2, FailsAt2, Silent };
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        bool secondSession = false;
        ConsentStatus analytics = ConsentStatus::Granted;
        Remote remoteAnswer = Remote::Loaded;
        std::optional<double> conversionAt; // none: the SDK never answers
        std::optional<double> expected;
        const char* logLine = nullptr;
    };
    const std::map<std::string, std::string> afterRemote{{"initialize_after_remote_config", "TRUE"}};
    const std::map<std::string, std::string> deeplink{{"wait_for_deeplink", "TRUE"}};
    const std::vector<Case> cases = {
        {"nothing to wait for", {}, false, ConsentStatus::Granted, Remote::Loaded, std::nullopt, 0.0,
         "QVSDK :: InitAds"},
        {"Analytics undecided", {}, false, ConsentStatus::Unknown, Remote::Loaded, std::nullopt, std::nullopt,
         "the Analytics consent is not decided"},
        {"Analytics denied: attribution off, adverts start", {}, false, ConsentStatus::Denied, Remote::Loaded,
         std::nullopt, 0.0, "attribution does not start"},
        {"remote loaded already", afterRemote, false, ConsentStatus::Granted, Remote::Loaded, std::nullopt, 0.0},
        {"remote loads at 2 s", afterRemote, false, ConsentStatus::Granted, Remote::LoadsAt2, std::nullopt, 2.0,
         "QVSDK :: ads wait for remote configuration"},
        {"remote fails at 2 s", afterRemote, false, ConsentStatus::Granted, Remote::FailsAt2, std::nullopt, 2.0},
        {"remote silent", afterRemote, false, ConsentStatus::Granted, Remote::Silent, std::nullopt, std::nullopt,
         "remote configuration has neither loaded nor failed"},
        {"first session, default delay, data at 1 s", deeplink, false, ConsentStatus::Granted, Remote::Loaded, 1.0, 6.0,
         "QVSDK :: first session: ads wait 6 s"},
        {"first session, deeplink_wait_time 2", {{"wait_for_deeplink", "TRUE"}, {"deeplink_wait_time", "2"}}, false,
         ConsentStatus::Granted, Remote::Loaded, 1.0, 2.0},
        {"first session, the misspelt key 3", {{"wait_for_deeplink", "TRUE"}, {"deepling_wait_time", "3"}}, false,
         ConsentStatus::Granted, Remote::Loaded, 1.0, 3.0},
        {"first session, unparsable delay", {{"wait_for_deeplink", "TRUE"}, {"deeplink_wait_time", "soon"}}, false,
         ConsentStatus::Granted, Remote::Loaded, 1.0, 6.0},
        {"first session, data after the delay", deeplink, false, ConsentStatus::Granted, Remote::Loaded, 8.0, 8.0,
         "QVSDK :: ads wait for conversion data"},
        {"first session, no data: its 10 s time-out", deeplink, false, ConsentStatus::Granted, Remote::Loaded,
         std::nullopt, 10.0, "AppsFlyerProvider :: onConversionDataFail :: timeout"},
        {"second session: no delay, data at 1 s", deeplink, true, ConsentStatus::Granted, Remote::Loaded, 1.0, 1.0},
        {"second session, Analytics denied: failure at once", deeplink, true, ConsentStatus::Denied, Remote::Loaded,
         std::nullopt, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto* root : host.world().GetRootGameObjects(Runtime::World::kKeptSceneHandle))
            host.world().Destroy(*root);
        host.RunFrames(1);
        QVSDK::ResetStatics();
        SetUp();
        startedAt.reset();
        Configure(c.keys);
        if (c.secondSession)
            Runtime::PreferencesStore::Instance().SetInt(QVSDK::FirstSessionKey, 0);
        consent.SetConsentStatus(ConsentType::Analytics, c.analytics);
        remote.isLoaded = c.remoteAnswer == Remote::Loaded;
        ConversionAnswers(c.conversionAt);
        Testing::LogCapture log;
        Start();
        host.RunFor(0.05);
        if (c.remoteAnswer == Remote::LoadsAt2 || c.remoteAnswer == Remote::FailsAt2) {
            host.RunFor(1.95);
            EXPECT_FALSE(startedAt);
            if (c.remoteAnswer == Remote::LoadsAt2)
                remote.Load({{"x", "1"}});
            else
                remote.failed.Raise();
        }
        host.RunFor(40.0 - Runtime::Time::realtimeSinceStartup() + t0);
        if (c.expected) {
            ASSERT_TRUE(startedAt);
            EXPECT_NEAR(*startedAt, *c.expected, 0.1);
            EXPECT_TRUE(QVSDK::InitializationComplete());
            EXPECT_FALSE(log.Contains("adverts have not started"));
        } else {
            EXPECT_FALSE(startedAt);
            EXPECT_TRUE(log.Contains("QVSDK :: adverts have not started after 30 s"));
        }
        if (c.logLine)
            EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
        EXPECT_TRUE(log.Contains("QVSDK :: OnCoreInitialization"));
        EXPECT_FALSE(log.Contains("dev-key"));
    }
}

TEST_F(QVSDKTest, TheFrameworkStartingLaterRunsTheChainAndSetsTheCrashKeysOnce) {
    Configure({});
    coreUp = false;
    Start();
    host.RunFor(1.0);
    EXPECT_FALSE(QVSDK::InitializationComplete());
    EXPECT_TRUE(crashReports.keys.empty());
    coreUp = true;
    Velmora::Core::InitializationSucceeded.Raise();
    host.RunFrames(2);
    EXPECT_TRUE(QVSDK::InitializationComplete());
    ASSERT_FALSE(crashReports.keys.empty());
    EXPECT_EQ(crashReports.keys.front(), (std::pair<std::string, std::string>{"QVSDK Version", "1.47.1"}));
    EXPECT_EQ(crashReports.keys.back().first, "Application Identifier");
    EXPECT_EQ(crashReports.keys.size(), 44u);
    EXPECT_EQ(remote.fetches, 1);
    // More consent changes create nothing twice.
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    consent.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    auto* sdk = QVSDK::Instance();
    ASSERT_NE(sdk, nullptr);
    int providers = 0, banners = 0, attributions = 0;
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
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt(QVSDK::FirstSessionKey, 1), 0);
    QVSDK::DisableAds(true);
    EXPECT_EQ(Runtime::PreferencesStore::Instance().GetInt(QVSDK::NoAdsKey, 0), 1);
    EXPECT_TRUE(QVSDK::Instance()->NoAds());
}

TEST_F(QVSDKTest, ParametersPreferNonEmptyRemoteValuesAndAMissingConfigurationReadsEmpty) {
    Configure({{"appId", "com.tarnwick.rovanto"}, {"BannerRefreshTime", "15"}, {"VuxoRewardedInterval", "2"}});
    remote.isLoaded = true;
    remote.values = {{"BannerRefreshTime", "30"}, {"VuxoRewardedInterval", ""}};
    Start();
    EXPECT_EQ(QVSDK::GetParameter("BannerRefreshTime"), "30");
    EXPECT_EQ(QVSDK::GetParameter("VuxoRewardedInterval"), "2");
    EXPECT_EQ(QVSDK::GetParameter("unknown"), "");
    EXPECT_EQ(QVSDK::GetAppId(), "com.tarnwick.rovanto");
    remote.isLoaded = false;
    EXPECT_EQ(QVSDK::GetRemoteParameter("BannerRefreshTime"), "");

    for (auto* root : host.world().GetRootGameObjects(Runtime::World::kKeptSceneHandle))
        host.world().Destroy(*root);
    host.RunFrames(1);
    QVSDK::ResetStatics();
    SetUp();
    std::filesystem::remove(resources / "Android" / "AndroidConfiguration.plist");
    Testing::LogCapture log;
    QVSDK::StartQVSDK();
    EXPECT_EQ(QVSDK::GetLocalParameter("appId"), "");
    EXPECT_TRUE(log.Contains("\"Android/AndroidConfiguration\" is missing"));
}

TEST_F(QVSDKTest, NoAdsStopsInterstitialsAndBannersButNotRewardedAndADestroyedSdkIsNeverMadeAgain) {
    Configure({});
    Start();
    host.RunFrames(2);
    QVSDK::DisableAds(false);
    QVSDK::ShowBanner();
    EXPECT_FALSE(BannerMechanism::BannerOnScreen());
    int fails = 0;
    connections.emplace_back(QVSDK::VideoFailEvent.Add([&fails] { ++fails; }));
    QVSDK::ShowRewarded("FreeCoins"); // still asked for: nothing to show, so it fails a frame later
    host.RunFrames(1);
    EXPECT_EQ(fails, 1);

    host.world().Destroy(QVSDK::Instance()->gameObject());
    host.RunFrames(1);
    EXPECT_EQ(QVSDK::Instance(), nullptr);
    EXPECT_FALSE(QVSDK::IsRewardedReady("FreeCoins", true));
    EXPECT_EQ(QVSDK::GetLocalParameter("appId"), "");
    QVSDK::StartQVSDK();
    EXPECT_EQ(host.world().Find("QVSDK"), nullptr);
}

} // namespace
} // namespace Tarnwick::Oxbrel
