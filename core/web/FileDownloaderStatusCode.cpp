/*
 * Maps HTTP statuses to download codes and those codes to fixed texts. The two kinds of number
 * look alike but differ: HTTP 401 gives BadWebRequest (400), while download code 401 means
 * cancelled.
 */
#include "core/web/FileDownloaderStatusCode.h"

namespace Velmora::Web {

// Both ends of each range count: 204 gives 0, 503 gives 500, and 0, 302 and 404 give 400.
std::int32_t FileDownloaderStatusCode::AnalyzeHttpStatusCode(std::int32_t httpStatusCode) {
    if (httpStatusCode >= 200 && httpStatusCode <= 299)
        return Success;
    if (httpStatusCode >= 500 && httpStatusCode <= 599)
        return ServerError;
    return BadWebRequest;
}

// The returned views point at string literals, so they need no owner.
std::optional<std::string_view> FileDownloaderStatusCode::GetMessage(std::int32_t statusCode) {
    switch (statusCode) {
    case Success:
        return "File has been successfully downloaded.";
    case UnknownError:
        return "Unknown file downloading error.";
    case Timeout:
        return "Request timed out.";
    case FileSaveFailed:
        return "Unknown error while saving file on disk.";
    case NoSpaceOnDisk:
        return "Not enough space on disk to save file.";
    case FileAlreadyExist:
        return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file "
               "overwrites";
    case BadWebRequest:
        return "Invalid web request.";
    case WebRequestCanceled:
        return "Web request has been cancelled.";
    case ServerError:
        return "Unknown server error.";
    default:
        return std::nullopt;
    }
}

} // namespace Velmora::Web
