#pragma once

#include "core/base/Event.h"
#include "core/files/TargetDirectory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Web {

// Downloads one address into one file on the network thread, reports progress and ends exactly once,
// with `Succeded` or `Failed` followed by `Executed`, however cancellation, time-out and completion
// race. The file is written beside the destination and moved over it only after a complete answer,
// so a failed refresh leaves an earlier copy as it was.
//
// Events run on the network thread, or on the main thread (queued) when DispatchEventsInMainThread
// is set; the state read by handlers (DownloadProgress, Completed, Error, StatusCode) is written
// before each event is raised. Destroying a request cancels its download and raises nothing more.
class FileDownloadRequest {
public:
    // The client's time-out when none above 0 is given, in milliseconds.
    static constexpr std::int32_t DefaultTimeout = 60000;

    // A time-out of 0 or below keeps DefaultTimeout.
    FileDownloadRequest(std::string fileUrl, std::string destinationPath, std::int32_t timeout = 0);
    // destinationPath is relative to the target folder.
    FileDownloadRequest(std::string fileUrl, std::string_view destinationPath,
                        Utility::TargetDirectory targetDirectory, std::int32_t timeout = 0);
    // The file is named after the address's last path segment (everything after its last "/").
    FileDownloadRequest(std::string fileUrl, Utility::TargetDirectory targetDirectory,
                        std::int32_t timeout = 0);
    ~FileDownloadRequest();
    FileDownloadRequest(const FileDownloadRequest&) = delete;
    FileDownloadRequest& operator=(const FileDownloadRequest&) = delete;

    [[nodiscard]] static bool DispatchEventsToMainThreadByDefault();
    static void SetDispatchEventsToMainThreadByDefault(bool value);

    // Fails at once with FileAlreadyExist when the file is there and overwriting is off; otherwise
    // creates the destination's folder and starts the download. A second call does nothing.
    void StartDownload();
    // Ends a running download with WebRequestCanceled; does nothing before the start or after the end.
    void CancelDownload();

    [[nodiscard]] const std::string& FileUrl() const;
    [[nodiscard]] const std::string& DestinationPath() const;
    // Milliseconds without any data after which the download is given up as timed out.
    [[nodiscard]] std::int32_t Timeout() const;

    [[nodiscard]] float DownloadProgress() const;
    [[nodiscard]] bool OverwriteIfExists() const;
    void SetOverwriteIfExists(bool value);
    [[nodiscard]] bool Completed() const;
    // Empty until the download has failed; read it once Completed is true.
    [[nodiscard]] const std::string& Error() const;
    [[nodiscard]] std::int32_t StatusCode() const;
    // A header of the server's answer (names compared ignoring case); none before the download
    // has completed or when the answer did not carry it.
    [[nodiscard]] std::optional<std::string> GetResponseHeader(std::string_view name) const;
    [[nodiscard]] bool DispatchEventsInMainThread() const;
    void SetDispatchEventsInMainThread(bool value);

private:
    struct State;
    std::shared_ptr<State> state_;

public:
    Event<float>& DownloadProgressChangedTo;
    Event<>& DownloadProgressChanged;
    Event<>& Succeded;
    Event<>& Failed;
    Event<>& Executed;
};

} // namespace Velmora::Web
