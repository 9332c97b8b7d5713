/*
 * Runs one HTTP download around a State block that the request object and the transfer's callbacks
 * own together, so a late callback still finds valid memory after the request is gone.
 * StartDownload checks the destination, then gives the network client a progress and a completion
 * callback, both of which lead into State. Failures found before the transfer and results from the
 * network pass the same gate in Succeed and Fail. The error text and response headers are plain
 * members, so other threads may read them only after seeing `completed` true.
 */
#include "core/web/FileDownloadRequest.h"

#include "core/files/FileUtility.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/web/FileDownloaderStatusCode.h"
#include "core/web/WebEvents.h"
#include "runtime/net/HttpClient.h"
#include "runtime/net/HttpHeaderParser.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

namespace Velmora::Web {

namespace {

// Copied into each request by its constructor, so a later change leaves existing requests as they
// are.
std::atomic<bool> dispatchByDefault{false};

constexpr std::string_view kDiskFullLog = "Can't start download, because disk is full";
constexpr std::string_view kDiskFullError = "There is no space on the disk to download the file";

// An exhausted disk quota (EDQUOT) has no std::errc name, so its raw number is compared; it is
// then reported like a full disk.
bool IsDiskFull(const std::error_code& error) {
    return error == std::errc::no_space_on_device || error.value() == EDQUOT;
}

} // namespace

// Raise calls shared_from_this, so a State must be owned by a shared_ptr, as the constructor
// arranges; otherwise raising would throw std::bad_weak_ptr.
struct FileDownloadRequest::State : std::enable_shared_from_this<State> {
    std::string fileUrl;
    std::string destinationPath;
    std::int32_t timeout = DefaultTimeout;

    Event<float> downloadProgressChangedTo;
    Event<> downloadProgressChanged;
    Event<> succeded;
    Event<> failed;
    Event<> executed;

    std::atomic<float> downloadProgress{0.0f};
    std::atomic<bool> overwriteIfExists{false};
    std::atomic<bool> dispatchEventsInMainThread{false};
    std::atomic<bool> completed{false};
    std::atomic<std::int32_t> statusCode{0};
    std::string error;                         // published by the release store to `completed`
    Runtime::Net::HttpHeaders responseHeaders; // likewise
    // Network thread only: the last whole percentage raised, so equal reports raise nothing.
    int lastPercent = -1;

    // The one completion gate: whoever takes it first reports the outcome.
    std::atomic<bool> finishing{false};
    // Set by the first StartDownload and never cleared, so a request cannot be started again even
    // after it failed.
    std::atomic<bool> started{false};

    std::mutex transferMutex; // the transfer is started and cancelled from the callers' threads
    std::shared_ptr<Runtime::Net::Transfer> transfer;

    // The dispatch flag is read at each raise, so changing it during a download applies from the
    // next event on.
    template <typename... Args> void Raise(const Event<Args...>& event, Args... args) {
        Detail::RaiseEvent(dispatchEventsInMainThread.load(), shared_from_this(), event, args...);
    }

    // Turns byte counts into whole percents, rounded down: 512 of 2048 bytes gives 25 and a stored
    // progress of 0.25. A total of 0 or below counts as 0 percent, and more bytes than announced
    // are capped at 100.
    void OnProgress(std::int64_t received, std::int64_t total) {
        const int percent =
            total > 0 ? static_cast<int>(std::min<std::int64_t>(100, received * 100 / total)) : 0;
        // Because lastPercent starts at -1, the first report is raised even at 0 percent. With a
        // total of 1000 bytes, reports of 10 to 19 bytes all give 1, and just the first of them
        // raises.
        if (percent == lastPercent || completed.load())
            return;
        lastPercent = percent;
        downloadProgress.store(static_cast<float>(percent) / 100.0f);
        Raise(downloadProgressChanged);
        Raise(downloadProgressChangedTo, downloadProgress.load());
    }

    // The exchange lets only the first caller of Succeed or Fail through. The status is stored
    // before `completed`, so whoever sees Completed() true also reads the final code.
    void Succeed() {
        if (finishing.exchange(true))
            return;
        statusCode.store(FileDownloaderStatusCode::Success);
        completed.store(true);
        Raise(succeded);
        Raise(executed);
    }

    void Fail(std::string errorMessage, std::int32_t status) {
        if (finishing.exchange(true))
            return;
        // Written after the gate and before `completed`: no second outcome can change the string
        // while someone reads it through Error().
        error = std::move(errorMessage);
        // A failure must not carry the success code. A ConnectionFailed result with HTTP status
        // 200 is mapped to 0 by AnalyzeHttpStatusCode and becomes UnknownError (1) here.
        statusCode.store(status == FileDownloaderStatusCode::Success ? FileDownloaderStatusCode::UnknownError
                                                                     : status);
        completed.store(true);
        Raise(failed);
        Raise(executed);
    }

