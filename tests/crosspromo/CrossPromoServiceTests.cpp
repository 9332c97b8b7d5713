/*
 * Drives the cross-promotion service from start to stop against a fake waterfall source, scripted
 * impression and click targets and a local creative server. A test initializes the service,
 * delivers a waterfall through the controller the source was given, pumps until the files are in,
 * and then looks up adverts or runs the target chains. The scripted targets are shared static
 * state, so the fixture resets them on both sides of each test. Wrong configuration, invalid
 * arguments, throwing targets and answers that come after the stop are covered as well.
 */
#include "crosspromo/CrossPromoService.h"

#include "crosspromo/ads/Banner.h"
#include "crosspromo/ads/Rewarded.h"
#include "crosspromo/controllers/AdUnitControllerBase.h"
#include "crosspromo/data/AdQueue.h"
#include "tests/crosspromo/support/CrossPromoFakes.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace Velmora::CrossPromo {
namespace {

using Testing::FakeWaterfallSource;
using Testing::PumpUntil;
using Testing::ScriptedTargets;

// A bare JSON member without outer braces, as the fixture passes it on to the download world.
constexpr const char* FakeSourceNode = R"("CrossPromo": {"waterfallsSource": "Testing.FakeWaterfallSource"})";

// The content address doubles as the creation id, so entries with different files also differ in
// their creation. An empty host means the creative has no page to be shown in.
WaterfallEntry Entry(const std::string& id, const std::string& content, const std::string& host = {},
                     const std::string& placement = "default") {
    WaterfallEntry entry;
    entry.internalId = id;
    entry.displayName = "App " + id;
    entry.targetPlacement = placement;
    entry.hostAssetUrl = host;
    entry.contentAssetsUrl = {{"video", content}};
    entry.creationId = content;
    return entry;
}

DisplayedAdInfo AtDefault() {
    DisplayedAdInfo info;
    info.placementIdentifier = "default";
    return info;
}

// The download world is a base class, so it is built before the service and destroyed after it.
// The getter that captures this can therefore hand out assetsService for as long as the service
// member lives.
class CrossPromoServiceTest : public ::testing::Test, protected Testing::CrossPromoDownloads {
protected:
    explicit CrossPromoServiceTest(const std::string& node = FakeSourceNode) : CrossPromoDownloads(node) {
        Testing::RegisterCrossPromoOnce();
        ScriptedTargets::Reset();
        service = std::make_shared<CrossPromoService>(Testing::FakeCrossPromoTypes(), [this] { return &assetsService; });
    }
    ~CrossPromoServiceTest() override {
        // A test may have stopped the service itself or never started it, so only a running one is
        // stopped here.
        if (service->IsInitialized())
            service->Deinitialize();
        // Scripted behaviours often capture locals of a test body by reference, so they must not
        // survive into the next test.
        ScriptedTargets::Reset();
    }

    // Hands the unit its waterfall as the source would, and waits until every creative's files are in.
    void Deliver(AdUnit unit, const std::vector<WaterfallEntry>& entries) {
        // A failed assertion leaves only this helper, not the calling test. Nothing is pumped here
        // either, so a test that needs the downloaded files calls PumpUntil afterwards.
        ASSERT_TRUE(FakeWaterfallSource::lookup);
        FakeWaterfallSource::lookup(unit)->SetWaterfallsData(entries);
    }
    // Each name gets a different body, and the file is registered with the server before its
    // address is handed out.
    std::string Served(const std::string& name) {
        creatives.Put(name, "bytes of " + name);
        return creatives.Url(name);
    }

