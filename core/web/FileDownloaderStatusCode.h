#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Velmora::Web {

// The outcome codes of a file download. Stored and compared as plain numbers by the asset service,
// so they stay 32-bit constants rather than an enumeration.
struct FileDownloaderStatusCode {
    static constexpr std::int32_t Success = 0;
    static constexpr std::int32_t UnknownError = 1;
    static constexpr std::int32_t Timeout = 2;
    static constexpr std::int32_t FileSaveFailed = 100;
    static constexpr std::int32_t NoSpaceOnDisk = 101;
    static constexpr std::int32_t FileAlreadyExist = 102;
    static constexpr std::int32_t BadWebRequest = 400;
    static constexpr std::int32_t WebRequestCanceled = 401;
    static constexpr std::int32_t ServerError = 500;

    // 5xx is a server error, 2xx "success" (0), everything else a bad request.
    [[nodiscard]] static std::int32_t AnalyzeHttpStatusCode(std::int32_t httpStatusCode);
    // The text of a listed code; none for any other value.
    [[nodiscard]] static std::optional<std::string_view> GetMessage(std::int32_t statusCode);
};

} // namespace Velmora::Web
