/*
 * Checks what follows when an ad is shown or clicked: which address ends up opened, how often the
 * tracking server is asked, and which ads are filtered out. The click tests go through
 * CrossPromoService with real HTTP requests to a loopback server, and the URL opener records
 * addresses so they can be compared. Since that record and the current device are shared by the
 * whole process, the tests clear or restore them. The impression, filter and store link tests call
 * their classes directly.
 */
#include "crosspromo/targets/ClickTargets.h"
#include "crosspromo/targets/DefaultImpressionTarget.h"
#include "crosspromo/targets/LocalAdFilter.h"
#include "crosspromo/targets/StoreLinks.h"

#include "crosspromo/CrossPromoService.h"
#include "plugins/packages/PackageManager.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/platform/Device.h"
#include "runtime/platform/UrlOpener.h"
#include "tests/crosspromo/support/CrossPromoFakes.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace Velmora::CrossPromo {
namespace {

// The tracking server: "/track/<name>" answers as scripted, and counts.
class TrackingServer {
public:
    TrackingServer() {
        server.Routes().Get(R"(/track/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            // Counted before the lookup, so a name with no scripted answer also adds a hit.
            ++hits[name];
            const auto found = answers.find(name);
            if (found == answers.end()) {
                response.status = 404;
                return;
            }
            response.status = found->second.first;
            // An empty location sends no Location header, which makes the answer a plain status.
            if (!found->second.second.empty())
                response.set_header("Location", found->second.second);
        });
        server.Start();
    }
    std::string Url(const std::string& name) const { return server.Url("/track/" + name); }

    Testing::LoopbackServer server;
    std::map<std::string, std::pair<int, std::string>> answers; // status, location
    std::map<std::string, std::atomic<int>> hits;
};

TypeRegistry& ClickTypes() {
    // The lambda runs once, on the first call, and the registry then lives until the process ends.
    // It holds the name that the fixture's configuration gives as waterfallsSource.
    static TypeRegistry& types = []() -> TypeRegistry& {
        static TypeRegistry made;
        RegisterCoreTypes(made);
        made.Record<IWaterfallsSource>("Velmora.CrossPromo.IWaterfallsSource", "Tests").Interface();
        made.Record<IClickTarget>("Velmora.CrossPromo.IClickTarget", "Tests").Interface();
        made.Record<IImpressionTarget>("Velmora.CrossPromo.IImpressionTarget", "Tests").Interface();
        made.Record<Testing::FakeWaterfallSource>("Testing.FakeWaterfallSource", "Tests").Implements<IWaterfallsSource>();
        made.Record<DefaultClickTarget>("Velmora.CrossPromo.DefaultClickTarget", "Tests").Implements<IClickTarget>();
        made.Record<RedirectAndOpenStoreClickTarget>("Velmora.CrossPromo.RedirectAndOpenStoreClickTarget", "Tests")
            .Implements<IClickTarget>();
        made.Record<DefaultImpressionTarget>("Velmora.CrossPromo.DefaultImpressionTarget", "Tests")
            .Implements<IImpressionTarget>();
        return made;
    }();
    return types;
}

// The base class is built first and destroyed last, so the asset service is running before the
// cross-promotion service is created and is still there while that one shuts down.
class TargetsTest : public ::testing::Test, protected Testing::CrossPromoDownloads {
protected:
    TargetsTest() : CrossPromoDownloads(R"("CrossPromo": {"waterfallsSource": "Testing.FakeWaterfallSource"},
        "CrossPromo.StoreLinks": {"storeWebHost": "store.example", "storeDetailsPageUrl": "https://store.example/app"})") {
        Testing::RegisterCrossPromoOnce();
        Runtime::UrlOpener::Current().ClearRecorded();
        service = std::make_shared<CrossPromoService>(ClickTypes(), [this] { return &assetsService; });
        service->Initialize();
    }
    ~TargetsTest() override {
        service->Deinitialize();
        Runtime::UrlOpener::Current().ClearRecorded();
    }
    // Clicks through the chain and waits until it has ended.
    std::vector<std::string> Click(const DisplayedAdInfo& info) {
        // The click ends on a callback, and the promise turns that into something to wait for. The
        // list returned holds what was recorded since the last ClearRecorded, which is why tests
        // clear it between clicks.
        std::promise<void> ended;
        service->ExecuteClickAsync(AdUnit::Interstitial, info, [&] { ended.set_value(); });
        EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return Runtime::UrlOpener::Current().Recorded();
    }

    TrackingServer tracking;
    std::shared_ptr<CrossPromoService> service;
};

