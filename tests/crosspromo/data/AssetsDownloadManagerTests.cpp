/*
 * Runs the download manager against the creatives that the tests publish and checks the limit on
 * active downloads, the sharing of files, the waiting order and the handling of failures. A test
 * queues a URL together with the creative that wants it, then pumps until the file has been handed
 * to that creative. Closing creatives holds downloads in flight so that the running and waiting
 * states can be looked at, and opening it lets them finish. Hits and Order then tell what was
 * really fetched.
 */
#include "crosspromo/data/AssetsDownloadManager.h"

#include "crosspromo/data/AdData.h"
#include "tests/crosspromo/support/CrossPromoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Velmora::CrossPromo {
namespace {

using Testing::CrossPromoDownloads;
using Testing::PumpUntil;

class AssetsDownloadManagerTest : public ::testing::Test, protected CrossPromoDownloads {};

TEST_F(AssetsDownloadManagerTest, RunsAtMostTheLimitAndStartsTheNextWhenOneEnds) {
    std::vector<std::shared_ptr<AdData>> ads;
    // Closed before anything is queued, so the first downloads cannot end and free a slot while
    // the loop is still adding.
    creatives.Close();
    for (int i = 0; i < 8; ++i) {
        const std::string name = "v" + std::to_string(i);
        creatives.Put(name, "bytes of " + name);
        ads.push_back(Creative(name, creatives.Url(name)));
        // The flag is true for a content file and false for a host page; the last argument is the
        // starting priority, where a lower value leaves the queue sooner.
        EXPECT_TRUE(manager->QueueAssetDownload(ads.back()->remoteContentAssetUrl, true, ads.back(), 2));
    }
    ASSERT_TRUE(creatives.WaitForInFlight(3));
    // No limit is set in this test, so 3 is the one the manager came with: v0 to v2 are running
    // and v3 is the first to wait.
    EXPECT_EQ(manager->ActiveDownloads(), 3);
    EXPECT_TRUE(manager->IsQueued(creatives.Url("v3")));
    EXPECT_FALSE(manager->IsQueued(creatives.Url("v0"))) << "a running download is not waiting";
    creatives.Open();
    ASSERT_TRUE(PumpUntil([&] {
        return std::all_of(ads.begin(), ads.end(), [](const auto& ad) { return ad->ContentAssetReady(); });
    }));
    // The highest number in flight over the whole run, so it also covers the slots that were
    // refilled as downloads ended.
    EXPECT_EQ(creatives.MaxInFlight(), 3);
    EXPECT_EQ(manager->ActiveDownloads(), 0);
    for (const auto& ad : ads) {
        EXPECT_TRUE(std::filesystem::exists(ad->LocalContentAssetUrl())) << ad->internalIdentifier;
        EXPECT_EQ(creatives.Hits(ad->internalIdentifier), 1);
    }
}

TEST_F(AssetsDownloadManagerTest, SharedFileIsFetchedOnceAndHandedToEveryCreative) {
    creatives.Put("page", "<html></html>");
    const std::string page = creatives.Url("page");
    const auto first = Creative("a", "", page);
    const auto second = Creative("b", "", page);
    creatives.Close();
    EXPECT_TRUE(manager->QueueAssetDownload(page, false, first, 2));
    ASSERT_TRUE(creatives.WaitForInFlight(1));
    // The result tells whether the creative was taken on for this file: true for a second creative
    // while the request runs, false when the same creative asks again.
    EXPECT_TRUE(manager->QueueAssetDownload(page, false, second, 2)) << "joins the running request";
    EXPECT_FALSE(manager->QueueAssetDownload(page, false, second, 2)) << "joins once";
    // Captured from before the gate opens, because the message is logged when the file is
    // received.
    Testing::LogCapture log;
    creatives.Open();
    ASSERT_TRUE(PumpUntil([&] { return first->HostAssetReady() && second->HostAssetReady(); }));
    EXPECT_EQ(first->LocalHostAssetUrl(), second->LocalHostAssetUrl());
    EXPECT_TRUE(log.Contains("[CP] Received asset " + page + " " + first->LocalHostAssetUrl()));

    const auto late = Creative("c", "", page);
    // No pump follows: the local path is set before the call returns, and the hit count below
    // stays at 1.
    EXPECT_TRUE(manager->QueueAssetDownload(page, false, late, 2));
    EXPECT_EQ(late->LocalHostAssetUrl(), first->LocalHostAssetUrl()) << "an arrived file is handed over at once";
    EXPECT_EQ(creatives.Hits("page"), 1);
}

TEST_F(AssetsDownloadManagerTest, AFileWantedAgainWhileWaitingHalvesItsPriorityAndLeavesFirst) {
    // No slots, so requests stay in the queue and their priorities can be read.
    manager->SetMaximumActiveDownloads(0);
    creatives.Put("early", "e");
    creatives.Put("shared", "s");
    const std::string early = creatives.Url("early");
    const std::string shared = creatives.Url("shared");
    (void)manager->QueueAssetDownload(early, true, Creative("x", early), 2);
    (void)manager->QueueAssetDownload(shared, true, Creative("y", shared), 2);
    // Each further creative that wants the waiting file halves its value: 2.0, then 1.0, then 0.5.
    // The early file has one creative and stays at 2.0.
    EXPECT_EQ(manager->WaitingPriority(shared), 2.0);
    (void)manager->QueueAssetDownload(shared, true, Creative("z", shared), 2);
    EXPECT_EQ(manager->WaitingPriority(shared), 1.0);
    (void)manager->QueueAssetDownload(shared, true, Creative("w", shared), 2);
    EXPECT_EQ(manager->WaitingPriority(shared), 0.5);
    EXPECT_EQ(manager->WaitingPriority(early), 2.0);

    manager->SetMaximumActiveDownloads(1);
    const auto last = Creative("v", early);
    (void)manager->QueueAssetDownload(early, true, last, 2);
    // The extra request brings early to 1.0, still behind shared at 0.5, so with a single slot
    // shared is fetched first although it was queued second. Since early goes last, its arrival
    // means the order is complete.
    ASSERT_TRUE(PumpUntil([&] { return last->ContentAssetReady(); }));
    EXPECT_EQ(creatives.Order(), (std::vector<std::string>{"shared", "early"}));
}

TEST_F(AssetsDownloadManagerTest, FailedOrOversizedFileIsNotTriedAgainAndFreesItsSlot) {
    // One byte over the limit, the smallest size that has to be refused.
    creatives.Put("huge", std::string(AssetsDownloadManager::MaximumAssetBytes + 1, 'x'));
    creatives.Put("fine", "ok");
    manager->SetMaximumActiveDownloads(1);
    Testing::LogCapture log;
    // Nothing was published under this name, so the request fails.
    const auto missing = Creative("m", creatives.Url("missing"));
    const auto huge = Creative("h", creatives.Url("huge"));
    const auto fine = Creative("f", creatives.Url("fine"));
    (void)manager->QueueAssetDownload(missing->remoteContentAssetUrl, true, missing, 2);
    (void)manager->QueueAssetDownload(huge->remoteContentAssetUrl, true, huge, 2);
    (void)manager->QueueAssetDownload(fine->remoteContentAssetUrl, true, fine, 2);
    // All three share one slot and fine is the last in line, so its arrival proves that both
    // failures gave the slot back.
    ASSERT_TRUE(PumpUntil([&] { return fine->ContentAssetReady(); }));
    EXPECT_TRUE(log.Contains("[CP] Could not download asset " + missing->remoteContentAssetUrl));
    EXPECT_TRUE(log.Contains("[CP] Could not download asset " + huge->remoteContentAssetUrl));
    EXPECT_FALSE(missing->ContentAssetReady());
    EXPECT_FALSE(huge->ContentAssetReady());

    // A failed URL is remembered: asking again is refused, nothing is queued and the hit count
    // stays at 1.
    EXPECT_FALSE(manager->QueueAssetDownload(missing->remoteContentAssetUrl, true, missing, 2));
    EXPECT_FALSE(manager->IsQueued(missing->remoteContentAssetUrl));
    EXPECT_EQ(manager->ActiveDownloads(), 0);
    EXPECT_EQ(creatives.Hits("missing"), 1);
}

TEST_F(AssetsDownloadManagerTest, StopEmptiesTheWaitingQueueAndLetsRunningDownloadsFinish) {
    creatives.Put("running", "r");
    creatives.Put("waiting", "w");
    manager->SetMaximumActiveDownloads(1);
    creatives.Close();
    const auto running = Creative("r", creatives.Url("running"));
    const auto waiting = Creative("w", creatives.Url("waiting"));
    (void)manager->QueueAssetDownload(running->remoteContentAssetUrl, true, running, 2);
    (void)manager->QueueAssetDownload(waiting->remoteContentAssetUrl, true, waiting, 2);
    // Waits until the first download is really under way, so that the stop meets one running and
    // one waiting request.
    ASSERT_TRUE(creatives.WaitForInFlight(1));
    manager->StopAllDownloads();
    EXPECT_FALSE(manager->IsQueued(waiting->remoteContentAssetUrl));
    creatives.Open();
    ASSERT_TRUE(PumpUntil([&] { return running->ContentAssetReady(); }));
    EXPECT_EQ(manager->ActiveDownloads(), 0);
    // The freed slot must not pick up the request that the stop removed.
    EXPECT_EQ(creatives.Hits("waiting"), 0);
}

TEST(AssetsDownloadManager, WithoutAnAssetServiceADownloadFailsAndFreesItsSlot) {
    // There is no fixture here to name the main thread, so the test does it.
    Velmora::Utility::ThreadUtility::SetMainThreadId();
    const auto manager = AssetsDownloadManager::Create([] { return static_cast<Assets::IAssetsService*>(nullptr); });
    Testing::LogCapture log;
    const auto ad = CrossPromoDownloads::Creative("a", "https://example.invalid/a.mp4");
    (void)manager->QueueAssetDownload(ad->remoteContentAssetUrl, true, ad, 2);
    // Checked without pumping: the failure and the release of the slot both happen inside the
    // queueing call.
    EXPECT_EQ(manager->ActiveDownloads(), 0);
    EXPECT_TRUE(log.Contains("[CP] Could not download asset https://example.invalid/a.mp4"));
}

} // namespace
} // namespace Velmora::CrossPromo
