/*
 * Turns the settings gathered on a request into one transfer of the shared HTTP client, and the
 * transfer's result back into a response, events and a callback. Send applies the custom headers
 * through ApplyHeader and starts the transfer; its completion reaches State::OnCompleted, which
 * builds the response, then State::Finalize, which publishes and announces it. A header that
 * cannot be used skips the transfer and goes straight to Finalize. State is shared by the request
 * and the completion, so an answer may arrive after the request object is gone.
 */
#include "core/web/WebRequest.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "core/web/UrlEncodedPayload.h"
#include "core/web/WebEvents.h"
#include "runtime/net/HttpClient.h"
#include "runtime/net/HttpDate.h"
#include "runtime/net/HttpHeaderParser.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

namespace Velmora::Web {

namespace {

// Copied into each request by its constructor, so a change affects only requests created
// afterwards.
std::atomic<bool> dispatchByDefault{false};

using Runtime::Net::EqualsIgnoreCase;

// The result points into the static table, so it stays valid, and it carries the table's spelling:
// "user-agent" finds "User-Agent", which ApplyHeader then compares and sends.
const std::string_view* FindRestrictedHeader(std::string_view name) {
    const auto& names = WebRequest::RestrictedHeaders;
    const auto found = std::find_if(names.begin(), names.end(),
                                    [name](std::string_view known) { return EqualsIgnoreCase(known, name); });
    return found == names.end() ? nullptr : &*found;
}

// Strips spaces only, not tabs, and ignores case: " True " is true, while "1" and "yes" give
// nothing and make ApplyHeader report a problem.
std::optional<bool> ParseBoolean(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (EqualsIgnoreCase(text, "true"))
        return true;
    if (EqualsIgnoreCase(text, "false"))
        return false;
    return std::nullopt;
}

// Applies one custom header the way the request's typed settings would: dates are read and written
// in the HTTP form, Keep-Alive is a switch, Content-Length must be a number (the body's real length
// is what is sent) and Content-Type replaces the request's content type. Returns why the value
// cannot be used, or nothing.
std::optional<std::string> ApplyHeader(const std::string& name, const std::string& value,
                                       Runtime::Net::HttpRequest& request, std::string& contentType) {
    const auto* restricted = FindRestrictedHeader(name);
    if (!restricted) {
        request.headers.push_back({name, value});
        return std::nullopt;
    }
    const std::string_view canonical = *restricted;
    if (canonical == "Date" || canonical == "If-Modified-Since") {
        const auto seconds = Runtime::Net::ParseHttpDate(value);
        if (!seconds)
            return Format("The value \"{0}\" of header {1} is not a date.", value, canonical);
        request.headers.push_back({std::string(canonical), Runtime::Net::FormatHttpDate(*seconds)});
    } else if (canonical == "Keep-Alive") {
        const auto keepAlive = ParseBoolean(value);
        if (!keepAlive)
            return Format("The value \"{0}\" of header {1} is not a boolean.", value, canonical);
        if (!*keepAlive)
            request.headers.push_back({"Connection", "close"});
    } else if (canonical == "Content-Length") {
        std::int64_t length = 0;
        // The end must be reached as well, since from_chars stops at the first character it cannot
        // use: "12a" parses as 12 but is refused. Empty and overflowing text fail through the
        // error code, "-1" through the sign test. The number itself is then dropped.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (error != std::errc{} || end != value.data() + value.size() || length < 0)
            return Format("The value \"{0}\" of header {1} is not a length.", value, canonical);
    } else if (canonical == "Content-Type") {
        contentType = value;
    } else {
        request.headers.push_back({std::string(canonical), value});
    }
    return std::nullopt;
}

} // namespace

struct WebRequest::State : std::enable_shared_from_this<State> {
    Event<> succeeded;
    Event<> failed;
    Event<> executed;
    // Atomic because the caller may change it while the network thread reads it. It is read afresh
    // for each event and for the callback, so a change takes effect between them.
    std::atomic<bool> dispatchEventsInMainThread{false};
    std::atomic<std::shared_ptr<const WebResponse>> response;
    // Written before `response` is published.
    Runtime::Net::HttpHeaders responseHeaders;