DisplayedAdInfo Clicking(std::string clickUrl, std::string alternative = {}) {
    DisplayedAdInfo info;
    info.placementIdentifier = "default";
    info.clickTrackingUrl = std::move(clickUrl);
    info.alternativeClickUrl = std::move(alternative);
    return info;
}

TEST_F(TargetsTest, ARedirectIsFollowedOnceAndOnlyWebAndStoreAddressesAreOpened) {
    struct Case {
        const char* name;
        int status;
        std::string location;
        std::string opened; // empty: the tracking address itself
    };
    // The first case keeps the whole query and swaps host and path for the configured details
    // page; the host matches although it is written with capitals. The second host merely begins
    // with the store's name, so it stays an ordinary web address. For a script or market redirect,
    // and for answers without a redirect, the tracking address itself is opened.
    const std::vector<Case> cases{
        {"store-host", 302, "https://Store.Example/details?id=com.tarnwick.racer&ref=x", "https://store.example/app?id=com.tarnwick.racer&ref=x"},
        {"lookalike-host", 302, "https://store.example.evil.test/details?id=com.evil", "https://store.example.evil.test/details?id=com.evil"},
        {"script", 302, "javascript:alert(1)", ""},
        {"market-address", 302, "market://details?id=com.tarnwick.racer", ""},
        {"plain-answer", 200, "", ""},
        {"not-found", 404, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::UrlOpener::Current().ClearRecorded();
        tracking.answers[c.name] = {c.status, c.location};
        const auto opened = Click(Clicking(tracking.Url(c.name)));
        EXPECT_EQ(opened, std::vector<std::string>{c.opened.empty() ? tracking.Url(c.name) : c.opened});
        // Still one in the cases that open the tracking address, because opening is recorded and
        // sends no request.
        EXPECT_EQ(tracking.hits[c.name].load(), 1) << "one request, no redirect followed";
    }
}

TEST_F(TargetsTest, WithAnAlternativeAddressTheTrackingIsPingedAndTheAlternativeOpened) {
    tracking.answers["ping"] = {200, ""};
    EXPECT_EQ(Click(Clicking(tracking.Url("ping"), "https://promo.example/page")),
              std::vector<std::string>{"https://promo.example/page"});
    EXPECT_EQ(tracking.hits["ping"].load(), 1);
    Runtime::UrlOpener::Current().ClearRecorded();
    // A market address is accepted here, unlike as a redirect target, and becomes the configured
    // store page with the same id.
    EXPECT_EQ(Click(Clicking(tracking.Url("ping"), "market://details?id=com.x")),
              std::vector<std::string>{"https://store.example/app?id=com.x"});
    Runtime::UrlOpener::Current().ClearRecorded();
    Testing::LogCapture log;
    // Nothing is opened in place of a declined alternative, not even the tracking address.
    EXPECT_TRUE(Click(Clicking(tracking.Url("ping"), "file:///etc/passwd")).empty());
    EXPECT_TRUE(log.Contains("[cp] Declined to open `file:///etc/passwd`"));
}

TEST_F(TargetsTest, AServerThatCannotBeReachedFallsThroughToOpeningTheTrackingAddress) {
    // Nothing is expected to listen on port 1, so the connection fails and no status arrives.
    const std::string closed = "http://127.0.0.1:1/track/nowhere";
    EXPECT_EQ(Click(Clicking(closed)), std::vector<std::string>{closed});
    Runtime::UrlOpener::Current().ClearRecorded();
    Testing::LogCapture log;
    // With neither address set, no click target takes the click; the callback must still come, or
    // Click would fail after its ten seconds.
    EXPECT_TRUE(Click(Clicking("")).empty());
    EXPECT_TRUE(log.Contains("[cp] Could not find suitable target for invoking click!"));
}

TEST_F(TargetsTest, AnImpressionIsTriedThreeTimesWithoutPauseThenPassedOn) {
    tracking.answers["impression"] = {500, ""};
    tracking.answers["counted"] = {204, ""};
    // A 500 is asked for three times and reported as false; a 204 counts as success at the first
    // request, so its hits stay at 1.
    for (const auto& [name, handled] : std::vector<std::pair<std::string, bool>>{{"impression", false}, {"counted", true}}) {
        SCOPED_TRACE(name);
        DisplayedAdInfo info;
        info.impressionTrackingUrl = tracking.Url(name);
        Testing::LogCapture log;
        std::promise<bool> result;
        DefaultImpressionTarget().ExecuteImpression(AdUnit::Banner, info, [&](bool value) { result.set_value(value); });
        auto future = result.get_future();
        // An assertion rather than an expectation, because get below would block without a value.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(future.get(), handled);
        EXPECT_EQ(tracking.hits[name].load(), handled ? 1 : 3);
        if (!handled) {
            for (int attempt = 1; attempt <= 3; ++attempt)
                EXPECT_TRUE(log.Contains("[cp] Can't execute impression request on attempt " + std::to_string(attempt) + " of 3."));
        }
    }
    bool declined = false;
    // No waiting here: an empty tracking address must be declined before the call returns.
    DefaultImpressionTarget().ExecuteImpression(AdUnit::Banner, DisplayedAdInfo{}, [&](bool value) { declined = !value; });
    EXPECT_TRUE(declined);
}

TEST(LocalAdFilterTest, AnInstalledAppIsKeptOffAndAFailingQueryLetsTheAdThrough) {
    // Kept so that the process-wide device can be put back at the end of the test.
    const Runtime::Device previous = Runtime::CurrentDevice();
    Runtime::Device device = previous;
    device.installedApps = {"com.tarnwick.installed"};
    Runtime::SetCurrentDevice(device);
    NativePlugins::PluginBridges::Set<NativePlugins::IPackageManager>(std::make_shared<NativePlugins::SimulatedPackageManager>());
    LocalAdFilter filter;
    AdFilterArgs installed;
    installed.bundleId = "com.tarnwick.installed";
    AdFilterArgs other;
    other.bundleId = "com.tarnwick.other";
    EXPECT_FALSE(filter.CanShowAd(installed));
    EXPECT_TRUE(filter.CanShowAd(other));
    NativePlugins::PluginBridges::Set<NativePlugins::IPackageManager>(nullptr);
    // The app is still listed as installed, so only the lack of a package manager changes the
    // answer from false to true.
    EXPECT_TRUE(filter.CanShowAd(installed)) << "no package manager";
    EXPECT_TRUE(EditorAdFilter().CanShowAd(installed));
    Runtime::SetCurrentDevice(previous);
}

TEST(StoreLinksTest, OnlyWebAndStorePagesAreOpened) {
    StoreLinksConfigNode node;
    node.storeWebHost = "store.example";
    node.storeDetailsPageUrl = "https://store.example/app";
    const StoreLinks links(node);
    // The query moves over unchanged and the fragment is dropped.
    EXPECT_EQ(links.StoreAppAddress("https://store.example/x?id=a#f"), "market://details?id=a");
    // User name and port do not count when the host is compared.
    EXPECT_EQ(links.StoreAppAddress("https://user@store.example:443/x?id=a"), "market://details?id=a");
    EXPECT_EQ(links.StoreAppAddress("https://store.example.test/x?id=a"), "https://store.example.test/x?id=a");
    EXPECT_EQ(links.StoreAppAddress("intent://x#Intent;end"), std::nullopt);
    // A store page with no application to show stays the web page it is.
    EXPECT_EQ(links.StoreAppAddress("https://store.example/store/apps"), "https://store.example/store/apps");
    EXPECT_EQ(links.AddressToOpen("market://details?id=a"), "https://store.example/app?id=a");
    // Without an id, or with a space in it, there is no page to build and nothing is returned.
    EXPECT_EQ(links.AddressToOpen("market://details"), std::nullopt);
    EXPECT_EQ(links.AddressToOpen("market://details?id=a b"), std::nullopt);
    EXPECT_EQ(links.AddressToOpen("http://promo.example/"), "http://promo.example/");
    EXPECT_EQ(links.AddressToOpen("javascript:alert(1)"), std::nullopt);
    // The scheme alone is not enough; a host is required.
    EXPECT_EQ(links.AddressToOpen("https:///nohost"), std::nullopt);
}

} // namespace
} // namespace Velmora::CrossPromo
