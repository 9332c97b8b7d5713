#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Runtime::Net {

struct HttpHeader {
    std::string name;
    std::string value;
};
using HttpHeaders = std::vector<HttpHeader>;

// One HTTP exchange. Only "http" and "https" addresses are accepted; certificates are always checked
// (chain to a trusted root and a matching host name). A time-out of zero means "none".
struct HttpRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::string body;
    // Until the connection (and the TLS handshake) is up.
    std::chrono::milliseconds connectTimeout{0};
    // For the whole exchange, from the start to the last byte.
    std::chrono::milliseconds totalTimeout{0};
    // Longest time without any byte from the server, counted from the start, so a server that
    // accepts the connection and then stalls is given up on.
    std::chrono::milliseconds inactivityTimeout{0};
    // Offer gzip and deflate and decode such answers.
    bool decompress = false;
    // Follow the answer's redirects (http and https only); when off, a 3xx is the answer.
    bool followRedirects = true;
};

enum class TransferStatus : int {
    // The server answered; `httpStatus` says how. For a download the file is in place only when
    // that status is 2xx.
    Completed = 0,
    Cancelled = 1,
    // The connect or total time-out, or the inactivity watchdog.
    TimedOut = 2,
    // No usable answer: name resolution, connection, TLS, protocol or a connection lost midway.
    ConnectionFailed = 3,
    // The request was refused before anything was sent: bad address, scheme, method or header.
    InvalidRequest = 4,
    // The downloaded file could not be written; `NoSpace` when the disk (or quota) is full.
    WriteFailed = 5,
    NoSpace = 6,
    InternalError = 7,
};

struct TransferResult {
    TransferStatus status = TransferStatus::InternalError;
    // The status of the last answer received (after redirects), 0 when none arrived.
    int httpStatus = 0;
    // The reason phrase of that answer's status line (empty for HTTP/2).
    std::string reason;
    // Why a transfer that is not `Completed` ended, for people.
    std::string error;
    HttpHeaders headers;
    // The answer's body for a request; empty for a download.
    std::string body;
};

} // namespace Runtime::Net