    std::shared_ptr<CrossPromoService> service;
};

class CrossPromoServiceWithoutSourceTest : public CrossPromoServiceTest {
protected:
    // The empty text leaves the cross-promotion member out of the configuration, so the source
    // name falls back to its empty default.
    CrossPromoServiceWithoutSourceTest() : CrossPromoServiceTest(std::string()) {}
};

TEST_F(CrossPromoServiceWithoutSourceTest, WithoutTheNodeTheStartLogsAndEveryUnitStaysEmpty) {
    Testing::LogCapture log;
    service->Initialize();
    EXPECT_TRUE(log.Contains("Could not initialize Cross-Promotion service. The waterfall source is not set!"));
    EXPECT_EQ(service->WaterfallsSource(), nullptr);
    EXPECT_TRUE(service->ImpressionTargets().empty());
    // Lookups stay valid calls after the failed start: they answer false or null for each of the
    // four units.
    for (const AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
        EXPECT_FALSE(service->IsAdAvailable(unit)) << AdUnitName(unit);
        EXPECT_EQ(service->GetAd(unit), nullptr) << AdUnitName(unit);
    }
}

// Names a type that exists but is a click target, so the refusal comes from the check of its kind
// and not from a failed search.
class CrossPromoServiceWrongSourceTest : public CrossPromoServiceTest {
protected:
    CrossPromoServiceWrongSourceTest()
        : CrossPromoServiceTest(R"("CrossPromo": {"waterfallsSource": "Testing.HighClickTarget"})") {}
};

TEST_F(CrossPromoServiceWrongSourceTest, ASourceOfAnotherKindIsRefused) {
    Testing::LogCapture log;
    service->Initialize();
    EXPECT_TRUE(log.Contains("Could not initialize Cross-Promotion service. The waterfall source instance type is not "
                             "assignable to IWaterfallsSource!"));
    EXPECT_TRUE(service->ClickTargets().empty()) << "targets start only with a source";
}

TEST_F(CrossPromoServiceTest, TargetsAreFoundByTypeAndAskedHighestPriorityFirst) {
    service->Initialize();
    ASSERT_NE(service->WaterfallsSource(), nullptr);
    // No target is handed to the service here; the lists are filled from the registered types.
    // Priorities may be negative and run downwards, so 0 comes before -10 and 80 before -1000.
    std::vector<int> impressions, clicks;
    for (const auto& target : service->ImpressionTargets())
        impressions.push_back(target->Priority());
    for (const auto& target : service->ClickTargets())
        clicks.push_back(target->Priority());
    EXPECT_EQ(impressions, (std::vector<int>{0, -10}));
    EXPECT_EQ(clicks, (std::vector<int>{80, -1000}));
}

TEST_F(CrossPromoServiceTest, ImpressionChainStopsAtTheFirstTargetThatHandlesIt) {
    service->Initialize();
    struct Case {
        bool firstHandles;
        std::vector<std::string> calls;
        bool warned;
    };
    // If impression0 accepts, the chain ends after one call. If it declines, impression-10 is
    // asked too, and as it has no script here it does not accept either, which brings the warning.
    for (const Case& c : {Case{true, {"impression0"}, false}, Case{false, {"impression0", "impression-10"}, true}}) {
        // Clears the calls as well as the behaviours, so the second case does not count the calls
        // of the first.
        ScriptedTargets::Reset();
        ScriptedTargets::behaviours["impression0"] = [&](const DisplayedAdInfo&, TargetResultCallback done) {
            done(c.firstHandles);
        };
        Testing::LogCapture log;
        service->ExecuteImpression(AdUnit::Banner, AtDefault());
        EXPECT_EQ(ScriptedTargets::calls, c.calls);
        EXPECT_EQ(log.Contains("[cp] Could not find suitable target for impression!"), c.warned);
    }
}

// A throw is not treated like a refusal in this chain: impression-10 is not asked. The click chain
// below behaves differently.
TEST_F(CrossPromoServiceTest, ATargetThatThrowsEndsTheImpressionChainWithAnError) {
    service->Initialize();
    ScriptedTargets::behaviours["impression0"] = [](const DisplayedAdInfo&, TargetResultCallback) {
        throw std::runtime_error("target broke");
    };
    Testing::LogCapture log;
    service->ExecuteImpression(AdUnit::Rewarded, AtDefault());
    EXPECT_EQ(ScriptedTargets::calls, std::vector<std::string>{"impression0"});
    EXPECT_TRUE(log.Contains("[cp] Unexpected error while processing impression.\n target broke."));
}

// For clicks a throw counts as not handled, so the chain goes on from click80 to click-1000, which
// accepts. The completion callback belongs to the whole chain and not to a target, hence one call
// after two targets.
TEST_F(CrossPromoServiceTest, AClickTargetThatThrowsPassesTheClickOnAndTheTaskEndsOnce) {
    service->Initialize();
    ScriptedTargets::behaviours["click80"] = [](const DisplayedAdInfo&, TargetResultCallback) {
        throw std::runtime_error("no network");
    };
    ScriptedTargets::behaviours["click-1000"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
    Testing::LogCapture log;
    int done = 0;
    service->ExecuteClickAsync(AdUnit::Interstitial, AtDefault(), [&] { ++done; });
    EXPECT_EQ(ScriptedTargets::calls, (std::vector<std::string>{"click80", "click-1000"}));
    EXPECT_TRUE(log.Contains("[cp] Error when processing click.\nno network"));
    EXPECT_FALSE(log.Contains("Could not find suitable target"));
    EXPECT_EQ(done, 1);

    // With the scripts gone no target accepts. The completion callback still runs, taking the
    // count from 1 to 2, so a caller waiting for the click is not left hanging.
    ScriptedTargets::Reset();
    service->ExecuteClickAsync(AdUnit::Interstitial, AtDefault(), [&] { ++done; });
    EXPECT_TRUE(log.Contains("[cp] Could not find suitable target for invoking click!"));
    EXPECT_EQ(done, 2);
}

// The target keeps its callback and answers after the service has stopped. A false would normally
// pass the impression on to impression-10, so that call's absence shows that the late answer is
// dropped.
TEST_F(CrossPromoServiceTest, AChainThatEndsAfterTheStopTouchesNothing) {
    service->Initialize();
    TargetResultCallback held;
    ScriptedTargets::behaviours["impression0"] = [&](const DisplayedAdInfo&, TargetResultCallback done) {
        held = std::move(done);
    };
    service->ExecuteImpression(AdUnit::Banner, AtDefault());
    service->Deinitialize();
    // Capturing starts after the stop, so lines logged by Deinitialize itself do not spoil the
    // check for an empty log.
    Testing::LogCapture log;
    held(false);
    EXPECT_EQ(ScriptedTargets::calls, std::vector<std::string>{"impression0"});
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(CrossPromoServiceTest, ArgumentsOutsideTheContractAreRefused) {
    service->Initialize();
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Banner, ""));
    // The errors go through the error policy, which only logs them here.
    Testing::LogCapture log;
    EXPECT_EQ(service->GetAd<CrossPromoService>(), nullptr);
    EXPECT_TRUE(log.Contains("Unsupported ad type: Velmora.CrossPromo.CrossPromoService"));
    // One value above and one below the valid range, each through a different getter. Both give
    // null and log the same parameter name, which explains the count of 2.
    EXPECT_EQ(service->GetAdUnitController(static_cast<AdUnit>(9)), nullptr);
    EXPECT_EQ(service->GetAdUnitConfiguration(static_cast<AdUnit>(-1)), nullptr);
    EXPECT_EQ(log.Count("Parameter name: adUnit"), 2u);
    service->GetAdUnitController(AdUnit::Banner)->AdvanceQueue("");
    EXPECT_TRUE(log.Contains("Value cannot be null.\nParameter name: placement"));
    // The earlier errors are still in the capture, so the unknown placement is judged by an
    // unchanged line count and not by an empty log.
    const std::size_t lines = log.Lines().size();
    service->GetAdUnitController(AdUnit::Banner)->AdvanceQueue("nowhere");
    EXPECT_EQ(log.Lines().size(), lines) << "a placement without a queue is no error";
}

TEST_F(CrossPromoServiceTest, AWaterfallMakesOneQueuePerPlacementAndAnAdOnceItsFilesAreIn) {
    service->Initialize();
    const std::string page = Served("page");
    Testing::LogCapture log;
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Banner)) << "no waterfall yet";
    // Two entries name no placement and land in "default", the third goes to "menu", which gives
    // the queue counts 2 and 1 below. All three share one host page.
    Deliver(AdUnit::Banner, {Entry("a", Served("a"), page), Entry("b", Served("b"), page),
                             Entry("c", Served("c"), page, "menu")});
    // Both lines are expected without pumping, so the queues exist when SetWaterfallsData returns;
    // only the files arrive later.
    EXPECT_TRUE(log.Contains("[CP] Received waterfalls for Banner. Entries: 3"));
    EXPECT_TRUE(log.Contains("[CP] Finished setting waterfalls data for Banner"));
    auto* controller = dynamic_cast<AdUnitControllerBase*>(service->GetAdUnitController(AdUnit::Banner));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->QueueOf("default")->Count(), 2u);
    EXPECT_EQ(controller->QueueOf("menu")->Count(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return service->IsAdAvailable(AdUnit::Banner); }));
    // A second wait is needed because availability can turn true while GetAd still gives null, for
    // instance before the host page is there.
    ASSERT_TRUE(PumpUntil([&] { return service->GetAd<Banner>() != nullptr; }));

    const auto first = service->GetAd<Banner>();
    const auto second = service->GetAd<Banner>();
    ASSERT_TRUE(first && second);
    // Each lookup builds a new object with its own identifier, but only an impression moves the
    // rotation, so both describe creative "a".
    EXPECT_NE(first, second);
    EXPECT_NE(first->Identifier(), second->Identifier());
    EXPECT_EQ(first->Identifier().size(), 36u);
    EXPECT_EQ(first->CurrentlyDisplayedAdInfo(), second->CurrentlyDisplayedAdInfo()) << "no impression in between";
    EXPECT_EQ(first->CurrentlyDisplayedAdInfo().promotedAppId, "a");
    EXPECT_EQ(first->LocalHostAssetUrl().empty(), false);
    EXPECT_EQ(service->GetAd<Rewarded>(), nullptr) << "another unit";
}

