/*
 * Runs HTTP requests and file downloads on one background thread that drives a curl multi handle.
 * A caller's request becomes a shared record, queued under a mutex; the network thread takes it
 * over, validates and configures it, and curl then feeds headers and body back through static
 * callbacks. Success, failure, time-out and cancellation all end in the same function, which frees
 * the curl handle, runs the completion callback and only then marks the record done for waiting
 * threads. The record is shared between the caller's handle and the worker, so either side may let
 * go first.
 */
#include "runtime/net/HttpClient.h"

#include "runtime/base/Log.h"
#include "runtime/net/HttpHeaderParser.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Runtime::Net {

namespace {

using Clock = std::chrono::steady_clock;

// The longest the network thread sleeps when nothing is due; curl's own deadlines and wake-ups
// (new transfers, cancellations) end the wait earlier.
constexpr std::chrono::milliseconds kIdlePoll{1000};

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// An exhausted disk quota counts as a full disk, so both are reported as `NoSpace` rather than
// `WriteFailed`.
bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

void LogCallbackFailure(const char* what) {
    WriteLog(LogLevel::Error, std::string("An HTTP transfer callback threw: ") + what);
}

} // namespace

// Lets callers on any thread interrupt the network thread's wait.
struct Wakeup {
    std::mutex mutex;
    // Null once the worker has stopped. Records hold this struct by shared pointer, so a late
    // Cancel() finds the null instead of a freed handle.
    CURLM* multi = nullptr; // guarded by mutex
    void Wake() {
        std::lock_guard lock(mutex);
        if (multi)
            curl_multi_wakeup(multi);
    }
};

// What the network thread keeps of one transfer. The fields below `mutex` are shared with the
// caller's threads; everything after `easy` belongs to the network thread alone.
struct Transfer::Record {
    HttpRequest request;
    std::filesystem::path destination;
    bool download = false;
    TransferCallbacks callbacks;

    std::atomic<bool> cancelRequested{false};
    // Reaches the network thread to wake it; cleared when the client goes away.
    std::shared_ptr<Wakeup> wakeup;

    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    bool done = false; // guarded by mutex
    // Written by the network thread before `done` is set under the mutex. A reader that has seen
    // `done` under that mutex may go on using the result without the lock, since it no longer
    // changes.
    TransferResult result;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpHeaderParser parser;
    std::string body;
    // Not empty means that End() still has a file to delete; Commit() clears it after the rename.
    std::filesystem::path sidePath;
    int sideFile = -1;
    // Set by OnBody() when a write to the side file fails, so that EndWithCode() can tell a disk
    // error from curl's other write errors.
    int writeErrno = 0;
    std::int64_t received = 0;
    Clock::time_point lastActivity;
    // curl keeps a pointer to this buffer and to the record itself, so the record must stay at one
    // address until its easy handle is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

void Transfer::Cancel() {
    // The flag is set before the wake-up, so the woken thread finds it in Sweep(). This call does
    // not wait for the end, and a transfer that finishes first keeps its own result.
    record_->cancelRequested.store(true);
    if (record_->wakeup)
        record_->wakeup->Wake();
}

bool Transfer::Done() const {
    std::lock_guard lock(record_->mutex);
    return record_->done;
}

const TransferResult& Transfer::Wait() const {
    std::unique_lock lock(record_->mutex);
    record_->ended.wait(lock, [&] { return record_->done; });
    return record_->result;
}

class HttpClient::Worker {
public:
    Worker() : wakeup_(std::make_shared<Wakeup>()) {
        // curl's global set-up is per process, while there may be several clients, hence the once
        // flag.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        wakeup_->multi = multi_;
        // Started last, because Run() uses the multi handle at once.
        thread_ = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // The order matters from here: the thread must be joined before the handle goes, since
        // Run() uses it and ends the remaining transfers, which detaches their easy handles. The
        // pointer is then cleared under its mutex, so that no Cancel() can be inside
        // curl_multi_wakeup during the cleanup.
        wakeup_->Wake();
        thread_.join();
        {
            std::lock_guard lock(wakeup_->mutex);
            wakeup_->multi = nullptr;
        }
        curl_multi_cleanup(multi_);
    }

