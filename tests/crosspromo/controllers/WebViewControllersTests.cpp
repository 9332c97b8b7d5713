/*
 * Takes banner, interstitial and rewarded ads through a running CrossPromoService and checks what
 * reaches the web-view plug-in and what comes back from it. The fixture puts one recorder behind
 * all three plug-in interfaces and starts the service on the fake waterfall source. A test gets an
 * ad from ReadyAd, shows it, sends plug-in events from another thread and calls Pump before it
 * looks at the outcome, because events wait for the main thread. The plug-in bridges and the
 * scripted targets are process-wide, so the fixture sets them up and clears them around each test.
 */
#include "crosspromo/controllers/BannerController.h"
#include "crosspromo/controllers/InterstitialController.h"
#include "crosspromo/controllers/RewardedController.h"

#include "crosspromo/CrossPromoService.h"
#include "crosspromo/controllers/AdUnitControllerBase.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/webview/WebViewPlugin.h"
#include "tests/crosspromo/support/CrossPromoFakes.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velmora::CrossPromo {
namespace {

using NativePlugins::PluginBridges;
using NativePlugins::WebViewAdEventListenerRef;
using Testing::FakeWaterfallSource;
using Testing::PumpUntil;
using Testing::ScriptedTargets;

// The three web-view classes, recording what they are called with; the listener they were given
// last is kept so that a test can send events as the plug-in's thread would.
class RecordingWebView final : public NativePlugins::IWebViewBanner,
                               public NativePlugins::IWebViewInterstitial,
                               public NativePlugins::IWebViewRewarded {
public:
    void SetAdEventListener(WebViewAdEventListenerRef value) override {
        calls.push_back("SetAdEventListener");
        listener = std::move(value);
    }
    void ShowBanner(const std::string& adId, const std::string& host, const std::string& description) override {
        Shown("ShowBanner", adId, host, description);
    }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void UnloadBanner() override { calls.push_back("UnloadBanner"); }
    void ShowInterstitial(const std::string& adId, const std::string& host, const std::string& description) override {
        Shown("ShowInterstitial", adId, host, description);
    }
    void ShowRewarded(const std::string& adId, const std::string& host, const std::string& description) override {
        Shown("ShowRewarded", adId, host, description);
    }

    // Sends one event from a thread of its own, as the plug-in does.
    void Send(const std::string& adId, const std::string& eventId, const std::string& data) const {
        // The join means the listener has returned when Send does, so whatever is still missing
        // afterwards is waiting for Pump. A listener must be set first, which happens when an ad
        // is shown.
        std::thread([this, adId, eventId, data] { listener->OnAdEventReceived(adId, eventId, data); }).join();
    }

    // One list serves the three formats, so comparing the whole of it also catches a call made for
    // another format.
    std::vector<std::string> calls;
    std::string host, description;
    WebViewAdEventListenerRef listener;

private:
    void Shown(const char* method, const std::string&, const std::string& hostPage, const std::string& contents) {
        calls.push_back(method);
        host = hostPage;
        description = contents;
    }
};

// The content URL doubles as the creation id, so entries made from the same file share that id.
WaterfallEntry Entry(const std::string& id, const std::string& content, const std::string& host) {
    WaterfallEntry entry;
    entry.internalId = id;
    entry.targetPlacement = "default";
    entry.hostAssetUrl = host;
    entry.contentAssetsUrl = {{"video", content}};
    entry.creationId = content;
    return entry;
}

class WebViewControllersTest : public ::testing::Test, protected Testing::CrossPromoDownloads {
protected:
    WebViewControllersTest()
        : CrossPromoDownloads(R"("CrossPromo": {"waterfallsSource": "Testing.FakeWaterfallSource"})") {
        Testing::RegisterCrossPromoOnce();
        ScriptedTargets::Reset();
        // The names are built from the kind and priority of the targets in FakeCrossPromoTypes,
        // here the higher of each pair. The lower ones, impression-10 and click-1000, have no
        // behaviour and so answer false.
        ScriptedTargets::behaviours["impression0"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
        ScriptedTargets::behaviours["click80"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
        // Each bridge gets a pointer to its own interface that shares ownership with webView, so
        // the recorder lives as long as the fixture or a bridge holds it.
        PluginBridges::Set<NativePlugins::IWebViewBanner>(std::shared_ptr<NativePlugins::IWebViewBanner>(webView, webView.get()));
        PluginBridges::Set<NativePlugins::IWebViewInterstitial>(
            std::shared_ptr<NativePlugins::IWebViewInterstitial>(webView, webView.get()));
        PluginBridges::Set<NativePlugins::IWebViewRewarded>(
            std::shared_ptr<NativePlugins::IWebViewRewarded>(webView, webView.get()));
        // The lambda reaches assetsService through this, so it must not be called once the fixture
        // is gone; the destructor stops the service before that.
        service = std::make_shared<CrossPromoService>(Testing::FakeCrossPromoTypes(), [this] { return &assetsService; });
        service->Initialize();
        creatives.Put("page", "<html></html>");
        creatives.Put("v", "video");
    }
    ~WebViewControllersTest() override {
        // The test that sends events after the stop deinitializes the service itself, so a second
        // stop is skipped here.
        if (service->IsInitialized())
            service->Deinitialize();
        PluginBridges::Set<NativePlugins::IWebViewBanner>(nullptr);
        PluginBridges::Set<NativePlugins::IWebViewInterstitial>(nullptr);
        PluginBridges::Set<NativePlugins::IWebViewRewarded>(nullptr);
        ScriptedTargets::Reset();
    }

    // Hands the unit's controller a waterfall of one entry, then pumps until the service gives an
    // ad out. The source's Initialize fills lookup and its Deinitialize empties it, so this works
    // only while the service runs. When the wait fails, the expectation is recorded and the result
    // is null.
    template <typename Ad> std::shared_ptr<Ad> ReadyAd(AdUnit unit) {
        FakeWaterfallSource::lookup(unit)->SetWaterfallsData({Entry("app", creatives.Url("v"), creatives.Url("page"))});
        std::shared_ptr<Ad> ad;
        EXPECT_TRUE(PumpUntil([&] { return (ad = service->GetAd<Ad>()) != nullptr; }));
        return ad;
    }
    void Pump() { Utility::ThreadUtility::InvokeAwaitingCallbacks(); }

    std::shared_ptr<RecordingWebView> webView = std::make_shared<RecordingWebView>();
    std::shared_ptr<CrossPromoService> service;
};

TEST_F(WebViewControllersTest, ABannerHandsItsPageAndContentToThePlugInAndItsEventsArriveOnTheMainThread) {
    const auto banner = ReadyAd<Banner>(AdUnit::Banner);
    ASSERT_TRUE(banner);
    std::vector<std::string> events;
    bool onMain = true;
    // Makes a handler that records its name and leaves onMain false for good once a handler has
    // run off the main thread.
    const auto note = [&](const char* name) {
        return [&, name] {
            events.push_back(name);
            onMain = onMain && Utility::ThreadUtility::IsMainThread();
        };
    };
    ScopedConnection shown = banner->Shown().Add(note("Shown"));
    ScopedConnection hidden = banner->Hidden().Add(note("Hidden"));
    ScopedConnection clicked = banner->Clicked().Add(note("Clicked"));
    banner->Show();
    // Matching the whole list shows that the listener goes in before the show call, and that the
    // other two formats have set none so far.
    EXPECT_EQ(webView->calls, (std::vector<std::string>{"SetAdEventListener", "ShowBanner"}));
    EXPECT_EQ(webView->host, banner->LocalHostAssetUrl());
    EXPECT_EQ(webView->description, R"({"$asset_path_0$":")" + banner->LocalContentAssetUrl() + R"("})");

    // Padded, upper-case data is taken like a plain "true": this event gives the first of the two
    // Shown entries expected below.
    webView->Send(banner->Identifier(), "shown", " TRUE ");
    EXPECT_TRUE(events.empty()) << "nothing is raised on the plug-in's thread";
    Pump();
    webView->Send(banner->Identifier(), "shown", "true");
    webView->Send(banner->Identifier(), "hidden", "");
    webView->Send(banner->Identifier(), "click", "");
    Pump();
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"Shown", "Shown", "Clicked"})) << "the plug-in's hidden raises nothing";
    EXPECT_TRUE(onMain);
    // Two shown events came in, yet the impression is executed once for the ad.
    EXPECT_EQ(std::count(ScriptedTargets::calls.begin(), ScriptedTargets::calls.end(), "impression0"), 1);