    std::mutex mutex; // guards sendCallback and transfer against Abort and the destructor
    SendCallback sendCallback;
    std::shared_ptr<Runtime::Net::Transfer> transfer;

    template <typename... Args> void Raise(const Event<Args...>& event, Args... args) {
        Detail::RaiseEvent(dispatchEventsInMainThread.load(), shared_from_this(), event, args...);
    }

    void Finalize(std::shared_ptr<const WebResponse> result) {
        // Stored before anything is raised, so that handlers already find the answer through
        // Response and GetResponseHeader.
        response.store(result);
        Raise(result->success ? succeeded : failed);
        Raise(executed);
        SendCallback callback;
        {
            // The callback is taken out under the lock but run after it is released; run inside, a
            // callback that calls Abort or GetResponseHeader would block on the same mutex.
            std::lock_guard lock(mutex);
            callback = std::move(sendCallback);
            sendCallback = nullptr;
        }
        if (!callback)
            return;
        if (!dispatchEventsInMainThread.load())
            return callback(*result);
        Utility::ThreadUtility::ExecuteOnMainThread(
            [callback = std::move(callback), result = std::move(result)] { callback(*result); });
    }

    void OnCompleted(const Runtime::Net::TransferResult& result) {
        using Runtime::Net::TransferStatus;
        auto answer = std::make_shared<WebResponse>();
        answer->code = result.httpStatus;
        switch (result.status) {
        case TransferStatus::Completed:
            answer->cachedText = result.body;
            // Only the status decides: 302 counts as success, 404 as failure, and both keep the
            // body set above.
            answer->success = result.httpStatus < 400;
            if (!answer->success)
                answer->message = Detail::HttpErrorMessage(result.httpStatus, result.reason);
            break;
        case TransferStatus::Cancelled:
            answer->message = "The request was aborted: The request was canceled.";
            break;
        default:
            answer->message = result.error;
            break;
        }
        // Must come before Finalize: GetResponseHeader reads these headers without the lock as
        // soon as it sees a stored response.
        responseHeaders = result.headers;
        Finalize(std::move(answer));
    }
};

WebRequest::WebRequest(std::string url)
    : WebRequest(std::move(url), UrlEncodedPayload::CreateFromDictionary()) {}

// The event references bind to members of the shared state, which works because state_ is declared
// ahead of them and so is built first.
WebRequest::WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload)
    : url_(std::move(url)), payload_(std::move(payload)), state_(std::make_shared<State>()),
      Succeeded(state_->succeeded), Failed(state_->failed), Executed(state_->executed) {
    if (!payload_) {
        Exceptions::Throw(ArgumentNullException("payload"));
        // Keeps payload_ non-null should Throw return, because FullUrl and Send use it without a
        // check.
        payload_ = UrlEncodedPayload::CreateFromDictionary();
    }
    contentType_ = payload_->ContentType();
    method_ = payload_->DefaultMethod();
    state_->dispatchEventsInMainThread.store(dispatchByDefault.load());
}

WebRequest::~WebRequest() {
    // Handlers and callback are removed before the cancel, so that the completion it brings about
    // finds nothing left to call. The transfer's own callback keeps the state alive until then.
    state_->succeeded.Clear();
    state_->failed.Clear();
    state_->executed.Clear();
    std::shared_ptr<Runtime::Net::Transfer> transfer;
    {
        std::lock_guard lock(state_->mutex);
        state_->sendCallback = nullptr;
        transfer = state_->transfer;
    }
    if (transfer)
        transfer->Cancel();
}

bool WebRequest::DispatchEventsToMainThreadByDefault() {
    return dispatchByDefault.load();
}
void WebRequest::SetDispatchEventsToMainThreadByDefault(bool value) {
    dispatchByDefault.store(value);
}

bool WebRequest::DispatchEventsInMainThread() const {
    return state_->dispatchEventsInMainThread.load();
}
void WebRequest::SetDispatchEventsInMainThread(bool value) {
    state_->dispatchEventsInMainThread.store(value);
}