    void Enqueue(std::shared_ptr<Transfer::Record> record) {
        // Set before the record is queued, and so before the caller gets a Transfer on which to
        // call Cancel().
        record->wakeup = wakeup_;
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(record));
        }
        wakeup_->Wake();
    }

private:
    using RecordPtr = std::shared_ptr<Transfer::Record>;

    void Run() {
        for (;;) {
            std::vector<RecordPtr> incoming;
            bool stopping = false;
            {
                std::lock_guard lock(mutex_);
                // Only the swap happens under the lock. Begin() can end a transfer and run its
                // completion callback, and a callback that sends another request locks this same
                // mutex in Enqueue().
                incoming.swap(pending_);
                stopping = stopping_;
            }
            for (auto& record : incoming)
                Begin(std::move(record));
            // Checked after Begin() has taken the queued records, so that requests which never got
            // to run are also ended as cancelled and called back. Each End() removes the front
            // record, which ends the loop.
            if (stopping) {
                while (!active_.empty())
                    End(active_.front(), TransferStatus::Cancelled, "The HTTP client was shut down.");
                return;
            }
            Sweep();
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer::Record* raw = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
                const auto found = std::find_if(active_.begin(), active_.end(),
                                                [raw](const RecordPtr& r) { return r.get() == raw; });
                // The result code is passed by value because ending the transfer removes its easy
                // handle, after which `message` must not be read.
                if (found != active_.end())
                    EndWithCode(*found, message->data.result);
            }
            // A wake-up sent while this thread was busy is remembered by curl and makes this call
            // return at once, so a request queued during the steps above is not delayed.
            curl_multi_poll(multi_, nullptr, 0, static_cast<int>(NextWait().count()), nullptr);
        }
    }

    // Cancellations and the inactivity watchdog.
    void Sweep() {
        const auto now = Clock::now();
        // The index moves on only when the record stays: End() erases it from `active_`, which
        // puts the next one in the same slot.
        for (std::size_t i = 0; i < active_.size();) {
            const auto& record = active_[i];
            const auto limit = record->request.inactivityTimeout;
            if (record->cancelRequested.load()) {
                End(record, TransferStatus::Cancelled, "The transfer was cancelled.");
            } else if (limit.count() > 0 && now - record->lastActivity > limit) {
                End(record, TransferStatus::TimedOut,
                    "No data received for " + std::to_string(limit.count()) + " ms.");
            } else {
                ++i;
            }
        }
    }

    // Finds how long the thread may sleep before an inactivity limit runs out. With a 500 ms limit
    // and 199.6 ms of silence, 300.4 ms remain, which rounds up to 301, and the extra millisecond
    // makes 302. That extra is there because Sweep() wants the limit exceeded, not just reached. A
    // deadline already past gives 1 ms, and a limit of zero or less is ignored.
    std::chrono::milliseconds NextWait() const {
        auto wait = kIdlePoll;
        const auto now = Clock::now();
        for (const auto& record : active_) {
            const auto limit = record->request.inactivityTimeout;
            if (limit.count() <= 0)
                continue;
            const auto due = std::chrono::ceil<std::chrono::milliseconds>(record->lastActivity + limit - now);
            wait = std::min(wait, std::max(due + std::chrono::milliseconds(1), std::chrono::milliseconds(1)));
        }
        return wait;
    }

    void Begin(RecordPtr record) {
        // Added before any check, because OpenSideFile() looks its record up in `active_` when it
        // fails. Every early return below goes through End(), so even a rejected request gets its
        // callback.
        active_.push_back(record);
        if (record->cancelRequested.load())
            return End(record, TransferStatus::Cancelled, "The transfer was cancelled.");
        const auto& request = record->request;
        if (!IsToken(request.method))
            return End(record, TransferStatus::InvalidRequest,
                       "Invalid HTTP method \"" + request.method + "\".");
        for (const auto& header : request.headers)
            if (!IsValidHeader(header.name, header.value))
                return End(record, TransferStatus::InvalidRequest,
                           "Invalid HTTP header \"" + header.name +
                               "\": names must be tokens and values must not "
                               "hold line breaks.");
        // Comes after the checks, so that a malformed method or header creates no file. On failure
        // OpenSideFile() has already ended the transfer.
        if (record->download && !OpenSideFile(*record))
            return;

        CURL* easy = curl_easy_init();
        if (!easy)
            return End(record, TransferStatus::InternalError, "Could not create an HTTP transfer.");
        record->easy = easy;
        if (const auto failure = Configure(*record); !failure.empty())
            return End(record, TransferStatus::InvalidRequest, failure);
        // The inactivity clock starts here and is reset only by incoming headers or body, so
        // connecting and sending the request count towards the limit as well.
        record->lastActivity = Clock::now();
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK)
            return End(record, TransferStatus::InternalError, "Could not start an HTTP transfer.");
    }

    // Returns why the request cannot be sent, or nothing.
    static std::string Configure(Transfer::Record& record) {
        CURL* easy = record.easy;
        const auto& request = record.request;
        // Lets Run() get from a finished easy handle back to its record.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &record);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, record.errorBuffer);
        // Keeps curl from using signals for time-outs, which is needed in a program with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        if (curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) != CURLE_OK)
            return "Invalid address \"" + request.url + "\".";
        // An address from outside must not reach local files or other protocols, not even by a
        // redirect.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 50L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // For curl, zero means its default connect time-out here, but no limit at all for the
        // total time-out below.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
        if (request.decompress)
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        // Makes curl fail on a status of 400 or above without delivering the body. EndWithCode()
        // still treats that as an answer: a 404 ends as `Completed` with `httpStatus` 404, and the
        // destination is left alone.
        if (record.download)
            curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &record);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &record);

        const bool hasBody = !request.body.empty();
        if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (hasBody || request.method == "POST") {
            // The size has to be set before the copy, as curl copies that many bytes; otherwise it
            // would stop at the first zero byte. A POST with an empty body comes here too, and so
            // announces a length of 0.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
        // Setting post fields turns the request into a POST, so the method's name is put back for
        // others: a PUT with a body is sent as PUT, and so is a GET with a body as GET. Without a
        // body, a DELETE is a plain GET request under another name.
        if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        else if (request.method == "GET" && hasBody)
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");

        bool hasExpect = false;
        for (const auto& header : request.headers) {
            hasExpect = hasExpect || EqualsIgnoreCase(header.name, "Expect");
            // "Name;" is curl's way to send a header with an empty value.
            const auto line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            record.headerList = curl_slist_append(record.headerList, line.c_str());
        }
        // No "100-continue" round trip for bodies unless the caller asks for one.
        if (!hasExpect)
            record.headerList = curl_slist_append(record.headerList, "Expect:");
        // curl does not copy this list, so it must live until End() has cleaned up the easy
        // handle.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, record.headerList);
        return {};
    }

    bool OpenSideFile(Transfer::Record& record) {
        auto pattern = record.destination.string() + ".XXXXXX.part";
        // Replaces the six X's in place and opens a new file, for example "a.zip.k3Tz9Q.part"; 5
        // is the length of ".part". The unique name keeps two downloads to the same destination
        // from writing into one file.
        const int fd = mkostemps(pattern.data(), 5, O_CLOEXEC);
        if (fd < 0) {
            // Saved first, because building the message may change errno.
            const int error = errno;
            End(ActiveRecord(record),
                IsDiskFull(error) ? TransferStatus::NoSpace : TransferStatus::WriteFailed,
                "Could not create \"" + pattern + "\": " + ErrnoText(error));
            return false;
        }
        record.sideFile = fd;
        record.sidePath = pattern;
        return true;
    }

    // The record must be in `active_`, as the search result is dereferenced unchecked.
    const RecordPtr& ActiveRecord(const Transfer::Record& record) const {
        return *std::find_if(active_.begin(), active_.end(),
                             [&](const RecordPtr& r) { return r.get() == &record; });
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& record = *static_cast<Transfer::Record*>(user);
        const std::size_t length = size * count;
        // Updated before the status check, so a body that gets dropped still counts as activity.
        record.lastActivity = Clock::now();
        if (record.download) {
            // Only a 2xx body is the file; anything else (a redirect without a target, say) is dropped.
            long status = 0;
            curl_easy_getinfo(record.easy, CURLINFO_RESPONSE_CODE, &status);
            if (status < 200 || status > 299)
                return length;
            // write() may take only part of the data: if it accepts 10000 of 16384 bytes, the next
            // pass writes the remaining 6384 from offset 10000. A result of 0 becomes EIO, so the
            // loop cannot spin forever.
            for (std::size_t written = 0; written < length;) {
                const auto n = ::write(record.sideFile, data + written, length - written);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    record.writeErrno = n < 0 ? errno : EIO;
                    return CURL_WRITEFUNC_ERROR;
                }
                written += static_cast<std::size_t>(n);
            }
        } else {
            record.body.append(data, length);
        }
        record.received += static_cast<std::int64_t>(length);
        if (record.callbacks.progress) {
            curl_off_t total = -1;
            curl_easy_getinfo(record.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            // An exception must not unwind through curl's C code. It is logged, and the transfer
            // goes on.
            try {
                record.callbacks.progress(record.received, total);
            } catch (const std::exception& e) {
                LogCallbackFailure(e.what());
            } catch (...) {
                LogCallbackFailure("an unknown error");
            }
        }
        return length;
    }

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& record = *static_cast<Transfer::Record*>(user);
        const std::size_t length = size * count;
        record.lastActivity = Clock::now();
        record.parser.Feed(std::string_view(data, length));
        return length;
    }

    void EndWithCode(const RecordPtr& record, CURLcode code) {
        long status = 0;
        // Read while the easy handle still exists. End() copies the status from the record, so
        // failures after the response began can carry it too.
        curl_easy_getinfo(record->easy, CURLINFO_RESPONSE_CODE, &status);
        record->result.httpStatus = static_cast<int>(status);
        // curl leaves the buffer empty when it has no details; the general text for the code is
        // used then.
        const std::string detail = record->errorBuffer[0] ? record->errorBuffer : curl_easy_strerror(code);
        switch (code) {
        case CURLE_OK:
        case CURLE_HTTP_RETURNED_ERROR:
            return Commit(record);
        case CURLE_OPERATION_TIMEDOUT:
            return End(record, TransferStatus::TimedOut, detail);
        case CURLE_WRITE_ERROR:
            if (record->writeErrno != 0)
                return End(record,
                           IsDiskFull(record->writeErrno) ? TransferStatus::NoSpace
                                                          : TransferStatus::WriteFailed,
                           "Could not write \"" + record->sidePath.string() +
                               "\": " + ErrnoText(record->writeErrno));
            return End(record, TransferStatus::InternalError, detail);
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return End(record, TransferStatus::InvalidRequest, detail);
        case CURLE_OUT_OF_MEMORY:
            return End(record, TransferStatus::InternalError, detail);
        // Name lookup, connection, TLS and broken-off transfers all land here, as do too many
        // redirects.
        default:
            return End(record, TransferStatus::ConnectionFailed, detail);
        }
    }

    // A complete answer: a download's file takes the place of the old one only now.
    void Commit(const RecordPtr& record) {
        const int status = record->result.httpStatus;
        if (record->download && status >= 200 && status < 300) {
            int error = 0;
            // The data is flushed before the rename, so that a system crash should not leave the
            // destination's name on an incomplete file. The first error is kept, and any error
            // skips the rename; End() then deletes the side file.
            if (::fsync(record->sideFile) != 0)
                error = errno;
            if (::close(record->sideFile) != 0 && error == 0)
                error = errno;
            // Keeps End() from closing the number again, which another thread may have been given
            // for a new file by then.
            record->sideFile = -1;
            std::error_code renameError;
            if (error == 0)
                std::filesystem::rename(record->sidePath, record->destination, renameError);
            if (error == 0 && renameError)
                error = renameError.value();
            if (error != 0)
                return End(record, IsDiskFull(error) ? TransferStatus::NoSpace : TransferStatus::WriteFailed,
                           "Could not save \"" + record->destination.string() + "\": " + ErrnoText(error));
            record->sidePath.clear();
        }
        End(record, TransferStatus::Completed, {});
    }

    // The one place a transfer ends: releases curl and the side file, publishes the result and calls
    // back once.
    void End(const RecordPtr& recordRef, TransferStatus status, std::string error) {
        const RecordPtr record = recordRef; // the reference may point into active_
        active_.erase(std::remove(active_.begin(), active_.end(), record), active_.end());
        // An easy handle has to leave the multi handle before it is cleaned up, and the header
        // list is freed only after that.
        if (record->easy) {
            curl_multi_remove_handle(multi_, record->easy);
            curl_easy_cleanup(record->easy);
            record->easy = nullptr;
        }
        curl_slist_free_all(record->headerList);
        record->headerList = nullptr;
        if (record->sideFile >= 0)
            ::close(record->sideFile);
        record->sideFile = -1;
        if (!record->sidePath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(record->sidePath, ignored);
        }

        TransferResult result;
        result.status = status;
        result.httpStatus = record->result.httpStatus;
        // The reason phrase is taken only if the parser's last status line matches the reported
        // code, so that a code is not paired with the text of another response.
        if (record->parser.Status() == result.httpStatus)
            result.reason = record->parser.Reason();
        result.headers = record->parser.TakeHeaders();
        result.body = std::move(record->body);
        result.error = std::move(error);

        auto completed = std::move(record->callbacks.completed);
        // Drops what the callbacks captured. Otherwise a callback holding its own Transfer would
        // keep the record alive in a cycle.
        record->callbacks = {};
        record->result = std::move(result);
        if (completed) {
            try {
                completed(record->result);
            } catch (const std::exception& e) {
                LogCallbackFailure(e.what());
            } catch (...) {
                LogCallbackFailure("an unknown error");
            }
        }
        {
            std::lock_guard lock(record->mutex);
            // Set after the completion callback, whether it returned or threw, so a thread
            // released from Wait() can rely on the callback being over.
            record->done = true;
        }
        record->ended.notify_all();
    }

    CURLM* multi_ = nullptr;
    std::shared_ptr<Wakeup> wakeup_;
    std::thread thread_;

    std::mutex mutex_; // guards pending_ and stopping_, shared with the callers' threads
    std::vector<RecordPtr> pending_;
    bool stopping_ = false;

    std::vector<RecordPtr> active_; // network thread only
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}

// Defined here because destroying `worker_` needs the full Worker type, which the header only
// declares.
HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Shared() {
    static auto* const client = new HttpClient();
    return *client;
}

std::shared_ptr<Transfer> HttpClient::Send(HttpRequest request, TransferCallbacks callbacks) {
    return Start(std::move(request), {}, std::move(callbacks));
}

std::shared_ptr<Transfer> HttpClient::Download(HttpRequest request, std::filesystem::path destination,
                                               TransferCallbacks callbacks) {
    return Start(std::move(request), std::move(destination), std::move(callbacks));
}

std::shared_ptr<Transfer> HttpClient::Start(HttpRequest request, std::filesystem::path destination,
                                            TransferCallbacks callbacks) {
    auto record = std::make_shared<Transfer::Record>();
    record->request = std::move(request);
    // Must be read before the path is moved on the next line. An empty destination means the body
    // is kept in memory, even when the call came through Download().
    record->download = !destination.empty();
    record->destination = std::move(destination);
    record->callbacks = std::move(callbacks);
    auto transfer = std::shared_ptr<Transfer>(new Transfer(record));
    worker_->Enqueue(std::move(record));
    return transfer;
}

} // namespace Runtime::Net
