/*
 * Fetches creatives' files with a limit on parallel downloads and writes the local paths into the
 * creatives that wait for them. QueueAssetDownload joins or makes a request,
 * ProcessNextQueueElement reserves slots under the lock, and StartDownloads begins the transfers
 * on the main thread after the lock is released. OnSucceeded and OnFailed each give back one slot
 * and pull in the next waiting request, which keeps the queue moving. Requests stay in the map
 * after they end, so the map also serves as the record of what was already fetched.
 */
#include "crosspromo/data/AssetsDownloadManager.h"

#include "core/Core.h"
#include "core/facade/IAssetFileDownloadRequest.h"
#include "core/facade/IAssetsService.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "crosspromo/data/AdData.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Velmora::CrossPromo {

using Utility::ThreadUtility;

std::shared_ptr<AssetsDownloadManager> AssetsDownloadManager::Create(AssetsServiceLookup assetsService) {
    if (!assetsService)
        assetsService = [] { return Core::GetService<Assets::IAssetsService>(); };
    // The constructor is private, so make_shared can't reach it. The object must be owned by a
    // shared_ptr for weak_from_this to work in the callbacks.
    return std::shared_ptr<AssetsDownloadManager>(new AssetsDownloadManager(std::move(assetsService)));
}

AssetsDownloadManager::AssetsDownloadManager(AssetsServiceLookup assetsService)
    : assetsService_(std::move(assetsService)) {}

bool AssetsDownloadManager::IsQueued(const std::string& assetUrl) const {
    const std::lock_guard lock(requestLock_);
    const auto found = requests_.find(assetUrl);
    // Being in the map is not enough, as running, finished and failed requests are there too; only
    // waiting ones are also in the queue.
    return found != requests_.end() && queue_.Contains(found->second);
}

std::optional<double> AssetsDownloadManager::WaitingPriority(const std::string& assetUrl) const {
    const std::lock_guard lock(requestLock_);
    const auto found = requests_.find(assetUrl);
    return found == requests_.end() ? std::nullopt : queue_.PriorityOf(found->second);
}

bool AssetsDownloadManager::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               const std::shared_ptr<AdData>& element, double priority) {
    bool joined = false;
    std::vector<std::string> toStart;
    {
        const std::lock_guard lock(requestLock_);
        if (const auto found = requests_.find(remoteUrl); found != requests_.end()) {
            AssetRequest& request = *found->second;
            // A creative joins once: scans that meet a running or failed file must not grow the list.
            if (std::find(request.elements.begin(), request.elements.end(), element) == request.elements.end()) {
                request.elements.push_back(element);
                joined = true;
            }
            // A finished file is handed over at once. A waiting one gets half the smaller
            // priority: at 2.0, a second request with 2.0 gives 1.0 and a third gives 0.5. A
            // running or failed one has isBeingDownloaded set and is left as it is.
            if (!request.localUrl.empty()) {
                element->SetLocalAssetUrl(isContent, request.localUrl);
            } else if (!request.isBeingDownloaded) {
                // Several creatives wanting one file move it ahead of the others.
                if (const auto old = queue_.PriorityOf(found->second))
                    queue_.UpdatePriority(found->second, std::min(*old * 0.5, priority * 0.5));
            }
        } else {
            auto request = std::make_shared<AssetRequest>();
            request->remoteUrl = remoteUrl;
            request->isContent = isContent;
            request->elements.push_back(element);
            requests_.emplace(remoteUrl, request);
            queue_.Enqueue(request, priority);
            joined = true;
        }
        ProcessNextQueueElement(toStart);
    }
    StartDownloads(std::move(toStart));
    return joined;
}

void AssetsDownloadManager::StopAllDownloads() {
    const std::lock_guard lock(requestLock_);
    queue_.Clear();
}

int AssetsDownloadManager::MaximumActiveDownloads() const {
    const std::lock_guard lock(requestLock_);
    return maximumActiveDownloads_;
}

void AssetsDownloadManager::SetMaximumActiveDownloads(int value) {
    const std::lock_guard lock(requestLock_);
    // A higher limit starts nothing by itself; it applies the next time a request is queued or a
    // download ends. A lower one does not stop running downloads.
    maximumActiveDownloads_ = value;
}

