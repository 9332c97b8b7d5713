/*
 * Puts the cross-promotion service under contention: one thread hands the banner controller the
 * same waterfall twenty times while the main thread pumps callbacks, looks ads up and reports
 * impressions. The fake source exposes the controller, a local creative server supplies the files,
 * and scripted targets accept the impressions. The test itself asserts only that ads were given
 * out, since the races are for a thread sanitizer to find.
 */
#include "crosspromo/CrossPromoService.h"

#include "crosspromo/ads/Banner.h"
#include "tests/crosspromo/support/CrossPromoFakes.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Velmora::CrossPromo {
namespace {

using Testing::FakeWaterfallSource;
using Testing::ScriptedTargets;

// Waterfalls arrive on another thread (as from the network) while the main thread looks ads up
// and the downloads complete; run under the tsan preset to see the locks hold.
TEST(CrossPromoConcurrency, LookupsWhileWaterfallsArriveAndDownloadsComplete) {
    Testing::CrossPromoDownloads world(R"("CrossPromo": {"waterfallsSource": "Testing.FakeWaterfallSource"})");
    Testing::RegisterCrossPromoOnce();
    ScriptedTargets::Reset();
    ScriptedTargets::behaviours["impression0"] = [](const DisplayedAdInfo&, TargetResultCallback done) { done(true); };
    auto service = std::make_shared<CrossPromoService>(Testing::FakeCrossPromoTypes(), [&] { return &world.assetsService; });
    service->Initialize();
    world.creatives.Put("page", "<html></html>");
    std::vector<WaterfallEntry> entries;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "v" + std::to_string(i);
        world.creatives.Put(name, "bytes " + name);
        WaterfallEntry entry;
        entry.internalId = "app" + std::to_string(i);
        // Even entries go to "default" and odd ones to "other", so v0, v2 and v4 share one
        // placement and v1, v3 and v5 the second.
        entry.targetPlacement = i % 2 == 0 ? "default" : "other";
        entry.hostAssetUrl = world.creatives.Url("page");
        entry.contentAssetsUrl = {{"video", world.creatives.Url(name)}};
        entries.push_back(entry);
    }
    // Fetched once on the main thread; the worker then uses the raw pointer, so the service has to
    // stay initialized until the join.
    IAdUnitController* controller = FakeWaterfallSource::lookup(AdUnit::Banner);
    std::atomic<bool> done{false};
    std::thread network([&] {
        for (int round = 0; round < 20; ++round)
            controller->SetWaterfallsData(entries);
        done = true;
    });
    int ads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An idle download manager alone proves little, as it is also idle before the first request.
    // The loop therefore also waits for the last round and for a hit on v0, with ten seconds as
    // the limit.
    while ((!done || world.creatives.Hits("v0") == 0 || service->AssetsDownloadManager()->ActiveDownloads() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
        (void)service->IsAdAvailable(AdUnit::Banner, "other");
        if (const auto ad = service->GetAd<Banner>()) {
            ++ads;
            ad->Impress();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The join comes before Deinitialize because the worker still uses the controller, the entries
    // and the flag by reference.
    network.join();
    EXPECT_GT(ads, 0);
    service->Deinitialize();
    ScriptedTargets::Reset();
}

} // namespace
} // namespace Velmora::CrossPromo
