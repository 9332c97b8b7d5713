/*
 * Drives an IronSourceProvider against a fake mediation SDK and checks what it asks of the SDK,
 * which events it raises and when. The fixture registers the fake with PluginBridges, builds the
 * provider inside a TestHost world and points its dependencies at maps that a test may change
 * while it runs. A test sends SDK callbacks through the listener the provider registered, moves
 * time on with the host, then compares the fake's call log with the recorded events. That listener
 * is null until Initialize has set it, so callbacks can be sent only after that. The last test
 * uses the simulated plug-in with scripted answers instead of the fake.
 */
#include "sdk/ads/IronSourceProvider.h"

#include "core/utility/ThreadUtility.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/support/PluginSimulation.h"
#include "runtime/objects/GameObject.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/testing/TestHost.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

namespace Tarnwick::Oxbrel {
namespace {

using NativePlugins::IIronSourceListener;
using NativePlugins::IIronSourceMediation;

// The mediation SDK as the test drives it: calls are written down, callbacks come when the test
// sends them through `listener`.
class FakeMediation final : public IIronSourceMediation {
public:
    // Kept as well as logged, because this pointer is the test's only way to send callbacks to the
    // provider.
    void setListener(std::shared_ptr<IIronSourceListener> l) override { listener = std::move(l), Call("setListener"); }
    void init(const std::string& key) override { Call("init " + key); }
    void setUserId(const std::string& id) override { Call("setUserId " + id); }
    void setMetaData(const std::string& key, const std::string& value) override { Call("setMetaData " + key + "=" + value); }
    // The flag is not written down, so tests can check that the call was made and at which point,
    // but not its value.
    void shouldTrackNetworkState(bool) override { Call("shouldTrackNetworkState"); }
    void setClientSideCallbacks(bool) override { Call("setClientSideCallbacks"); }
    void setConsent(bool consent) override { Call(std::string("setConsent ") + (consent ? "true" : "false")); }
    // Flattens the segment into one line so that a single string comparison covers all of it, for
    // example "setSegment paying=1 tier=gold". The custom pairs appear in the order `customs`
    // yields them.
    void setSegment(const NativePlugins::IronSourceSegment& segment) override {
        std::string text = "setSegment paying=" + std::to_string(segment.isPaying);
        for (const auto& [key, value] : segment.customs)
            text += " " + key + "=" + value;
        Call(text);
    }
    void loadInterstitial() override { Call("loadInterstitial"); }
    // Queries answer from plain fields and are not logged, so a comparison of the whole call log
    // does not depend on how often the provider asks.
    bool isInterstitialReady() override { return interstitialReady; }
    // Interstitials and rewarded videos share the one `capped` set, so a name placed there is
    // capped for both.
    bool isInterstitialPlacementCapped(const std::string& placement) override { return capped.count(placement) > 0; }
    void showInterstitial(const std::string& placement) override { Call("showInterstitial " + placement); }
    bool isRewardedVideoAvailable() override { return rewardedAvailable; }
    bool isRewardedVideoPlacementCapped(const std::string& placement) override { return capped.count(placement) > 0; }
    void showRewardedVideo(const std::string& placement) override { Call("showRewardedVideo " + placement); }
    void loadBanner(const std::string&, const std::string&) override { Call("loadBanner"); }
    void displayBanner() override { Call("displayBanner"); }
    void hideBanner() override { Call("hideBanner"); }
    void destroyBanner() override { Call("destroyBanner"); }
    void onApplicationPause(bool paused) override { Call(std::string("pause ") + (paused ? "true" : "false")); }
    void validateIntegration() override { Call("validateIntegration"); }
    void launchTestSuite() override { Call("launchTestSuite"); }

    // Matches whole entries, arguments included: "showInterstitial Pause" is counted only under
    // that full text, not under "showInterstitial".
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    void Call(std::string text) { calls.push_back(std::move(text)); }