std::shared_ptr<const WebResponse> WebRequest::Response() const {
    return state_->response.load();
}

std::string WebRequest::FullUrl() const {
    if (!payload_->AttachToUri() || payload_->Payload().empty())
        return url_;
    std::string query = payload_->Payload();
    // Joins two queries into one: "a?x=1" with the payload "?y=2" becomes "a?x=1&y=2". Without a
    // "?" in the address, the payload is appended unchanged.
    if (query.front() == '?' && url_.find('?') != std::string::npos)
        query.front() = '&';
    return url_ + query;
}

void WebRequest::Send() {
    Send(nullptr);
}

void WebRequest::Send(SendCallback callback) {
    if (sent_) {
        Exceptions::Throw(CoreException(Format("The request to {0} has already been sent.", url_)));
        return;
    }
    // Set before the headers are checked, so a request that fails on a header counts as sent and
    // cannot be sent again.
    sent_ = true;
    {
        std::lock_guard lock(state_->mutex);
        state_->sendCallback = std::move(callback);
    }

    Runtime::Net::HttpRequest request;
    request.url = FullUrl();
    request.method = method_;
    // A negative time-out becomes 0. The same value limits connecting and the whole exchange, so
    // the default allows 10000 ms for both together.
    request.connectTimeout = std::chrono::milliseconds(std::max(0, timeout_));
    request.totalTimeout = request.connectTimeout;
    request.decompress = automaticDecompression_;
    // A working copy: a custom Content-Type replaces it for this request while ContentType() keeps
    // its value, and the header is added just once, after the loop.
    std::string contentType = contentType_;
    for (const auto& [name, value] : customHeaders_) {
        if (auto problem = ApplyHeader(name, value, request, contentType)) {
            auto answer = std::make_shared<WebResponse>();
            answer->message = std::move(*problem);
            // No transfer exists on this path, so the failure is announced from the calling thread
            // and GetResponseHeader finds nothing to wait for.
            return state_->Finalize(std::move(answer));
        }
    }
    if (!contentType.empty())
        request.headers.push_back({"Content-Type", contentType});
    if (!authorization_.empty())
        request.headers.push_back({"Authorization", authorization_});
    if (const auto body = payload_->BinaryData())
        request.body.assign(reinterpret_cast<const char*>(body->data()), body->size());

    Runtime::Net::TransferCallbacks callbacks;
    callbacks.completed = [self = state_](const Runtime::Net::TransferResult& result) {
        self->OnCompleted(result);
    };
    // Held until the transfer is stored, so that a handler already running on the network thread
    // waits here in Abort or GetResponseHeader instead of seeing a null transfer.
    std::lock_guard lock(state_->mutex);
    state_->transfer = Runtime::Net::HttpClient::Shared().Send(std::move(request), std::move(callbacks));
}

void WebRequest::Abort() {
    std::shared_ptr<Runtime::Net::Transfer> transfer;
    {
        std::lock_guard lock(state_->mutex);
        transfer = state_->transfer;
    }
    // Cancelled outside the lock, which Finalize also needs when the cancelled transfer completes.
    if (transfer)
        transfer->Cancel();
}

bool WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Checked when the header is set, so Send meets only well-formed names and values. Send copies
    // the headers, so later changes do not reach a request already sent.
    if (!Runtime::Net::IsValidHeader(name, value)) {
        Log::ErrorFormat(
            "Header \"{0}\" refused: a header name must be a token and its value must not hold line "
            "breaks.",
            name);
        return false;
    }
    if (auto* existing = customHeaders_.Find(name))
        *existing = value;
    else
        customHeaders_.Add(name, value);
    return true;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    std::shared_ptr<Runtime::Net::Transfer> transfer;
    {
        std::lock_guard lock(state_->mutex);
        transfer = state_->transfer;
    }
    if (!transfer)
        return std::nullopt;
    // Inside a handler the response is already there; elsewhere wait for it.
    if (!state_->response.load())
        return Runtime::Net::FindHeader(transfer->Wait().headers, name);
    return Runtime::Net::FindHeader(state_->responseHeaders, name);
}

} // namespace Velmora::Web
