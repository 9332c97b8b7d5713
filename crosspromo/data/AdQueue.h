#pragma once

#include "crosspromo/AdFilterArgs.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmora::CrossPromo {

class AdData;
class AssetsDownloadManager;

// The creatives of one placement of one unit, in waterfall order, and the rotation through them.
// A lookup steps over creatives whose files are missing and remembers them, so that one jumps the
// rotation as soon as its files are there; only an impression moves the rotation on.
//
// `queueLock` guards the list, the rotation position and the remembered indices. It is held
// while the download manager's lock is taken, never the other way round.
class AdQueue {
public:
    using AdFilter = std::function<bool(const AdFilterArgs&)>;

    AdQueue(std::string placementId, std::vector<std::shared_ptr<AdData>> ads,
            std::shared_ptr<AssetsDownloadManager> downloads, AdFilter canShowAd);

    [[nodiscard]] const std::string& PlacementId() const { return placementId_; }
    [[nodiscard]] std::size_t Count() const;
    [[nodiscard]] int CurrentAdIndex() const;
    [[nodiscard]] std::vector<int> NotReadyElements() const;

    // Prefetches at waterfall arrival: one scan per creative, at most `adsDownloadedInAdvance`.
    void StartDownloadingAssets(int adsDownloadedInAdvance);
    // One prefetch scan from the start of the list: hands at most one creative to the downloads.
    void QueueNextAdForDownload();
    void Advance();
    [[nodiscard]] std::shared_ptr<AdData> GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);
    [[nodiscard]] bool IsNextAdAvailable(bool requireHostContent, bool requireAssetContent);

private:
    [[nodiscard]] bool Accepts(const AdData& ad) const;
    // Under queueLock.
    [[nodiscard]] bool IsReady(int index, bool requireHostContent, bool requireAssetContent, bool remember);
    void Scan();

    const std::string placementId_;
    const std::shared_ptr<AssetsDownloadManager> downloads_;
    const AdFilter canShowAd_;
    mutable std::mutex queueLock_;
    std::vector<std::shared_ptr<AdData>> queue_;
    int currentAdIndex_ = 0;
    std::vector<int> notReadyElements_;
    bool isAnyAdReady_ = false;
};

} // namespace Velmora::CrossPromo
