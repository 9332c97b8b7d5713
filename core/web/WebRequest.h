#pragma once

#include "core/base/Event.h"
#include "core/tree/OrderedMap.h"
#include "core/web/IWebRequestPayload.h"
#include "core/web/WebResponse.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora::Web {

// One HTTP request: address, payload, headers and time-out are set on the caller's thread, Send
// hands it to the network thread, and the whole answer comes back as a WebResponse with
// `Succeeded` or `Failed`, then `Executed`, then the send callback, exactly once. Answers of 400
// and above fail but keep their text and status. Events run on the network thread, or queued to
// the main thread with DispatchEventsInMainThread. Destroying a request aborts it and raises
// nothing more.
class WebRequest {
public:
    using SendCallback = std::function<void(const WebResponse& response)>;

    static constexpr std::int32_t DefaultTimeout = 10000;
    // Headers the request sets through typed settings rather than as free text.
    static constexpr std::array<std::string_view, 14> RestrictedHeaders = {
        "Accept", "Connection", "Content-Length",    "Content-Type", "Date",
        "Expect", "Host",       "If-Modified-Since", "Keep-Alive",   "Proxy-Connection",
        "Range",  "Referer",    "Transfer-Encoding", "User-Agent"};

    // A GET of the bare address.
    explicit WebRequest(std::string url);
    // Method and content type come from the payload, which must be present.
    WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    [[nodiscard]] static bool DispatchEventsToMainThreadByDefault();
    static void SetDispatchEventsToMainThreadByDefault(bool value);

    void Send();
    void Send(SendCallback callback);
    // Ends a request that is on its way as failed; does nothing otherwise.
    void Abort();
    // Sets or replaces a header. Refuses (logs, returns false) a name that is not a token or a
    // value holding CR or LF, which would smuggle further header lines into the request.
    bool SetRequestHeader(const std::string& name, const std::string& value);
    // The named header of the answer, waiting for it when it has not arrived; none before Send or
    // when the answer has no such header.
    [[nodiscard]] std::optional<std::string> GetResponseHeader(std::string_view name) const;

    [[nodiscard]] const std::string& Url() const { return url_; }
    void SetUrl(std::string url) { url_ = std::move(url); }
    // Url followed by the payload when it goes into the address; "&" joins it to a query Url has.
    [[nodiscard]] std::string FullUrl() const;
    [[nodiscard]] const std::string& ContentType() const { return contentType_; }
    void SetContentType(std::string value) { contentType_ = std::move(value); }
    [[nodiscard]] const std::string& Method() const { return method_; }
    void SetMethod(std::string value) { method_ = std::move(value); }
    // Milliseconds for the whole exchange, connection included; 0 or below waits without limit.
    [[nodiscard]] std::int32_t Timeout() const { return timeout_; }
    void SetTimeout(std::int32_t value) { timeout_ = value; }
    [[nodiscard]] const std::string& Authorization() const { return authorization_; }
    void SetAuthorization(std::string value) { authorization_ = std::move(value); }
    [[nodiscard]] bool DispatchEventsInMainThread() const;
    void SetDispatchEventsInMainThread(bool value);
    [[nodiscard]] bool AutomaticDecompression() const { return automaticDecompression_; }
    void SetAutomaticDecompression(bool value) { automaticDecompression_ = value; }
    [[nodiscard]] const std::shared_ptr<IWebRequestPayload>& Payload() const { return payload_; }
    [[nodiscard]] const OrderedMap<std::string>& CustomHeaders() const { return customHeaders_; }

    [[nodiscard]] bool Sent() const { return sent_; }
    // None until the request has ended.
    [[nodiscard]] std::shared_ptr<const WebResponse> Response() const;
    [[nodiscard]] bool HasResponse() const { return Response() != nullptr; }

private:
    struct State;

    std::string url_;
    OrderedMap<std::string> customHeaders_;
    std::string contentType_;
    std::string method_;
    std::int32_t timeout_ = DefaultTimeout;
    std::string authorization_;
    std::shared_ptr<IWebRequestPayload> payload_;
    bool sent_ = false;
    bool automaticDecompression_ = false;
    std::shared_ptr<State> state_;

public:
    Event<>& Succeeded;
    Event<>& Failed;
    Event<>& Executed;
};

} // namespace Velmora::Web