    std::shared_ptr<IIronSourceListener> listener;
    std::vector<std::string> calls;
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    std::set<std::string> capped;
};

// Stands in for the impression tracker and notes the thread each impression arrives on. `tracked`
// and `onMain` grow together, so the same index in both describes the same impression.
class RecordingTracker final : public IImpressionTracker {
public:
    void Initialize() override { ++initialized; }
    void TrackImpression(const std::map<std::string, std::string>&, const std::string& mediation, double revenue) override {
        // std::to_string gives six decimals, so a revenue of 0.25 is recorded as "0.250000".
        tracked.push_back(mediation + " " + std::to_string(revenue));
        onMain.push_back(Velmora::Utility::ThreadUtility::IsMainThread());
    }
    int initialized = 0;
    std::vector<std::string> tracked;
    std::vector<bool> onMain;
};

// Gives each test a fresh provider, fake and event log. The provider belongs to the host's world,
// so the fixture holds only a raw pointer to it.
class IronSourceProviderTest : public testing::Test {
protected:
    void SetUp() override {
        // Makes the test's own thread the main one, so callbacks sent from a test body count as
        // main-thread calls and those from a std::thread do not.
        Velmora::Utility::ThreadUtility::SetMainThreadId();
        // The preferences are one shared instance; without the reset, the show and cancel counters
        // of one test would carry over into the next.
        Runtime::PreferencesStore::ResetInstance();
        NativePlugins::PluginBridges::Clear();
        // Registered before the component is created, so the fake is in place whenever the
        // provider looks the bridge up.
        NativePlugins::PluginBridges::Set<IIronSourceMediation>(mediation);
        provider = &host.world().CreateGameObject("IronSourceProvider").AddComponent<IronSourceProvider>();
        // Reads the map at each call, so a test can change a setting after Initialize. A key that
        // is absent yields an empty string.
        provider->dependencies.getLocalParameter = [this](const std::string& key) { return local[key]; };
        provider->dependencies.getParameter = [this](const std::string& key) { return remote[key]; };
        provider->dependencies.impressionTracker = &tracker;
        provider->dependencies.reportAdRevenue = [this](const std::string& network, const std::string& mediationName,
                                                        double revenue, const std::string& currency,
                                                        const std::map<std::string, std::string>& parameters) {
            // `at` throws when a key is absent, so a report without its ad format or ad unit name
            // cannot pass unnoticed.
            revenueReports.push_back(network + " " + mediationName + " " + std::to_string(revenue) + " " + currency +
                                     " " + parameters.at("ad_format") + " " + parameters.at("ad_unit_name"));
        };
        // All these events go into one list, which lets tests check the order between different
        // events. Recording starts before Initialize, so events raised during it are caught too.
        Record(provider->AdFailEvent(), "AdFail");
        Record(provider->EndOfAdEvent(), "EndOfAd");
        Record(provider->InterstitialCachedSuccessfulEvent(), "InterstitialCached");
        Record(provider->InterstitialCachedFailEvent(), "InterstitialCachedFail");
        Record(provider->InterstitialDisplayEvent(), "InterstitialDisplay");
        Record(provider->GetInterstitialRequestEvent(), "GetInterstitialRequest");
        Record(provider->VideoCachedSuccessfulEvent(), "VideoCached");
        Record(provider->VideoCachedFailEvent(), "VideoCachedFail");
        Record(provider->VideoDisplayEvent(), "VideoDisplay");
        Record(provider->VideoSuccessEvent(), "VideoSuccess");
        Record(provider->VideoFailEvent(), "VideoFail");
        Record(provider->VideoCanceledEvent(), "VideoCanceled");
        Record(provider->GetVideoRequestEvent(), "GetVideoRequest");
        Record(provider->BannerShowEvent(), "BannerShow");
        Record(provider->BannerHideEvent(), "BannerHide");
        Record(provider->BannerIsNotShownEvent(), "BannerIsNotShown");
        Record(provider->ClickOnBannerEvent(), "ClickOnBanner");
    }
    void TearDown() override { NativePlugins::PluginBridges::Clear(); }