// Availability does not take the host page into account, whereas building a banner requires one.
// Callers must therefore check the result of GetAd even after a positive answer.
TEST_F(CrossPromoServiceTest, ABannerWithoutHostPageCountsAsAvailableButGivesNoAd) {
    service->Initialize();
    Deliver(AdUnit::Banner, {Entry("a", Served("a"))});
    ASSERT_TRUE(PumpUntil([&] { return service->IsAdAvailable(AdUnit::Banner); }));
    EXPECT_EQ(service->GetAd(AdUnit::Banner), nullptr);
}

TEST_F(CrossPromoServiceTest, AnImpressionMovesThePlacementOnToTheNextCreative) {
    service->Initialize();
    const std::string page = Served("page");
    Deliver(AdUnit::Rewarded, {Entry("a", Served("a"), page), Entry("b", Served("b"), page)});
    auto* controller = dynamic_cast<AdUnitControllerBase*>(service->GetAdUnitController(AdUnit::Rewarded));
    // One creative is prefetched; a further scan takes the second. No lookup before every file is
    // in: one that meets a creative on its way steps past it.
    controller->QueueOf("default")->QueueNextAdForDownload();
    ASSERT_TRUE(PumpUntil([&] {
        // Hits show that the requests were made and a zero count of active downloads that they
        // ended; either one alone could hold too early.
        return creatives.Hits("a") > 0 && creatives.Hits("b") > 0 && creatives.Hits("page") > 0 &&
               service->AssetsDownloadManager()->ActiveDownloads() == 0;
    }));
    ASSERT_EQ(service->GetAd<Rewarded>()->CurrentlyDisplayedAdInfo().promotedAppId, "a");
    ScriptedTargets::behaviours["impression0"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
    // A fresh object for the same creative, since the lookup above made no impression.
    const auto ad = service->GetAd<Rewarded>();
    ad->Impress();
    ad->Impress();
    EXPECT_EQ(ScriptedTargets::calls, std::vector<std::string>{"impression0"}) << "once per object";
    // The index went from 0 to 1 only, so the second Impress on the same object neither called a
    // target nor moved the queue.
    EXPECT_EQ(controller->QueueOf("default")->CurrentAdIndex(), 1);
    ASSERT_TRUE(PumpUntil([&] { return service->GetAd<Rewarded>()->CurrentlyDisplayedAdInfo().promotedAppId == "b"; }));
}

} // namespace
} // namespace Velmora::CrossPromo
