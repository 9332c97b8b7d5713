/*
 * Checks how an ad queue picks the next creative while some files have not arrived, how the
 * host-page requirement and the filter narrow that choice, and how prefetch scans put files in
 * line for download. The fixture allows no active downloads, so requests stay waiting where
 * IsQueued can see them and a file counts as arrived when Arrive says so. The last test allows
 * downloads again, without an asset service, to make each of them fail.
 */
#include "crosspromo/data/AdQueue.h"

#include "crosspromo/data/AdData.h"
#include "crosspromo/data/AssetsDownloadManager.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace Velmora::CrossPromo {
namespace {

using Testing::CrossPromoDownloads;

// Queues whose downloads never start (no slot), so a test sets the files that arrived itself.
class AdQueueTest : public ::testing::Test {
protected:
    AdQueueTest() {
        Utility::ThreadUtility::SetMainThreadId();
        // With a limit of 0 a queued request is neither started nor failed.
        manager->SetMaximumActiveDownloads(0);
    }

    // The filter notes each question in asked and answers true for a creative that may be given.
    // It reads installed when it is asked, so a test can change the set between lookups, and it
    // holds this, so a queue must not outlive the fixture.
    AdQueue Make(std::vector<std::shared_ptr<AdData>> ads) {
        return AdQueue("default", std::move(ads), manager, [this](const AdFilterArgs& args) {
            asked.push_back(args);
            return !installed.contains(args.bundleId);
        });
    }
    static std::shared_ptr<AdData> Ad(const std::string& id, bool withHost = true) {
        return CrossPromoDownloads::Creative(id, "https://cdn.invalid/" + id + ".mp4",
                                             withHost ? "https://cdn.invalid/" + id + ".html" : "");
    }
    // The flag is true for the content file and false for the host page. A creative without a
    // remote host page gets none here, and no file is written to disk.
    static void Arrive(const std::shared_ptr<AdData>& ad) {
        ad->SetLocalAssetUrl(true, "/tmp/" + ad->internalIdentifier + ".mp4");
        if (!ad->remoteHostAssetUrl.empty())
            ad->SetLocalAssetUrl(false, "/tmp/" + ad->internalIdentifier + ".html");
    }

    std::shared_ptr<AssetsDownloadManager> manager =
        AssetsDownloadManager::Create([] { return static_cast<Assets::IAssetsService*>(nullptr); });
    std::set<std::string> installed;
    std::vector<AdFilterArgs> asked;
};

TEST_F(AdQueueTest, ANotReadyCreativeIsRememberedAndJumpsTheRotationOnceItsFilesArrive) {
    const auto a = Ad("a");
    const auto b = Ad("b");
    Arrive(a);
    AdQueue queue = Make({a, b});
    queue.Advance();
    ASSERT_EQ(queue.CurrentAdIndex(), 1);
    // The lookup starts at b (index 1), finds its files missing, notes the index and wraps to a at
    // index 0.
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, false), a);
    EXPECT_EQ(queue.NotReadyElements(), std::vector<int>{1});
    EXPECT_EQ(queue.CurrentAdIndex(), 0) << "the rotation moved past b and wrapped";
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, false), a) << "giving does not advance";
    Arrive(b);
    // The remembered b is looked at before the rotation and then forgotten. The rotation itself
    // stayed at 0, so the lookup after this gives a again.
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, false), b);
    EXPECT_TRUE(queue.NotReadyElements().empty());
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, false), a);
}

TEST_F(AdQueueTest, LookupsHonourRequiredFilesAndTheFilter) {
    const auto bare = Ad("bare", false);
    const auto full = Ad("full");
    Arrive(bare);
    Arrive(full);
    struct Case {
        bool requireHost;
        std::set<std::string> installed;
        std::shared_ptr<AdData> expected;
    };
    // With a host page required, bare is passed over although its content has arrived. So in the
    // fourth case, where the filter refuses full, nothing is left.
    const std::vector<Case> cases = {
        {false, {}, bare},
        {true, {}, full},
        {false, {"bare"}, full},
        {true, {"full"}, nullptr},
        {false, {"bare", "full"}, nullptr},
    };
    for (const Case& c : cases) {
        installed = c.installed;
        // A new queue for each case keeps the rotation of the previous one out of the result.
        AdQueue queue = Make({bare, full});
        EXPECT_EQ(queue.GetNextReadyQueueElement(c.requireHost, true), c.expected)
            << "host " << c.requireHost << ", installed " << c.installed.size();
        EXPECT_EQ(queue.IsNextAdAvailable(c.requireHost, true), c.expected != nullptr);
    }
    ASSERT_FALSE(asked.empty());
    // The first question belongs to the first case, where bare heads the queue.
    EXPECT_EQ(asked.front().bundleId, "bare");
    EXPECT_EQ(asked.front().numericId, "bare");
    EXPECT_EQ(asked.front().name, "App bare");
    EXPECT_TRUE(asked.front().advertisingIdentifier.empty());
}

TEST_F(AdQueueTest, PrefetchScansHandOneCreativeEachAndStepOverFilteredOrReadyOnes) {
    const auto ready = Ad("ready");
    const auto filtered = Ad("filtered");
    const auto first = Ad("first", false);
    const auto second = Ad("second");
    Arrive(ready);
    installed = {"filtered"};
    AdQueue queue = Make({ready, filtered, first, second});
    Testing::LogCapture log;
    // A scan for one creative passes ready, which has its files, and filtered, which the filter
    // refuses, and stops at first. The next scan goes on from there and reaches second, queueing
    // both of its files.
    queue.StartDownloadingAssets(1);
    EXPECT_TRUE(log.Contains("[CP] Starting assets prewarm for placement default"));
    EXPECT_TRUE(manager->IsQueued(first->remoteContentAssetUrl));
    EXPECT_FALSE(manager->IsQueued(second->remoteContentAssetUrl));
    EXPECT_FALSE(manager->IsQueued(filtered->remoteContentAssetUrl));
    queue.QueueNextAdForDownload();
    EXPECT_TRUE(manager->IsQueued(second->remoteContentAssetUrl));
    EXPECT_TRUE(manager->IsQueued(second->remoteHostAssetUrl));

    // Asking for two creatives from a queue of one still comes to an end. The count of 2 is one
    // message for each StartDownloadingAssets call, not one for each creative.
    AdQueue single = Make({Ad("only")});
    single.StartDownloadingAssets(2);
    EXPECT_EQ(log.Count("[CP] Starting assets prewarm"), 2u);
}

TEST_F(AdQueueTest, AFailedFileDoesNotHoldBackTheCreativesAfterIt) {
    // Downloads start and fail at once: there is no asset service.
    manager->SetMaximumActiveDownloads(3);
    const auto broken = Ad("broken", false);
    const auto next = Ad("next", false);
    AdQueue queue = Make({broken, next});
    Testing::LogCapture log;
    // The download fails inside this call, so the log can be checked without pumping. The second
    // scan moves on to next, and the third finds two failed files and leaves both alone.
    queue.QueueNextAdForDownload();
    EXPECT_EQ(log.Count("[CP] Could not download asset https://cdn.invalid/broken.mp4"), 1u);
    queue.QueueNextAdForDownload();
    EXPECT_EQ(log.Count("[CP] Could not download asset https://cdn.invalid/next.mp4"), 1u);
    queue.QueueNextAdForDownload();
    EXPECT_EQ(log.Count("[CP] Could not download asset"), 2u) << "no second attempt";
    EXPECT_EQ(queue.GetNextReadyQueueElement(false, false), nullptr);
}

} // namespace
} // namespace Velmora::CrossPromo