    void Record(Runtime::Event<>& event, std::string name) {
        // The name is captured by value because the handler outlives this call.
        connections.emplace_back(event.Add([this, name] { events.push_back(name); }));
    }
    // Chosen for events that carry a text, which is added after a space: "VideoDisplay FreeCoins".
    void Record(Runtime::Event<const std::string&>& event, std::string name) {
        connections.emplace_back(event.Add([this, name](const std::string& text) { events.push_back(name + " " + text); }));
    }
    // Brings the provider to its working state. The extra frame is needed because work that
    // follows the SDK's completion, such as the first automatic interstitial load, waits for the
    // end of the frame.
    void Started(bool autoInterstitialCaching = false) {
        provider->Initialize(autoInterstitialCaching);
        mediation->listener->onSdkInitializationCompleted();
        host.RunFrames(1);
    }
    // Rewarded video shown and opened; the test then sends the rest.
    void Opened(const std::string& placement = "FreeCoins") {
        // Must come before ShowVideo; with nothing available the request would end in VideoFail
        // and no video would open. The flag stays true afterwards.
        mediation->rewardedAvailable = true;
        provider->ShowVideo(placement);
        mediation->listener->onRewardedVideoAdOpened();
    }
    // A counter that was never written reads as 0.
    static int Stored(const char* key) { return Runtime::PreferencesStore::Instance().GetInt(key, 0); }

