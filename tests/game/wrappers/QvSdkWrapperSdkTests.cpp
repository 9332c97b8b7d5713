#include "game/wrappers/QvSdkWrapper.h"

#include "core/utility/ThreadUtility.h"
#include "game/records/SaveData.h"
#include "plugins/appsflyer/AppsFlyerPlugin.h"
#include "plugins/facebook/FacebookPlugin.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/platform/Resources.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "sdk/QVSDK.h"
#include "sdk/ads/BannerMechanism.h"
#include "services/privacy/ScriptedConsentService.h"
#include "tests/sdk/support/SdkFakes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Game::Wrappers {
namespace {

using Result = QvSdkWrapper::AdvertisementResult;
using Tarnwick::Oxbrel::QVSDK;
using Velmora::Privacy::ConsentStatus;
using Velmora::Privacy::ConsentType;

constexpr const char* Mediation = NativePlugins::IIronSourceMediation::ClassName;

// The wrapper over the real game SDK, its mechanisms and adapter, and the simulated mediation SDK:
// an interstitial loads in 0.2 s and shows for 3 s; a rewarded video is there 0.5 s after the
// start and pays after 5 s; a banner loads in 0.2 s.
class QvSdkWrapperSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tarnwick::Oxbrel::Testing::BeginSdkRun();
        auto& simulation = NativePlugins::PluginSimulation::Current();
        auto& scenario = simulation.Scenario();
        using Tarnwick::Oxbrel::Testing::Answer;
        scenario.Set(Mediation, "init", {Answer("success", 0.1)});
        scenario.Set(Mediation, "onRewardedVideoAvailabilityChanged", {Answer("available", 0.5)});
        scenario.Set(Mediation, "loadInterstitial", {Answer("success", 0.2)});
        scenario.Set(Mediation, "showInterstitial", {Answer("closed", 3.0)});
        scenario.Set(Mediation, "showRewardedVideo", {Answer("rewarded", 5.0)});
        scenario.Set(Mediation, "loadBanner", {Answer("success", 0.2)});
        NativePlugins::PluginBridges::Set<NativePlugins::IIronSourceMediation>(
            std::make_shared<NativePlugins::SimulatedIronSourceMediation>());
        NativePlugins::PluginBridges::Set<NativePlugins::IAppsFlyer>(std::make_shared<NativePlugins::SimulatedAppsFlyer>());
        NativePlugins::PluginBridges::Set<NativePlugins::IFacebookSdk>(std::make_shared<NativePlugins::SimulatedFacebookSdk>());
        scenario.Set(NativePlugins::IFacebookSdk::ClassName, "Init", {Answer("success", 0.3)});
        scenario.Set(NativePlugins::IFacebookSdk::ClassName, "LogInWithReadPermissions", {Answer("success", 1.0)});
        QVSDK::services.consent = &consent;
        QVSDK::services.remoteConfig = &remote;
        QVSDK::services.crashReports = &crashReports;
        QVSDK::services.coreInitialized = [] { return true; };
        remote.isLoaded = true;
        Tarnwick::Oxbrel::Testing::UseConfiguration(resources.Path(), {{"IronSource_id", "app-key"},
                                                                        {"appId", "com.tarnwick.rovanto"},
                                                                        {"Facebook_appId", "fb-app-1"}});
        QvSdkWrapper::SetScript(std::nullopt);
        QvSdkWrapper::SetRemoteValues({});
        QvSdkWrapper::UseGameSdk(true);
    }
    void TearDown() override {
        wrapper.reset();
        QvSdkWrapper::UseGameSdk(false);
        QvSdkWrapper::SetRemoteValues({});
        Tarnwick::Oxbrel::Testing::EndSdkRun();
    }
    // The wrapper made and initialised at `level`, once the SDK reports itself ready and the first
    // interstitial and video are there.
    QvSdkWrapper& Start(int level) {
        wrapper = std::make_unique<QvSdkWrapper>();
        wrapper->Initialize(level, save);
        touches.emplace_back(wrapper->DisableAllTouches.Add([this] { --touchesOn; }));
        touches.emplace_back(wrapper->EnableAllTouches.Add([this] { ++touchesOn; }));
        EXPECT_TRUE(host.RunUntil([] { return QvSdkWrapper::IsInitialized(); }));
        host.RunFor(1.0);
        return *wrapper;
    }
    [[nodiscard]] static std::size_t Calls(const char* method) {
        return NativePlugins::PluginSimulation::Current().CallCount(Mediation, method);
    }

    Runtime::TestHost host;
    ::Testing::TempDir resources;
    Velmora::Privacy::ScriptedConsentService consent{{{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                                      {ConsentType::Analytics, ConsentStatus::Granted},
                                                      {ConsentType::AdvertisingIdentifier, ConsentStatus::Granted}}};
    Tarnwick::Oxbrel::Testing::FakeRemoteConfig remote;
    Tarnwick::Oxbrel::Testing::FakeCrashReports crashReports;
    SaveData save;
    std::unique_ptr<QvSdkWrapper> wrapper;
    int touchesOn = 0;
    std::vector<Runtime::ScopedConnection> touches;
};