    // Hidden comes from the game's own Hide and is raised during the call, with no Pump in
    // between.
    banner->Hide();
    EXPECT_EQ(events.back(), "Hidden");
    banner->Destroy();
    EXPECT_EQ(webView->calls.back(), "UnloadBanner");
    Testing::LogCapture log;
    banner->Show();
    EXPECT_TRUE(log.Contains(IAd::DisposedMessage));
    EXPECT_EQ(webView->calls.back(), "UnloadBanner") << "a destroyed banner is not shown";
}

TEST_F(WebViewControllersTest, FullScreenAdsSetTheirListenerBeforeTheShowCall) {
    const auto interstitial = ReadyAd<Interstitial>(AdUnit::Interstitial);
    ASSERT_TRUE(interstitial);
    interstitial->Show();
    EXPECT_EQ(webView->calls, (std::vector<std::string>{"SetAdEventListener", "ShowInterstitial"}));
    // Dropping the interstitial's calls leaves the next comparison to the rewarded ad, which sets
    // a listener of its own.
    webView->calls.clear();
    const auto rewarded = ReadyAd<Rewarded>(AdUnit::Rewarded);
    rewarded->Show();
    EXPECT_EQ(webView->calls, (std::vector<std::string>{"SetAdEventListener", "ShowRewarded"}));
}