    Runtime::TestHost host;
    std::shared_ptr<FakeMediation> mediation = std::make_shared<FakeMediation>();
    IronSourceProvider* provider = nullptr;
    RecordingTracker tracker;
    std::map<std::string, std::string> local{{"IronSource_id", "app-key"}};
    std::map<std::string, std::string> remote;
    std::vector<std::string> events;
    std::vector<std::string> revenueReports;
    // Declared last and so destroyed first, while `events` and the provider that the handlers
    // refer to still exist.
    std::vector<Runtime::ScopedConnection> connections;
};

TEST_F(IronSourceProviderTest, InitializeSetsTheSdkUpInOrderAndWaitsForItsCompletion) {
    local["reward_wait_time"] = "";
    // The second segment name has no matching value, so that pair is left out of the expected
    // segment; only tier=gold remains.
    remote = {{"IS_TEST_SUITE_ON", "true"},
              {"ironsource_custom_segment_name_1", "tier"},
              {"ironsource_custom_segment_value_1", "gold"},
              {"ironsource_custom_segment_name_2", "lonely"}};
    // The hyphen, underscore and space are dropped on the way into the segment: this becomes
    // "paidadsnetwork".
    Runtime::PreferencesStore::Instance().SetString("QVSDK_ad_source", "paid-ads_net work");
    Runtime::PreferencesStore::Instance().SetInt("QV_HAVE_SUBSCRIPTION", 1);
    provider->dependencies.systemMemoryMegabytes = [] { return 3072; };
    provider->dependencies.attributionUserId = [] { return std::string("user-1"); };
    // Given before Initialize, the consent is held back and reaches the SDK only after the
    // listener is set, together with do_not_sell=false.
    provider->SetConsent(true);
    provider->Initialize(true);
    // Compares the whole log, so an extra, absent or reordered call fails. Everything the SDK has
    // to know is set before init, which comes last.
    EXPECT_EQ(mediation->calls,
              (std::vector<std::string>{"setSegment paying=1 tier=gold RAMMemory=3072 AdSource=paidadsnetwork",
                                        "setClientSideCallbacks", "setListener", "setConsent true",
                                        "setMetaData do_not_sell=false", "setUserId user-1",
                                        "setMetaData is_test_suite=enable", "shouldTrackNetworkState",
                                        "init app-key"}));
    EXPECT_EQ(tracker.initialized, 1);
    // Asking before the SDK has finished answers false and also starts no load, as the next line
    // checks.
    EXPECT_FALSE(provider->IsInterstitialReady("Pause"));
    EXPECT_EQ(mediation->Count("loadInterstitial"), 0);
    mediation->listener->onSdkInitializationCompleted();
    EXPECT_EQ(mediation->Count("loadInterstitial"), 0); // at the end of the frame
    host.RunFrames(1);
    EXPECT_EQ(mediation->Count("loadInterstitial"), 1);
}

// Without the key Initialize makes no SDK call at all, not even setListener, so no callbacks can
// be sent here. The two seconds outlast the one-second banner retry, which must stay silent too.
TEST_F(IronSourceProviderTest, WithoutAnApplicationKeyNoAdvertIsEverAsked) {
    local.clear();
    Testing::LogCapture log;
    provider->Initialize(true);
    provider->ShowVideo("FreeCoins");
    provider->ShowBanner();
    host.RunFor(2.0);
    EXPECT_TRUE(mediation->calls.empty());
    EXPECT_TRUE(log.Contains("\"IronSource_id\""));
}

TEST_F(IronSourceProviderTest, InterstitialLoadFailuresRetryWithGrowingDelaysAndAReadyOneResetsTheCount) {
    Started();
    provider->StartCachingInterstitial();
    ASSERT_EQ(mediation->Count("loadInterstitial"), 1);
    // The waits grow by the square root of two: 1.414, 2.0, 2.828. Each is checked 0.1 s before
    // and 0.1 s after it is due; for the first, no new load at 1.314 s and one at 1.514 s.
    for (const auto& [delay, loadsAfter] : std::vector<std::pair<double, int>>{{1.414, 2}, {2.0, 3}, {2.828, 4}}) {
        // The failure also has to end the load in flight; otherwise the retry after 1.414 s would
        // fall within the five seconds in which new requests are refused.
        mediation->listener->onInterstitialAdLoadFailed("No fill");
        host.RunFor(delay - 0.1);
        EXPECT_EQ(mediation->Count("loadInterstitial"), loadsAfter - 1) << delay;
        host.RunFor(0.2);
        EXPECT_EQ(mediation->Count("loadInterstitial"), loadsAfter) << delay;
    }
    mediation->listener->onInterstitialAdReady();
    EXPECT_EQ(provider->RetryInterstitialAttempt(), 0.0f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "InterstitialCachedFail"), 3);
    EXPECT_EQ(events.back(), "InterstitialCached");
}

TEST_F(IronSourceProviderTest, ALoadInFlightBlocksNewRequestsForFiveSeconds) {
    Started();
    provider->StartCachingInterstitial();
    host.RunFor(4.8);
    provider->StartCachingInterstitial();
    EXPECT_EQ(mediation->Count("loadInterstitial"), 1);
    // 4.8 s and 0.3 s make 5.1 s, just past the limit. The refused request at 4.8 s raised no
    // event, so three calls leave two GetInterstitialRequest entries.
    host.RunFor(0.3);
    provider->StartCachingInterstitial();
    EXPECT_EQ(mediation->Count("loadInterstitial"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "GetInterstitialRequest"), 2);
}

TEST_F(IronSourceProviderTest, InterstitialShowOnlyWhenReadyAndUncappedThenTheNextLoads) {
    Started();
    mediation->interstitialReady = true;
    mediation->capped = {"LevelEnd"};
    EXPECT_FALSE(provider->IsInterstitialReady("LevelEnd"));
    EXPECT_EQ(mediation->Count("loadInterstitial"), 0); // capped with one ready starts nothing
    // A capped placement is not shown; the request turns into a load instead, which raises
    // GetInterstitialRequest.
    provider->ShowAdWithLocation("LevelEnd");
    EXPECT_EQ(mediation->Count("loadInterstitial"), 1);
    EXPECT_EQ(mediation->Count("showInterstitial LevelEnd"), 0);
    // Ends the load in flight. No time passes in this test, so without this the load after the
    // close would still be refused by the five-second limit.
    mediation->listener->onInterstitialAdReady();

    EXPECT_TRUE(provider->IsInterstitialReady("Pause"));
    provider->ShowAdWithLocation("Pause");
    provider->ShowAdWithLocation("Pause"); // one is showing
    EXPECT_EQ(mediation->Count("showInterstitial Pause"), 1);
    mediation->listener->onInterstitialAdOpened();
    mediation->listener->onInterstitialAdClosed();
    mediation->listener->onInterstitialAdClosed(); // a second close is not a second end
    // The refused second show leaves no trace: there is one InterstitialDisplay and one EndOfAd,
    // and the next load is asked for only after the close.
    EXPECT_EQ(events, (std::vector<std::string>{"GetInterstitialRequest", "InterstitialCached", "InterstitialDisplay Pause",
                                                "EndOfAd", "GetInterstitialRequest"}));
    EXPECT_EQ(mediation->Count("loadInterstitial"), 2);
}

// The outcome of one showing, by when its reward comes (seconds after the close; negative: before).
TEST_F(IronSourceProviderTest, RewardedOutcomeFollowsWhenTheRewardComes) {
    // A reward that came before the close pays 1 s after it. One that comes later pays on arrival
    // if it is within 3 s; after that the showing counts as canceled.
    struct Case {
        double rewardAt;
        double outcomeAt; // seconds after the close
        const char* outcome;
    };
    Started();
    for (const auto& c : {Case{-1.0, 1.0, "VideoSuccess"}, Case{0.5, 0.5, "VideoSuccess"},
                          Case{2.5, 2.5, "VideoSuccess"}, Case{3.5, 3.0, "VideoCanceled"}}) {
        SCOPED_TRACE(c.rewardAt);
        // Only the log is cleared. The same provider goes through all four showings, so state left
        // over from one would spoil the next.
        events.clear();
        Opened();
        if (c.rewardAt < 0)
            mediation->listener->onRewardedVideoAdRewarded("FreeCoins");
        mediation->listener->onRewardedVideoAdClosed();
        EXPECT_FALSE(provider->IsVideoShowed());
        double now = 0.0;
        // Picks the cases whose reward itself brings the outcome, 0.5 and 2.5. The margin keeps
        // equal times on this side, while 3.5 against 3.01 stays out.
        if (c.rewardAt >= 0 && c.rewardAt < c.outcomeAt + 0.01) {
            host.RunFor(c.rewardAt - 0.05);
            EXPECT_EQ(events.back(), "VideoDisplay FreeCoins");
            mediation->listener->onRewardedVideoAdRewarded("FreeCoins");
            now = c.rewardAt - 0.05;
        }
        // Stops 0.05 s short of the expected moment, and the next run goes 0.05 s past it. With
        // the reward at 0.5 s, `now` is 0.45 and nothing is left to wait; with it before the
        // close, the checks fall at 0.95 s and 1.05 s.
        host.RunFor(c.outcomeAt - now - 0.05);
        EXPECT_EQ(events.back(), "VideoDisplay FreeCoins");
        host.RunFor(0.1);
        EXPECT_EQ(events.back(), c.outcome);
        if (c.rewardAt > c.outcomeAt) {
            mediation->listener->onRewardedVideoAdRewarded("FreeCoins"); // too late: pays nothing
            host.RunFor(1.5);
        }
        // One showing has one outcome, even when a reward arrives after the cancellation.
        EXPECT_EQ(std::count(events.begin(), events.end(), "VideoSuccess") +
                      std::count(events.begin(), events.end(), "VideoCanceled"),
                  1);
    }
    // The counters add up over the loop. A canceled showing still counts as shown, hence 4 shown
    // and 1 canceled.
    EXPECT_EQ(Stored(IronSourceProvider::ShowedVideoKey), 4);
    EXPECT_EQ(Stored(IronSourceProvider::CanceledVideoKey), 1);
}

TEST_F(IronSourceProviderTest, RewardedEventsComeInOrderAndRewardsOutsideTheShowingPayNothing) {
    Started();
    mediation->listener->onRewardedVideoAvailabilityChanged(true);
    mediation->rewardedAvailable = true;
    EXPECT_TRUE(provider->IsVideoAvailable("FreeCoins"));
    // Must not be remembered either: if it were credited to the showing that follows, the outcome
    // below would be VideoSuccess.
    mediation->listener->onRewardedVideoAdRewarded("FreeCoins"); // stale: no showing
    provider->ShowVideo("FreeCoins");
    EXPECT_TRUE(provider->IsVideoShowed());
    EXPECT_EQ(mediation->Count("showRewardedVideo FreeCoins"), 1);
    mediation->listener->onRewardedVideoAdOpened();
    mediation->listener->onRewardedVideoAdRewarded("OtherPlace"); // not this showing's placement
    mediation->listener->onRewardedVideoAdClosed();
    host.RunFor(3.2);
    mediation->listener->onRewardedVideoAdClosed(); // a second close is no second outcome
    // Long enough for another 3 s reward wait to run out, had the second close started one.
    host.RunFor(3.2);
    EXPECT_EQ(events, (std::vector<std::string>{"VideoCached", "GetVideoRequest", "VideoDisplay FreeCoins",
                                                "VideoCanceled"}));
}

// A showing the SDK never closes ends as closed at the full-screen time-out; its late callbacks
// are ignored and the next showing works.
TEST_F(IronSourceProviderTest, ShowingsNeverClosedEndAtTheFullScreenTimeOut) {
    local["fullscreen_ad_timeout"] = "";
    Started();
    Opened();
    // The reward is in but no close follows, so only the time-out can bring the outcome.
    mediation->listener->onRewardedVideoAdRewarded("FreeCoins");
    Testing::LogCapture log;
    host.RunFor(119.9);
    EXPECT_EQ(events.back(), "VideoDisplay FreeCoins");
    EXPECT_TRUE(provider->IsVideoShowed());
    // Passes 120 s. The success comes with the time-out itself and not 1 s later, as it does when
    // the reward came before a normal close.
    host.RunFor(0.2);
    EXPECT_EQ(events.back(), "VideoSuccess");
    EXPECT_FALSE(provider->IsVideoShowed());
    EXPECT_TRUE(log.Contains("still up after 120 s"));
    mediation->listener->onRewardedVideoAdClosed();
    host.RunFor(3.5);
    EXPECT_EQ(std::count(events.begin(), events.end(), "VideoSuccess"), 1);

    // Changed after Initialize and still effective for the next showing, so the provider does not
    // fix the time-out when it starts up.
    local["fullscreen_ad_timeout"] = "30";
    events.clear();
    mediation->interstitialReady = true;
    provider->ShowAdWithLocation("Pause");
    mediation->listener->onInterstitialAdOpened();
    host.RunFor(30.1);
    // The time-out ends an interstitial just as a close does: EndOfAd first, then the request for
    // the next one.
    EXPECT_EQ(events, (std::vector<std::string>{"InterstitialDisplay Pause", "EndOfAd", "GetInterstitialRequest"}));
    mediation->listener->onInterstitialAdClosed(); // late: no second end
    provider->ShowAdWithLocation("Pause");
    EXPECT_EQ(mediation->Count("showInterstitial Pause"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "EndOfAd"), 1);
}

TEST_F(IronSourceProviderTest, RewardedShowFailuresComeAFrameLaterAndUndoTheShowCounter) {
    Started();
    provider->ShowVideo("FreeCoins"); // nothing available
    // The failure is not raised from within ShowVideo; it arrives with the next frame. No
    // GetVideoRequest is raised when there is nothing to show.
    EXPECT_TRUE(events.empty());
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"VideoFail FreeCoins"}));
    EXPECT_EQ(Stored(IronSourceProvider::ShowedVideoKey), 0);

    events.clear();
    mediation->rewardedAvailable = true;
    provider->ShowVideo("Shop");
    // The counter goes up when the show is asked for, before the SDK reports it open, which is why
    // a failed show has to take it back.
    EXPECT_EQ(Stored(IronSourceProvider::ShowedVideoKey), 1);
    mediation->listener->onRewardedVideoAdShowFailed("Show failed");
    // The showing is over at once, although its VideoFail event waits for the next frame.
    EXPECT_FALSE(provider->IsVideoShowed());
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"GetVideoRequest", "VideoFail Shop"}));
    EXPECT_EQ(Stored(IronSourceProvider::ShowedVideoKey), 0);
}