// "interstitial_freq_seconds" 60 and "interstitial_freq_levels" 2: level ends a minute into the run,
// at once, +40 and +30 s go refused, shown, refused, shown (the gap counts from start-up until the
// first show); a mid-level request obeys only the seconds gap. Every close loads the next one.
TEST_F(QvSdkWrapperSdkTest, ThePacingExampleThroughTheSdk) {
    QvSdkWrapper::SetRemoteValues({{"interstitial_freq_seconds", "60"}, {"interstitial_freq_levels", "2"}});
    auto& sdk = Start(5);
    ASSERT_TRUE(QVSDK::IsInterstitialReady("afterGame"));
    std::vector<std::string> answers;
    auto request = [&](double later, bool forLevelEnd) {
        host.RunFor(later);
        std::optional<Result> result;
        sdk.TryShowInterstitial("afterGame", forLevelEnd, [&result](Result r) { result = r; });
        if (result) {
            answers.push_back(*result == Result::Failed ? "refused" : "answered at once");
            return;
        }
        EXPECT_EQ(touchesOn, -1);
        host.RunFor(2.9);
        EXPECT_FALSE(result); // the advert is still up
        host.RunFor(0.6);
        answers.push_back(result == Result::Finished ? "shown" : "not closed");
        EXPECT_EQ(touchesOn, 0);
        EXPECT_TRUE(QVSDK::IsInterstitialReady("afterGame")) << "the next one loaded after the close";
    };
    request(60.0, true);
    request(0.0, true);
    request(40.0, true);
    request(30.0, true);
    request(1.0, false);  // mid-level, 1 s after the last close: the seconds gap refuses it
    request(61.0, false); // the count stays 0 ...
    request(0.0, true);   // ... so this level end is refused (count 1), and by the gap too
    EXPECT_EQ(answers,
              (std::vector<std::string>{"refused", "shown", "refused", "shown", "refused", "shown", "refused"}));
    EXPECT_EQ(Calls("showInterstitial"), 3u);
    EXPECT_EQ(Calls("loadInterstitial"), 4u); // the first, then one after each close
}

// Default "game_ads_starts_after_level" "3": level index 1 has no adverts (no banner, paced
// interstitials refused), index 2 has them; an unparsable value makes them active from the start.
TEST_F(QvSdkWrapperSdkTest, AdvertsFromTheConfiguredLevelThroughTheSdk) {
    auto& sdk = Start(1);
    EXPECT_FALSE(sdk.IsAdsActive());
    EXPECT_FALSE(Tarnwick::Oxbrel::BannerMechanism::BannerOnScreen());
    EXPECT_EQ(Calls("loadBanner"), 0u);
    std::optional<Result> result;
    sdk.TryShowInterstitial("afterGame", false, [&result](Result r) { result = r; });
    EXPECT_EQ(result, Result::Failed);
    EXPECT_EQ(Calls("showInterstitial"), 0u);

    sdk.SetCurrentLevel(2);
    host.RunFor(0.5);
    EXPECT_TRUE(sdk.IsAdsActive());
    EXPECT_TRUE(Tarnwick::Oxbrel::BannerMechanism::BannerOnScreen());
    EXPECT_EQ(Calls("loadBanner"), 1u);
    result.reset();
    sdk.TryShowInterstitial("afterGame", false, [&result](Result r) { result = r; });
    EXPECT_FALSE(result);
    EXPECT_EQ(Calls("showInterstitial"), 1u);
    host.RunFor(3.5);
    EXPECT_EQ(result, Result::Finished);

    QvSdkWrapper::SetRemoteValues({{"game_ads_starts_after_level", "soon"}});
    sdk.SetCurrentLevel(0);
    EXPECT_TRUE(sdk.IsAdsActive());
    EXPECT_TRUE(Tarnwick::Oxbrel::BannerMechanism::BannerOnScreen());
}

