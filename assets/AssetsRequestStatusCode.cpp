/*
 * Turns asset request status codes into readable text and maps the file downloader's codes onto
 * them, using two stateless switches, so a mapped download result can be passed on for its
 * message.
 */
#include "assets/AssetsRequestStatusCode.h"

#include "core/web/FileDownloaderStatusCode.h"

namespace Velmora::Assets {

// The views point at string literals, so they stay valid for the whole run and callers need not
// copy them.
std::optional<std::string_view> AssetsRequestStatusCode::GetMessage(std::int32_t statusCode) {
    switch (statusCode) {
    case Success:
        return "Loading the resource has loaded successfully.";
    case UnknownError:
        return "Unknown assets request error.";
    case ResourceSaveFailed:
        return "Unknown error while saving the resource on disk.";
    case NoSpaceOnDisk:
        return "Not enough space on disk to save the resource.";
    case ResourceLoadFailed:
        return "Unknown error while loading the resource to memory.";
    case BadWebRequest:
        return "Invalid web request. Check settings of the resource variant in the config.";
    case WebRequestCanceled:
        return "Web request has been cancelled.";
    case AlreadyDownloading:
        return "Already downloading the assets resource by another request.";
    case ClientClosedRequest:
        return "Client closed the request.";
    case ServerError:
        return "Unknown server error.";
    default:
        // An unlisted number, such as 7, yields no text, so callers must check before reading the
        // result.
        return std::nullopt;
    }
}

std::int32_t AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(std::int32_t code) {
    using Web::FileDownloaderStatusCode;
    switch (code) {
    case FileDownloaderStatusCode::Success:
    case FileDownloaderStatusCode::UnknownError:
    case FileDownloaderStatusCode::FileSaveFailed:
    case FileDownloaderStatusCode::NoSpaceOnDisk:
    case FileDownloaderStatusCode::BadWebRequest:
    case FileDownloaderStatusCode::WebRequestCanceled:
    case FileDownloaderStatusCode::ServerError:
        // Returned unchanged, so these codes must have the same numbers in both tables; without
        // the Success case, a finished download would fall through to UnknownError.
        return code;
    case FileDownloaderStatusCode::FileAlreadyExist:
        return ResourceSaveFailed;
    default:
        // The original number is lost here.
        return UnknownError;
    }
}

} // namespace Velmora::Assets