TEST_F(IronSourceProviderTest, BannerAskedBeforeInitialisationLoadsThroughTheOneSecondRetry) {
    provider->Initialize(false);
    provider->ShowBanner();
    // The first attempt finds the SDK not ready and waits 1 s. Completion arrives at 0.9 s and
    // loads nothing by itself here; the retry does so by 1.1 s.
    host.RunFor(0.9);
    EXPECT_EQ(mediation->Count("loadBanner"), 0);
    mediation->listener->onSdkInitializationCompleted();
    host.RunFor(0.2);
    EXPECT_EQ(mediation->Count("loadBanner"), 1);
    mediation->listener->onBannerAdLoaded();
    // A single request has raised BannerShow twice by the time the banner is loaded, so a handler
    // must cope with repeats.
    EXPECT_EQ(events, (std::vector<std::string>{"BannerShow", "BannerShow"}));
    provider->HideBanner();
    host.RunFrames(1);
    EXPECT_EQ(events.back(), "BannerHide");
    provider->ShowBanner();
    // The count covers the whole test, so the first arrival and this second request together may
    // make just one displayBanner call.
    EXPECT_EQ(mediation->Count("displayBanner"), 1);
    mediation->listener->onBannerAdClicked();
    EXPECT_EQ(events.back(), "ClickOnBanner IronSource");
}

