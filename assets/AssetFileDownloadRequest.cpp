/*
 * Downloads one file into the cache directory and turns the result into a stored file, a side file
 * and a final notification. StartDownload connects the download's events and starts it; success
 * goes to OnSucceeded, which names the file by its content type, and failure to OnFailed. Both end
 * in Finalize, which sets the flags and status, and then Notify, which calls the callbacks.
 * isDone_ guards each handler, so events after the end change nothing.
 */
#include "assets/AssetFileDownloadRequest.h"

#include "assets/AssetsContentTypes.h"
#include "assets/AssetsRequestStatusCode.h"
#include "assets/Cache.h"
#include "core/files/FileUtility.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/utility/ThreadUtility.h"
#include "core/web/FileDownloadRequest.h"
#include "core/web/FileDownloaderStatusCode.h"

namespace Velmora::Assets {

using Utility::FileUtility;

// fileDownloadRequest_ is declared before relativeSavePath_, so it reads the path before the move.
// Swapping those members would hand it a moved-from string.
AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                                                   std::uint32_t version, std::int32_t timeout)
    : fileDownloadRequest_(std::make_unique<Web::FileDownloadRequest>(std::move(url), relativeSavePath,
                                                                      Cache::CacheTargetDirectory, timeout)),
      relativeSavePath_(std::move(relativeSavePath)), version_(version) {
    // With events on the main thread, the handlers use the flags and callbacks without a lock.
    fileDownloadRequest_->SetDispatchEventsInMainThread(true);
    fileDownloadRequest_->SetOverwriteIfExists(true);
}

// Defined here because the header only forward-declares FileDownloadRequest, and unique_ptr needs
// the complete type to delete it.
AssetFileDownloadRequest::~AssetFileDownloadRequest() = default;

const std::string& AssetFileDownloadRequest::Error() const {
    // A save error recorded here wins over the download's own, which knows nothing of the steps
    // after the transfer.
    return error_.empty() ? fileDownloadRequest_->Error() : error_;
}

std::string AssetFileDownloadRequest::DestinationPath() const {
    return FileUtility::GetGlobalPathToFile(relativeSavePath_, Cache::CacheTargetDirectory);
}

const std::string& AssetFileDownloadRequest::FileUrl() const {
    return fileDownloadRequest_->FileUrl();
}

std::int32_t AssetFileDownloadRequest::DownloadStatusCode() const {
    return fileDownloadRequest_->StatusCode();
}

void AssetFileDownloadRequest::StartDownload(ProgressCallback downloadProgressChangedTo,
                                             AssetDownloadCallback downloadSucceeded,
                                             AssetDownloadCallback downloadFailed) {
    // A refused call only logs; the callbacks passed to it are dropped without being called.
    if (isDone_) {
        Log::Error("The download process has already been finalized.");
        return;
    }
    if (downloadStarted_) {
        Log::Error("The download process has already been started");
        return;
    }
    downloadStarted_ = true;
    successCallback_ = std::move(downloadSucceeded);
    failureCallback_ = std::move(downloadFailed);
    // Needs a shared_ptr owner already, or shared_from_this throws. The handlers below capture a
    // bare this, and this reference keeps it valid until Notify.
    keepAlive_ = shared_from_this();
    progressCallback_ = std::move(downloadProgressChangedTo);
    fileDownloadRequest_->DownloadProgressChangedTo.Add([this](float value) {
        if (isDone_)
            return;
        if (internalProgress)
            internalProgress(value);
        if (progressCallback_)
            progressCallback_(value);
    });
    fileDownloadRequest_->Succeded.Add([this] { OnSucceeded(); });
    fileDownloadRequest_->Failed.Add([this] { OnFailed(fileDownloadRequest_->StatusCode()); });
    // Started last, so that an event raised at once finds its handlers and callbacks in place.
    fileDownloadRequest_->StartDownload();
}

void AssetFileDownloadRequest::CancelDownload() {
    fileDownloadRequest_->CancelDownload();
}

// Calls no callback itself. Once it has run, StartDownload is refused, and a status set earlier
// through SetStatusCode is overwritten.
void AssetFileDownloadRequest::Finalize(bool success) {
    isDone_ = true;
    isSuccessful_ = success;
    statusCode_ =
        AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(fileDownloadRequest_->StatusCode());
}

