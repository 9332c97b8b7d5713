#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmora::Assets {

// The status codes of asset requests, kept as plain numbers like the downloader's.
struct AssetsRequestStatusCode {
    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t UnknownError = 1;
    static constexpr std::int32_t ResourceSaveFailed = 100;
    static constexpr std::int32_t NoSpaceOnDisk = 101;
    static constexpr std::int32_t ResourceLoadFailed = 200;
    static constexpr std::int32_t BadWebRequest = 400;
    static constexpr std::int32_t WebRequestCanceled = 401;
    static constexpr std::int32_t AlreadyDownloading = 402;
    static constexpr std::int32_t ClientClosedRequest = 499;
    static constexpr std::int32_t ServerError = 500;

    // The text of a listed code; none for any other value.
    [[nodiscard]] static std::optional<std::string_view> GetMessage(std::int32_t statusCode);
    // A file downloader code as an asset code: FileAlreadyExist becomes ResourceSaveFailed, codes
    // without an asset meaning (the time-out among them) become UnknownError.
    [[nodiscard]] static std::int32_t AnalyzeFileDownloaderStatusCode(std::int32_t fileDownloaderStatusCode);
};

} // namespace Velmora::Assets