TEST_F(IronSourceProviderTest, BannerHiddenWhileLoadingIsHiddenOnArrivalAndFailedLoadsRetryWhileWanted) {
    Started();
    provider->ShowBanner();
    // The banner is no longer wanted when it arrives, so the arrival raises no further BannerShow
    // and the SDK is told to hide it once.
    provider->HideBanner();
    mediation->listener->onBannerAdLoaded();
    host.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"BannerShow", "BannerHide"}));
    EXPECT_EQ(mediation->Count("hideBanner"), 1);

    events.clear();
    provider->ShowBanner(); // cached: shown at once
    EXPECT_EQ(events, (std::vector<std::string>{"BannerShow"}));
    // The banner is still wanted here, so the failure destroys it and a new load follows within a
    // frame.
    mediation->listener->onBannerAdLoadFailed("No fill");
    EXPECT_EQ(events.back(), "BannerIsNotShown");
    EXPECT_EQ(mediation->Count("destroyBanner"), 1);
    host.RunFrames(1);
    // One load from the first request and one from the retry; showing the cached banner added
    // none.
    EXPECT_EQ(mediation->Count("loadBanner"), 2);
}

TEST_F(IronSourceProviderTest, PaidImpressionsFromThePluginThreadAreHandledOnTheMainThread) {
    Started();
    NativePlugins::ImpressionData data;
    data.hasRevenue = true;
    data.revenue = 0.25;
    data.adNetwork = "net";
    data.adUnit = "rewarded_video";
    data.instanceName = "Bidding";
    // join waits until the callback has returned, so the check that follows is no race: the
    // tracker is still empty because the work was queued for the main thread.
    std::thread([&] { mediation->listener->onImpressionDataReady(data); }).join();
    EXPECT_TRUE(tracker.tracked.empty());
    Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    ASSERT_EQ(tracker.tracked, (std::vector<std::string>{"IronSource 0.250000"}));
    EXPECT_TRUE(tracker.onMain[0]);
    // The tracker hears "IronSource" and the report "ironSource". The ad unit becomes the ad
    // format, and the instance name becomes the ad unit name.
    EXPECT_EQ(revenueReports, (std::vector<std::string>{"net ironSource 0.250000 USD rewarded_video Bidding"}));

    // The switch is accepted in capitals and silences only the tracker; the revenue report still
    // goes out. Sent from the main thread, the impression is handled without
    // InvokeAwaitingCallbacks.
    remote["QVSDK_DISABLE_SENDING_IMPRESSION_DATA_IS"] = "TRUE";
    mediation->listener->onImpressionDataReady(data);
    EXPECT_EQ(tracker.tracked.size(), 1U);
    EXPECT_EQ(revenueReports.size(), 2U);
    data.hasRevenue = false;
    // Clears the switch, so only the absent revenue can explain why neither the tracker nor the
    // report hears anything. The amount still reads 0.25, so it is `hasRevenue` that decides.
    remote.clear();
    mediation->listener->onImpressionDataReady(data);
    EXPECT_EQ(tracker.tracked.size(), 1U);
    EXPECT_EQ(revenueReports.size(), 2U);
}