int AssetsDownloadManager::ActiveDownloads() const {
    const std::lock_guard lock(requestLock_);
    return activeDownloads_;
}

void AssetsDownloadManager::ProcessNextQueueElement(std::vector<std::string>& toStart) {
    while (activeDownloads_ < maximumActiveDownloads_ && !queue_.Empty()) {
        // The slot is counted here, before the transfer starts, so another thread can't hand it
        // out again. With a limit of 3, 2 running and 3 waiting, one request moves.
        ++activeDownloads_;
        const auto request = queue_.Dequeue();
        request->isBeingDownloaded = true;
        toStart.push_back(request->remoteUrl);
    }
}

// Must be called without the request lock: on the main thread a start can fail immediately, and
// OnFailed locks the same mutex.
void AssetsDownloadManager::StartDownloads(std::vector<std::string> urls) {
    if (urls.empty())
        return;
    if (ThreadUtility::IsMainThread()) {
        for (const auto& url : urls)
            StartOnMainThread(url);
        return;
    }
    ThreadUtility::ExecuteOnMainThread([weak = weak_from_this(), urls = std::move(urls)] {
        if (const auto self = weak.lock())
            for (const auto& url : urls)
                self->StartOnMainThread(url);
    });
}

void AssetsDownloadManager::StartOnMainThread(const std::string& url) {
    Assets::IAssetsService* assets = assetsService_();
    // A missing service counts as a failed download, because the slot reserved for this address
    // has to be given back.
    if (!assets) {
        OnFailed(url);
        return;
    }
    // The callbacks hold a weak pointer, so a running download does not keep the manager alive and
    // a late result is dropped once it is gone.
    const std::weak_ptr<AssetsDownloadManager> weak = weak_from_this();
    assets->DownloadTemporaryResource(
        url, 1, nullptr,
        [weak](const std::shared_ptr<Assets::IAssetFileDownloadRequest>& download) {
            if (const auto self = weak.lock())
                self->OnSucceeded(download);
        },
        [weak, url](const std::shared_ptr<Assets::IAssetFileDownloadRequest>&) {
            if (const auto self = weak.lock())
                self->OnFailed(url);
        });
}

void AssetsDownloadManager::OnSucceeded(const std::shared_ptr<Assets::IAssetFileDownloadRequest>& download) {
    const std::string url = download ? download->FileUrl() : std::string();
    const std::string path = download ? download->DestinationPath() : std::string();
    std::error_code sizeError;
    const std::uintmax_t bytes = std::filesystem::file_size(path, sizeError);
    // The limit itself is allowed: 20971520 bytes pass, one more fails. OnFailed gives the slot
    // back, so this path must return before the decrement below.
    if (!sizeError && bytes > MaximumAssetBytes) {
        OnFailed(url);
        return;
    }
    Log::InfoFormat("[CP] Received asset {0} {1}", url, path);
    std::vector<std::string> toStart;
    {
        // The path is stored and handed out under one lock. A creative that joins before this is
        // in the list, and one that joins later finds localUrl set, so neither misses the file.
        const std::lock_guard lock(requestLock_);
        if (const auto found = requests_.find(url); found != requests_.end()) {
            AssetRequest& request = *found->second;
            request.localUrl = path;
            for (const auto& element : request.elements)
                element->SetLocalAssetUrl(request.isContent, path);
        } else {
            Log::WarningFormat("[CP] Could not find matching request for url {0}", url);
        }
        // The slot is freed even when no request matches; otherwise the limit would shrink for
        // good.
        --activeDownloads_;
        ProcessNextQueueElement(toStart);
    }
    StartDownloads(std::move(toStart));
}

void AssetsDownloadManager::OnFailed(const std::string& url) {
    std::vector<std::string> toStart;
    {
        const std::lock_guard lock(requestLock_);
        // The request keeps isBeingDownloaded set and localUrl empty, which is what stops a failed
        // address from being queued again.
        --activeDownloads_;
        Log::ErrorFormat("[CP] Could not download asset {0}", url);
        ProcessNextQueueElement(toStart);
    }
    StartDownloads(std::move(toStart));
}

} // namespace Velmora::CrossPromo
