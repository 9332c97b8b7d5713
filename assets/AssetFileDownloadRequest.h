#pragma once

#include "core/facade/IAssetFileDownloadRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Web {
class FileDownloadRequest;
}

namespace Velmora::Assets {

// A file download into the cache (relative to the persistent data folder). On success, on the
// main thread: an earlier copy at the save path and its side file are removed, the file is moved
// to the save path plus the extension of its content type, and only then the side file is written,
// so a side file always describes a file that is there. A failed download leaves an earlier copy
// untouched. Ends exactly once; the request keeps itself alive while its download runs.
class AssetFileDownloadRequest final : public IAssetFileDownloadRequest,
                                       public std::enable_shared_from_this<AssetFileDownloadRequest> {
public:
    AssetFileDownloadRequest(std::string url, std::string relativeSavePath, std::uint32_t version,
                             std::int32_t timeout);
    ~AssetFileDownloadRequest() override;

    [[nodiscard]] bool IsDone() const override { return isDone_; }
    [[nodiscard]] bool IsSuccessful() const override { return isSuccessful_; }
    [[nodiscard]] std::int32_t StatusCode() const override { return statusCode_; }
    void SetStatusCode(std::int32_t value) override { statusCode_ = value; }
    [[nodiscard]] const std::string& Error() const override;
    [[nodiscard]] std::string DestinationPath() const override;
    [[nodiscard]] const std::string& DownloadedFileLocation() const override {
        return downloadedFileLocation_;
    }
    [[nodiscard]] const std::string& FileUrl() const override;
    [[nodiscard]] const std::string& RelativeSavePath() const { return relativeSavePath_; }
    [[nodiscard]] std::uint32_t Version() const { return version_; }
    // The download's own status (a file downloader code).
    [[nodiscard]] std::int32_t DownloadStatusCode() const;

    void StartDownload(ProgressCallback downloadProgressChangedTo, AssetDownloadCallback downloadSucceeded,
                       AssetDownloadCallback downloadFailed) override;
    void StartDownload() override { StartDownload({}, {}, {}); }
    void CancelDownload() override;
    // Marks the request done without (or after) a download; the status is the download's mapped one.
    void Finalize(bool success);

    // Raised before the caller's callbacks, so internal bookkeeping is done when they run.
    std::function<void(float)> internalProgress;
    std::function<void(AssetFileDownloadRequest&)> internalSucceeded;
    std::function<void(AssetFileDownloadRequest&)> internalFailed;

private:
    void OnSucceeded();
    void OnFailed(std::int32_t downloadStatusCode);
    void Notify(bool success);

    std::unique_ptr<Web::FileDownloadRequest> fileDownloadRequest_;
    std::string relativeSavePath_;
    std::uint32_t version_ = 0;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    std::int32_t statusCode_ = 0;
    std::string error_;
    std::string downloadedFileLocation_;
    bool downloadStarted_ = false;
    ProgressCallback progressCallback_;
    AssetDownloadCallback successCallback_;
    AssetDownloadCallback failureCallback_;
    std::shared_ptr<AssetFileDownloadRequest> keepAlive_;
};

} // namespace Velmora::Assets
