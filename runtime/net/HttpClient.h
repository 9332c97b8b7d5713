#pragma once

#include "runtime/net/HttpTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace Runtime::Net {

// Progress of one transfer: bytes received so far and the announced size (-1 when unknown).
using ProgressCallback = std::function<void(std::int64_t received, std::int64_t total)>;
using CompletionCallback = std::function<void(const TransferResult& result)>;

struct TransferCallbacks {
    ProgressCallback progress;
    CompletionCallback completed;
};

// One running request or download. Every transfer ends exactly once, on the client's thread: with
// its answer, a failure, a time-out or a cancellation, whichever comes first.
class Transfer {
public:
    // Ends the transfer as `Cancelled` unless it has already ended. Safe from any thread.
    void Cancel();
    // True once the transfer has ended and its completion callback has returned.
    [[nodiscard]] bool Done() const;
    // Blocks until Done() and returns the result, which lives as long as this transfer. Must not
    // be called from the transfer's own callbacks.
    [[nodiscard]] const TransferResult& Wait() const;

private:
    friend class HttpClient;
    struct Record;
    explicit Transfer(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    std::shared_ptr<Record> record_;
};

// HTTP over libcurl. All transfers of one client run on its single network thread, driven by one
// curl multi handle, so a stalled server holds up nobody else; callbacks are called on that thread
// and must be short (hand longer work to another thread). Destroying the client cancels what is
// still running, calls back for it, and joins the thread.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client, started on first use and never destroyed (its thread may still be
    // finishing transfers while the process exits).
    static HttpClient& Shared();

    // Sends the request and keeps the whole answer (status, headers, body) for the callback.
    std::shared_ptr<Transfer> Send(HttpRequest request, TransferCallbacks callbacks);

    // Downloads the answer's body into `destination`. It is written to a side file in the same
    // folder and moved over `destination` only once the whole body has arrived with a 2xx status,
    // so a failed or cancelled download never touches an earlier copy; the side file is removed on
    // failure. Answers of 400 and above are not written at all.
    std::shared_ptr<Transfer> Download(HttpRequest request, std::filesystem::path destination,
                                       TransferCallbacks callbacks);

private:
    class Worker;
    std::shared_ptr<Transfer> Start(HttpRequest request, std::filesystem::path destination,
                                    TransferCallbacks callbacks);
    std::unique_ptr<Worker> worker_;
};

} // namespace Runtime::Net