void AssetFileDownloadRequest::OnSucceeded() {
    if (isDone_)
        return;
    const std::string contentType = fileDownloadRequest_->GetResponseHeader("Content-Type").value_or("");
    const std::string extension(AssetsContentTypes::GetFileExtension(contentType));
    // With save path "icons/a" and extension ".png" this gives "icons/a.png"; an empty extension
    // leaves the path as it was.
    const std::string newPath = relativeSavePath_ + extension;
    // error_ is set before OnFailed so that callbacks can read it through Error(). Passing Success
    // marks the failure as one of saving, not of transfer.
    const auto saveFailed = [this](std::string error) {
        Log::Error(error);
        error_ = std::move(error);
        OnFailed(Web::FileDownloaderStatusCode::Success);
    };
    // Checked before anything is deleted, so a missing download costs no earlier copy.
    if (!FileUtility::FileExists(relativeSavePath_, Cache::CacheTargetDirectory))
        return saveFailed(
            Format("Could not create meta file for asset '{0}' in version '{1}'. The file might be "
                   "corrupted.",
                   relativeSavePath_, version_));
    // The earlier copy goes only now that a new one is complete.
    const std::string metaPath = relativeSavePath_ + std::string(Cache::MetaExtension);
    // The old extension may differ from the new one, so clearing newPath alone could leave a stale
    // file. An empty old extension is skipped: that path now holds the new download.
    if (const auto old = Cache::LoadFileMeta(metaPath); old && !old->fileExtension.empty())
        (void)FileUtility::DeleteFile(relativeSavePath_ + old->fileExtension, Cache::CacheTargetDirectory);
    (void)FileUtility::DeleteFile(metaPath, Cache::CacheTargetDirectory);
    // When the paths are equal there is nothing to move, and the delete below would remove the new
    // download itself.
    if (newPath != relativeSavePath_) {
        if (FileUtility::FileExists(newPath, Cache::CacheTargetDirectory))
            (void)FileUtility::DeleteFile(newPath, Cache::CacheTargetDirectory);
        if (!FileUtility::MoveFile(relativeSavePath_, newPath, Cache::CacheTargetDirectory)) {
            (void)FileUtility::DeleteFile(relativeSavePath_, Cache::CacheTargetDirectory);
            return saveFailed(
                Format("Could not move the downloaded asset '{0}' to '{1}'.", relativeSavePath_, newPath));
        }
    }
    if (!Cache::WriteFileMeta(relativeSavePath_, AssetMetadata{version_, contentType, extension})) {
        (void)FileUtility::DeleteFile(newPath, Cache::CacheTargetDirectory);
        return saveFailed(
            Format("Could not create meta file for asset '{0}' in version '{1}'. The file might be "
                   "corrupted.",
                   relativeSavePath_, version_));
    }
    // Changed only after every step has worked and before Notify, so callbacks see the path with
    // its extension in DestinationPath too.
    relativeSavePath_ = newPath;
    downloadedFileLocation_ = newPath;
    Finalize(true);
    Notify(true);
}

void AssetFileDownloadRequest::OnFailed(std::int32_t downloadStatusCode) {
    if (isDone_)
        return;
    // Must precede the override below, because Finalize writes the status mapped from the
    // download's code.
    Finalize(false);
    // Our own save failures come after a complete download, whose status says success.
    if (downloadStatusCode == Web::FileDownloaderStatusCode::Success)
        statusCode_ = AssetsRequestStatusCode::ResourceSaveFailed;
    Notify(false);
}

void AssetFileDownloadRequest::Notify(bool success) {
    // The local reference keeps this object alive through the callbacks, even if they drop the
    // last outside one.
    auto self = std::move(keepAlive_);
    auto internal = std::move(success ? internalSucceeded : internalFailed);
    auto callback = std::move(success ? successCallback_ : failureCallback_);
    // A moved-from std::function has no specified content, so each one is emptied explicitly.
    // Clearing them before the calls also frees whatever they captured, including references back
    // to this request.
    internalSucceeded = {};
    internalFailed = {};
    internalProgress = {};
    progressCallback_ = {};
    successCallback_ = {};
    failureCallback_ = {};
    if (internal)
        internal(*this);
    if (callback)
        callback(shared_from_this());
    // Released after the download's own event has returned.
    if (self)
        Utility::ThreadUtility::AddAwaitingCallback([self = std::move(self)] {});
}

} // namespace Velmora::Assets