// After the no-ads purchase: a rewarded request is `Finished` with no advert, touch block or
// mute; banners go away; paced interstitials are refused, the unpaced one still shows. A video
// asked for before it pays after its 5 s.
TEST_F(QvSdkWrapperSdkTest, NoAdsThroughTheSdk) {
    auto& sdk = Start(5);
    std::optional<Result> video;
    sdk.ShowVideo("upgrade", [&video](Result r) { video = r; });
    EXPECT_EQ(Calls("showRewardedVideo"), 1u);
    host.RunFor(5.9); // rewarded, then closed at 5 s: the success comes 1 s after the close
    EXPECT_FALSE(video);
    host.RunFor(0.3);
    EXPECT_EQ(video, Result::Finished);
    EXPECT_EQ(touchesOn, 0);
    EXPECT_TRUE(save.wasFreeRewardedVideo);
    sdk.HandleBanner(); // the one from Initialize came before the SDK was ready
    host.RunFor(0.5);
    EXPECT_TRUE(Tarnwick::Oxbrel::BannerMechanism::BannerOnScreen());

    save.noAdsIAPBought = true;
    sdk.HandleBanner();
    EXPECT_FALSE(Tarnwick::Oxbrel::BannerMechanism::BannerOnScreen());
    video.reset();
    sdk.ShowVideo("upgrade", [&video](Result r) { video = r; });
    EXPECT_EQ(video, Result::Finished);
    EXPECT_EQ(Calls("showRewardedVideo"), 1u);
    EXPECT_EQ(touchesOn, 0);
    std::optional<Result> paced, unpaced;
    sdk.TryShowInterstitial("afterGame", true, [&paced](Result r) { paced = r; });
    EXPECT_EQ(paced, Result::Failed);
    EXPECT_EQ(Calls("showInterstitial"), 0u);
    sdk.ShowInterstitial("pause", false, [&unpaced](Result r) { unpaced = r; });
    EXPECT_EQ(Calls("showInterstitial"), 1u);
    host.RunFor(3.5);
    EXPECT_EQ(unpaced, Result::Finished);
    EXPECT_FALSE(Tarnwick::Oxbrel::BannerMechanism::BannerOnScreen()); // not brought back by the close
}

// The social login through the social SDK's plug-in: before it is initialised a login answers false
// at once; afterwards it answers when the SDK does, with an empty list of read permissions.
TEST_F(QvSdkWrapperSdkTest, TheSocialLoginGoesThroughTheSocialSdk) {
    std::optional<bool> early;
    QvSdkWrapper::FBLogin([&early](bool loggedIn) { early = loggedIn; });
    EXPECT_EQ(early, false);
    Start(5);
    ASSERT_TRUE(QVSDK::SocialReady());
    EXPECT_FALSE(QvSdkWrapper::IsFBLoggedIn());
    std::optional<bool> login;
    QvSdkWrapper::FBLogin([&login](bool loggedIn) { login = loggedIn; });
    EXPECT_FALSE(login);
    host.RunFor(1.1);
    EXPECT_EQ(login, true);
    EXPECT_TRUE(QvSdkWrapper::IsFBLoggedIn());
    const auto calls = NativePlugins::PluginSimulation::Current().CallLog(NativePlugins::IFacebookSdk::ClassName,
                                                                          "LogInWithReadPermissions");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values.at(0).text, "[]");
    bool loggedOut = false;
    QvSdkWrapper::FBLogOut([&loggedOut] { loggedOut = true; });
    EXPECT_TRUE(loggedOut);
    EXPECT_FALSE(QvSdkWrapper::IsFBLoggedIn());
}

} // namespace
} // namespace Game::Wrappers
