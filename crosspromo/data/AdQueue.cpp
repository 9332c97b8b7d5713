/*
 * Picks the next creative to show for a placement and feeds missing files to the download manager.
 * Scan walks the list from the start and requests files, while GetNextReadyQueueElement looks
 * first at creatives it skipped earlier and then follows the rotation. Both pass over creatives
 * that the filter refuses. Public methods take the queue lock themselves, and Scan and IsReady
 * expect it to be held already.
 */
#include "crosspromo/data/AdQueue.h"

#include "core/logging/Log.h"
#include "crosspromo/data/AdData.h"
#include "crosspromo/data/AssetsDownloadManager.h"

#include <algorithm>

namespace Velmora::CrossPromo {

namespace {
constexpr double PrefetchPriority = 2.0;
}

AdQueue::AdQueue(std::string placementId, std::vector<std::shared_ptr<AdData>> ads,
                 std::shared_ptr<AssetsDownloadManager> downloads, AdFilter canShowAd)
    : placementId_(std::move(placementId)), downloads_(std::move(downloads)), canShowAd_(std::move(canShowAd)),
      queue_(std::move(ads)) {}

std::size_t AdQueue::Count() const {
    const std::lock_guard lock(queueLock_);
    return queue_.size();
}

int AdQueue::CurrentAdIndex() const {
    const std::lock_guard lock(queueLock_);
    return currentAdIndex_;
}

std::vector<int> AdQueue::NotReadyElements() const {
    const std::lock_guard lock(queueLock_);
    return notReadyElements_;
}

// Without a filter nothing is accepted, so such a queue neither downloads nor returns a creative.
bool AdQueue::Accepts(const AdData& ad) const {
    if (!canShowAd_)
        return false;
    AdFilterArgs args;
    args.bundleId = ad.internalIdentifier;
    args.numericId = ad.internalIdentifier;
    args.name = ad.name;
    return canShowAd_(args);
}

void AdQueue::StartDownloadingAssets(int adsDownloadedInAdvance) {
    Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", placementId_);
    // Count releases the lock before the loop, which matters because each scan takes the same
    // non-recursive mutex. With 5 asked for and 3 creatives, 3 scans run.
    const int count = static_cast<int>(Count());
    for (int i = 0; i < std::min(adsDownloadedInAdvance, count); ++i)
        QueueNextAdForDownload();
}

void AdQueue::QueueNextAdForDownload() {
    const std::lock_guard lock(queueLock_);
    Scan();
}

void AdQueue::Scan() {
    if (!downloads_)
        return;
    // A file that is running or failed is not "queued"; the creative joins its request once and
    // the scan passes over it, so one bad file does not hold back the creatives after it.
    for (const auto& ad : queue_) {
        const bool contentReady = ad->ContentAssetReady();
        const bool hostReady = ad->HostAssetReady();
        if (contentReady && hostReady)
            continue;
        if (!Accepts(*ad))
            continue;
        // A new content request does not end the scan at once: the host file is tried first, so
        // one scan can hand over both files of a creative.
        bool queued = false;
        if (!contentReady && !downloads_->IsQueued(ad->remoteContentAssetUrl))
            queued = downloads_->QueueAssetDownload(ad->remoteContentAssetUrl, true, ad, PrefetchPriority);
        if (!hostReady && !downloads_->IsQueued(ad->remoteHostAssetUrl) &&
            downloads_->QueueAssetDownload(ad->remoteHostAssetUrl, false, ad, PrefetchPriority))
            return;
        if (queued)
            return;
    }
}

void AdQueue::Advance() {
    const std::lock_guard lock(queueLock_);
    // The index may run past the end here; the next lookup that gets beyond its readiness gate
    // wraps it to 0.
    ++currentAdIndex_;
    Scan();
}

bool AdQueue::IsReady(int index, bool requireHostContent, bool requireAssetContent, bool remember) {
    const AdData& ad = *queue_[static_cast<std::size_t>(index)];
    // These checks must precede the readiness test, which treats a missing address as ready.
    // Creatives refused here or by the filter are not remembered, only those still waiting for
    // files.
    if (requireHostContent && ad.remoteHostAssetUrl.empty())
        return false;
    if (requireAssetContent && ad.remoteContentAssetUrl.empty())
        return false;
    if (!Accepts(ad))
        return false;
    if (ad.ContentAssetReady() && ad.HostAssetReady())
        return true;
    if (remember && std::find(notReadyElements_.begin(), notReadyElements_.end(), index) == notReadyElements_.end())
        notReadyElements_.push_back(index);
    return false;
}

std::shared_ptr<AdData> AdQueue::GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent) {
    const std::lock_guard lock(queueLock_);
    const int count = static_cast<int>(queue_.size());
    // Until one creative is ready, lookups leave the rotation and the remembered list untouched.
    // Once set, the flag stays set and this search is skipped.
    if (!isAnyAdReady_) {
        for (int i = 0; i < count && !isAnyAdReady_; ++i)
            isAnyAdReady_ = IsReady(i, requireHostContent, requireAssetContent, false);
        if (!isAnyAdReady_)
            return nullptr;
    }
    if (currentAdIndex_ >= count)
        currentAdIndex_ = 0;
    for (auto it = notReadyElements_.begin(); it != notReadyElements_.end(); ++it) {
        const int index = *it;
        if (index < count && IsReady(index, requireHostContent, requireAssetContent, false)) {
            notReadyElements_.erase(it);
            return queue_[static_cast<std::size_t>(index)];
        }
    }
    // With 3 creatives, position 2 lacking files and 0 ready, index 2 is remembered, the position
    // wraps to 0 and creative 0 is returned. When the files of 2 arrive, the loop above returns it
    // while the position stays at 0.
    for (int step = 0; step < count; ++step) {
        const bool remembered = std::find(notReadyElements_.begin(), notReadyElements_.end(), currentAdIndex_) !=
                                notReadyElements_.end();
        if (!remembered && IsReady(currentAdIndex_, requireHostContent, requireAssetContent, true))
            return queue_[static_cast<std::size_t>(currentAdIndex_)];
        currentAdIndex_ = (currentAdIndex_ + 1) % count;
    }
    return nullptr;
}

bool AdQueue::IsNextAdAvailable(bool requireHostContent, bool requireAssetContent) {
    return GetNextReadyQueueElement(requireHostContent, requireAssetContent) != nullptr;
}

} // namespace Velmora::CrossPromo
