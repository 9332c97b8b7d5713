#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora::Assets {

class IAssetFileDownloadRequest;
using AssetDownloadCallback = std::function<void(const std::shared_ptr<IAssetFileDownloadRequest>& request)>;
using ProgressCallback = std::function<void(float progress)>;

// One download into the cache, as callers see it.
class IAssetFileDownloadRequest {
public:
    virtual ~IAssetFileDownloadRequest() = default;
    [[nodiscard]] virtual bool IsDone() const = 0;
    [[nodiscard]] virtual bool IsSuccessful() const = 0;
    [[nodiscard]] virtual std::int32_t StatusCode() const = 0;
    virtual void SetStatusCode(std::int32_t value) = 0;
    [[nodiscard]] virtual const std::string& Error() const = 0;
    // The full path of the save path in the persistent data folder.
    [[nodiscard]] virtual std::string DestinationPath() const = 0;
    // Where the downloaded file ended up (relative); empty until a download succeeded.
    [[nodiscard]] virtual const std::string& DownloadedFileLocation() const = 0;
    [[nodiscard]] virtual const std::string& FileUrl() const = 0;
    virtual void StartDownload(ProgressCallback downloadProgressChangedTo,
                               AssetDownloadCallback downloadSucceeded,
                               AssetDownloadCallback downloadFailed) = 0;
    virtual void StartDownload() = 0;
    virtual void CancelDownload() = 0;
};

} // namespace Velmora::Assets
