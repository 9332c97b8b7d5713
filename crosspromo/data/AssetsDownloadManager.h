#pragma once

#include "crosspromo/data/AssetRequest.h"
#include "crosspromo/data/StablePriorityQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velmora::Assets {
class IAssetsService;
class IAssetFileDownloadRequest;
} // namespace Velmora::Assets

namespace Velmora::CrossPromo {

class AdData;

// Downloads the creatives' files through the asset service's temporary downloads, at most
// `MaximumActiveDownloads` at once, the lowest priority first. Every address is downloaded once
// per run: a finished file is handed to each creative that asks for it later, a failed one is
// not tried again.
//
// `requestLock` guards the request map, the waiting queue and the count of running downloads.
// A queue's lock may be held while it is taken, never the other way round. The asset service is
// main-thread only, so downloads are started on the main thread, outside the lock.
class AssetsDownloadManager : public std::enable_shared_from_this<AssetsDownloadManager> {
public:
    using AssetsServiceLookup = std::function<Assets::IAssetsService*()>;
    // Files above this size count as failed downloads: a creative is a short clip or a picture.
    static constexpr std::uintmax_t MaximumAssetBytes = 20u * 1024u * 1024u;

    // Without a lookup the framework's registered asset service is used.
    static std::shared_ptr<AssetsDownloadManager> Create(AssetsServiceLookup assetsService = {});

    // True while a request for the address waits to start.
    [[nodiscard]] bool IsQueued(const std::string& assetUrl) const;
    // Attaches the creative to the address's request (once), or makes the request. True when the
    // creative joined a request it was not waiting on yet.
    bool QueueAssetDownload(const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& element,
                            double priority);
    // Empties the waiting queue; running downloads finish and are recorded.
    void StopAllDownloads();

    [[nodiscard]] int MaximumActiveDownloads() const;
    void SetMaximumActiveDownloads(int value);
    [[nodiscard]] int ActiveDownloads() const;
    [[nodiscard]] std::optional<double> WaitingPriority(const std::string& assetUrl) const;

private:
    explicit AssetsDownloadManager(AssetsServiceLookup assetsService);

    // Under requestLock: moves waiting requests into free slots; the caller starts them.
    void ProcessNextQueueElement(std::vector<std::string>& toStart);
    void StartDownloads(std::vector<std::string> urls);
    void StartOnMainThread(const std::string& url);
    void OnSucceeded(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& download);
    void OnFailed(const std::string& url);

    AssetsServiceLookup assetsService_;
    mutable std::mutex requestLock_;
    std::map<std::string, std::shared_ptr<AssetRequest>> requests_;
    StablePriorityQueue<std::shared_ptr<AssetRequest>> queue_;
    int activeDownloads_ = 0;
    int maximumActiveDownloads_ = 3;
};

} // namespace Velmora::CrossPromo