TEST_F(WebViewControllersTest, ARefusedShowRaisesShowFailed) {
    const auto interstitial = ReadyAd<Interstitial>(AdUnit::Interstitial);
    // The bridge is emptied after the ad was handed out, so it is the show call that finds no
    // plug-in. ShowFailed is raised before Show returns.
    PluginBridges::Set<NativePlugins::IWebViewInterstitial>(nullptr);
    int failed = 0;
    ScopedConnection connection = interstitial->ShowFailed().Add([&] { ++failed; });
    interstitial->Show();
    EXPECT_EQ(failed, 1);
}

TEST_F(WebViewControllersTest, TheRewardFollowsTheHiddenEventsData) {
    struct Case {
        const char* eventId;
        const char* data;
        bool granted;
    };
    // Both event names count as hidden. The data grants the reward when it reads as true with
    // spaces and case set aside, so " True" grants it while "1" and an empty string do not.
    for (const Case& c : {Case{"hidden", "true", true}, Case{"OnAdHidden", " True", true}, Case{"hidden", "1", false},
                          Case{"hidden", "", false}}) {
        // A hidden event destroys the ad, so each round needs a new one.
        const auto rewarded = ReadyAd<Rewarded>(AdUnit::Rewarded);
        std::vector<std::string> order;
        ScopedConnection result = rewarded->HiddenWithResult().Add([&](bool granted) {
            order.push_back(granted ? "result:true" : "result:false");
        });
        ScopedConnection hidden = rewarded->Hidden().Add([&] { order.push_back("hidden"); });
        rewarded->Show();
        webView->Send(rewarded->Identifier(), c.eventId, c.data);
        Pump();
        // The result is raised ahead of Hidden, so a Hidden handler runs when the outcome has
        // already been reported.
        EXPECT_EQ(order, (std::vector<std::string>{c.granted ? "result:true" : "result:false", "hidden"})) << c.data;
        EXPECT_EQ(rewarded->GrantReward(), c.granted) << c.data;
        EXPECT_TRUE(rewarded->IsDestroyed());
        // The test still holds the ad, so the object lives on, but the controller no longer finds
        // it by its id. The click sent next therefore ends as a log line, which names it
        // 'clicked'.
        EXPECT_EQ(RewardedController::Controller()->Registered(rewarded->Identifier()), nullptr);
        Testing::LogCapture log;
        webView->Send(rewarded->Identifier(), "click", "");
        Pump();
        EXPECT_TRUE(log.Contains("Received a 'clicked' event for rewarded which is no longer available."));
    }
}

TEST_F(WebViewControllersTest, HidingByTheGameLeavesTheRegistry) {
    const auto rewarded = ReadyAd<Rewarded>(AdUnit::Rewarded);
    std::vector<bool> results;
    ScopedConnection result = rewarded->HiddenWithResult().Add([&](bool granted) { results.push_back(granted); });
    // Hiding a rewarded ad that was not shown still reports a result, and it is false. Hide here
    // and Destroy below both take the ad out of its controller's registry without waiting for a
    // Pump.
    rewarded->Hide();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(rewarded->GrantReward());
    EXPECT_EQ(RewardedController::Controller()->RegisteredCount(), 0u);
    const auto interstitial = ReadyAd<Interstitial>(AdUnit::Interstitial);
    interstitial->Destroy();
    EXPECT_EQ(InterstitialController::Controller()->RegisteredCount(), 0u);
}

TEST_F(WebViewControllersTest, EventsOutsideTheTableOrAfterTheStopAreLogged) {
    const auto interstitial = ReadyAd<Interstitial>(AdUnit::Interstitial);
    interstitial->Show();
    Testing::LogCapture log;
    // Two different misses: an unknown event name, logged with its id and data, and a known event
    // for an id that has no ad, where shown is logged as 'executed'.
    webView->Send(interstitial->Identifier(), "exploded", "x");
    webView->Send("nobody", "shown", "true");
    Pump();
    EXPECT_TRUE(log.Contains("[CP] Unrecognized ad event exploded for interstitial with id " +
                             interstitial->Identifier() + " and data: x"));
    EXPECT_TRUE(log.Contains("Received an 'executed' event for interstitial which is no longer available."));
    service->Deinitialize();
    // The recorder keeps its listener after the service has stopped, so an event can still come in
    // late; it has to end in the log.
    webView->Send(interstitial->Identifier(), "hidden", "");
    Pump();
    EXPECT_TRUE(log.Contains("[CP] Interstitial event received, but the controller is not set!"));
}

TEST(BannerControllerSize, IsTheStandardBannerOnceAsked) {
    EXPECT_EQ(BannerController::GetSupportedBannerSize(), (std::pair<float, float>{320.0f, 50.0f}));
}

} // namespace
} // namespace Velmora::CrossPromo