// The shipped scenario through the simulated plug-in: a rewarded video of 5 s that pays.
TEST(IronSourceProviderScenarioTest, TheSimulatedSdkPaysARewardedVideoAfterItsFiveSeconds) {
    // Does by hand what the fixture does elsewhere. The simulation is shared, so it is reset both
    // before and after this test.
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    Runtime::PreferencesStore::ResetInstance();
    auto& simulation = NativePlugins::PluginSimulation::Current();
    simulation.Reset();
    NativePlugins::PluginAnswer init, available, show;
    init.delay = 1.0;
    available.outcome = "available";
    available.delay = 0.5;
    show.outcome = "rewarded";
    show.delay = 5.0;
    const char* mediation = IIronSourceMediation::ClassName;
    simulation.Scenario().Set(mediation, "init", {init});
    // Availability is scripted under the name of its callback, the other two answers under the
    // name of the call.
    simulation.Scenario().Set(mediation, "onRewardedVideoAvailabilityChanged", {available});
    simulation.Scenario().Set(mediation, "showRewardedVideo", {show});
    NativePlugins::PluginBridges::Clear();
    NativePlugins::PluginBridges::Set<IIronSourceMediation>(std::make_shared<NativePlugins::SimulatedIronSourceMediation>());
    Runtime::TestHost host;
    auto& provider = host.world().CreateGameObject("IronSourceProvider").AddComponent<IronSourceProvider>();
    provider.dependencies.getLocalParameter = [](const std::string& key) {
        return key == "IronSource_id" ? std::string("app-key") : std::string();
    };
    std::vector<std::string> heard;
    Runtime::ScopedConnection success = provider.VideoSuccessEvent().Add([&] { heard.push_back("success"); });
    Runtime::ScopedConnection cached = provider.VideoCachedSuccessfulEvent().Add([&] { heard.push_back("cached"); });
    provider.Initialize(false);
    // Initialisation takes 1 s and availability another 0.5 s, so the video is there at 1.5 s.
    host.RunFor(1.7);
    ASSERT_TRUE(provider.IsVideoAvailable("FreeCoins"));
    provider.ShowVideo("FreeCoins");
    host.RunFor(5.9); // closed at 5 s; the next video is there 0.5 s later
    EXPECT_EQ(heard, (std::vector<std::string>{"cached", "cached"}));
    // The reward came before the close at 5 s, so success is due 1 s later, at 6 s: not yet at 5.9
    // s, but there by 6.2 s.
    host.RunFor(0.3);
    EXPECT_EQ(heard, (std::vector<std::string>{"cached", "cached", "success"}));
    NativePlugins::PluginBridges::Clear();
    simulation.Reset();
}

} // namespace
} // namespace Tarnwick::Oxbrel