    // Shared by folder creation in StartDownload and by the transfer's NoSpace result, so both
    // report the same text and code.
    void FailDiskFull() {
        Log::Error(kDiskFullLog);
        Fail(std::string(kDiskFullError), FileDownloaderStatusCode::NoSpaceOnDisk);
    }

    void OnCompleted(const Runtime::Net::TransferResult& result) {
        using Runtime::Net::TransferStatus;
        // Headers must be in place before Succeed or Fail sets `completed`. Once an outcome is
        // taken they stay untouched, since GetResponseHeader may be reading them.
        if (!finishing.load())
            responseHeaders = result.headers;
        // A status of 0 is replaced by 400, which maps to BadWebRequest; a status such as 503 is
        // kept and maps to ServerError.
        const auto httpStatusOrBadRequest = result.httpStatus != 0 ? result.httpStatus : 400;
        switch (result.status) {
        case TransferStatus::Completed:
            // A complete transfer still counts as a failure outside 2xx: 404 ends as BadWebRequest
            // (400) and 503 as ServerError (500).
            if (result.httpStatus >= 200 && result.httpStatus <= 299)
                return Succeed();
            return Fail(Detail::HttpErrorMessage(result.httpStatus, result.reason),
                        FileDownloaderStatusCode::AnalyzeHttpStatusCode(result.httpStatus));
        case TransferStatus::Cancelled:
            return Fail("Request has been cancelled.", FileDownloaderStatusCode::WebRequestCanceled);
        case TransferStatus::TimedOut:
            // The dereference relies on GetMessage having a case for Timeout; without it this
            // would read an empty optional.
            return Fail(std::string(*FileDownloaderStatusCode::GetMessage(FileDownloaderStatusCode::Timeout)),
                        FileDownloaderStatusCode::Timeout);
        case TransferStatus::ConnectionFailed:
        case TransferStatus::InvalidRequest:
            return Fail(result.error,
                        FileDownloaderStatusCode::AnalyzeHttpStatusCode(httpStatusOrBadRequest));
        case TransferStatus::NoSpace:
            return FailDiskFull();
        case TransferStatus::WriteFailed:
            return Fail(Format("Unhandled IO exception during file download.\n{0} ", result.error),
                        FileDownloaderStatusCode::FileSaveFailed);
        // Leaves the switch to share the general failure below with any status value not listed
        // here.
        case TransferStatus::InternalError:
            break;
        }
        Fail(Format("Unhandled exception during file download.\n{0} ", result.error),
             FileDownloaderStatusCode::FileSaveFailed);
    }
};

// The class declares state_ before the event references, so it is built first and they can bind to
// the events inside it. That declaration order must stay.
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         std::int32_t timeout)
    : state_(std::make_shared<State>()), DownloadProgressChangedTo(state_->downloadProgressChangedTo),
      DownloadProgressChanged(state_->downloadProgressChanged), Succeded(state_->succeded),
      Failed(state_->failed), Executed(state_->executed) {
    state_->fileUrl = std::move(fileUrl);
    state_->destinationPath = std::move(destinationPath);
    if (timeout > 0)
        state_->timeout = timeout;
    state_->dispatchEventsInMainThread.store(dispatchByDefault.load());
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string_view destinationPath,
                                         Utility::TargetDirectory targetDirectory, std::int32_t timeout)
    : FileDownloadRequest(std::move(fileUrl),
                          Utility::FileUtility::GetGlobalPathToFile(destinationPath, targetDirectory),
                          timeout) {}

// fileUrl is copied, not moved, because the string_view beside it points into the same string.
// Without a "/", rfind gives npos and npos + 1 wraps to 0, so the whole address becomes the name;
// "a/b/pic.png" gives "pic.png".
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, Utility::TargetDirectory targetDirectory,
                                         std::int32_t timeout)
    : FileDownloadRequest(fileUrl, std::string_view(fileUrl).substr(fileUrl.rfind('/') + 1), targetDirectory,
                          timeout) {}

FileDownloadRequest::~FileDownloadRequest() {
    // Handlers belong to whoever dropped the request: nothing may reach them from now on.
    state_->downloadProgressChangedTo.Clear();
    state_->downloadProgressChanged.Clear();
    state_->succeded.Clear();
    state_->failed.Clear();
    state_->executed.Clear();
    // Comes after the clearing, because a cancelled transfer reports through OnCompleted, which
    // raises Failed and Executed.
    CancelDownload();
}

bool FileDownloadRequest::DispatchEventsToMainThreadByDefault() {
    return dispatchByDefault.load();
}
void FileDownloadRequest::SetDispatchEventsToMainThreadByDefault(bool value) {
    dispatchByDefault.store(value);
}

// Failures found by the checks are reported from inside this call, so handlers should be
// subscribed before it.
void FileDownloadRequest::StartDownload() {
    auto& state = *state_;
    if (state.started.exchange(true)) {
        Log::WarningFormat("The download of {0} has already been started.", state.fileUrl);
        return;
    }
    const std::filesystem::path destination(state.destinationPath);
    std::error_code error;
    // The overwrite flag is read here only; setting it after the start changes nothing in this
    // file's checks. The error_code form of exists returns false instead of throwing when the path
    // cannot be examined.
    if (!state.overwriteIfExists.load() && std::filesystem::exists(destination, error)) {
        state.Fail(
            Format("Destination target file ({0}) exists. Set OverwriteIfExists to true, if you want to "
                   "enable file overwrites.",
                   state.destinationPath),
            FileDownloaderStatusCode::FileAlreadyExist);
        return;
    }
    // A bare file name has no folder to create, and `error` then keeps what exists reported, if it
    // ran. A folder that is already there is not an error.
    if (destination.has_parent_path())
        std::filesystem::create_directories(destination.parent_path(), error);
    if (error) {
        if (IsDiskFull(error))
            return state.FailDiskFull();
        return state.Fail(Format("Unhandled IO exception during file download.\n{0} ", error.message()),
                          FileDownloaderStatusCode::FileSaveFailed);
    }

    Runtime::Net::HttpRequest request;
    request.url = state.fileUrl;
    // The same value limits connecting and silence separately; no limit on the total duration is
    // set here.
    request.connectTimeout = std::chrono::milliseconds(state.timeout);
    request.inactivityTimeout = std::chrono::milliseconds(state.timeout);
    Runtime::Net::TransferCallbacks callbacks;
    // Both callbacks capture state_ instead of `this`, since they may run after the request object
    // is destroyed.
    callbacks.progress = [self = state_](std::int64_t received, std::int64_t total) {
        self->OnProgress(received, total);
    };
    callbacks.completed = [self = state_](const Runtime::Net::TransferResult& result) {
        self->OnCompleted(result);
    };
    // Held until the transfer is stored, so a CancelDownload arriving meanwhile waits and then
    // finds it.
    std::lock_guard lock(state.transferMutex);
    state.transfer =
        Runtime::Net::HttpClient::Shared().Download(std::move(request), destination, std::move(callbacks));
}

// Copies the pointer under the lock but cancels outside it, so Cancel never runs with
// transferMutex held by this call. The outcome is not set here: it arrives through OnCompleted,
// and a result that came first stands.
void FileDownloadRequest::CancelDownload() {
    std::shared_ptr<Runtime::Net::Transfer> transfer;
    {
        std::lock_guard lock(state_->transferMutex);
        transfer = state_->transfer;
    }
    if (transfer)
        transfer->Cancel();
}

const std::string& FileDownloadRequest::FileUrl() const {
    return state_->fileUrl;
}
const std::string& FileDownloadRequest::DestinationPath() const {
    return state_->destinationPath;
}
std::int32_t FileDownloadRequest::Timeout() const {
    return state_->timeout;
}
float FileDownloadRequest::DownloadProgress() const {
    return state_->downloadProgress.load();
}
bool FileDownloadRequest::OverwriteIfExists() const {
    return state_->overwriteIfExists.load();
}
void FileDownloadRequest::SetOverwriteIfExists(bool value) {
    state_->overwriteIfExists.store(value);
}
bool FileDownloadRequest::Completed() const {
    return state_->completed.load();
}
// Checking `completed` first makes the network thread's write to the headers visible here. A
// request refused by StartDownload's own checks has no headers to find.
std::optional<std::string> FileDownloadRequest::GetResponseHeader(std::string_view name) const {
    if (!state_->completed.load())
        return std::nullopt;
    return Runtime::Net::FindHeader(state_->responseHeaders, name);
}

// Does not check `completed` itself, unlike GetResponseHeader. The reference points into State and
// is valid while the request lives.
const std::string& FileDownloadRequest::Error() const {
    return state_->error;
}
// Reads 0 before the end as well as after success, so 0 means success only together with
// Completed().
std::int32_t FileDownloadRequest::StatusCode() const {
    return state_->statusCode.load();
}
bool FileDownloadRequest::DispatchEventsInMainThread() const {
    return state_->dispatchEventsInMainThread.load();
}
void FileDownloadRequest::SetDispatchEventsInMainThread(bool value) {
    state_->dispatchEventsInMainThread.store(value);
}

} // namespace Velmora::Web
