#pragma once

#include "runtime/net/HttpTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace Runtime::Net {

// A method or header name: an RFC 9110 token (letters, digits and "!#$%&'*+-.^_`|~").
[[nodiscard]] bool IsToken(std::string_view text);
// A header value may hold anything but CR, LF and NUL, which would end the header early and let the
// rest of the text pose as further headers or a second request.
[[nodiscard]] bool IsValidHeaderValue(std::string_view value);
[[nodiscard]] bool IsValidHeader(std::string_view name, std::string_view value);

[[nodiscard]] bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The value of the first header of that name, compared without regard to case.
[[nodiscard]] std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

// Reads an answer's header block one line at a time, as the server sent it. Every status line
// starts a new block (a redirect, an interim "100 Continue"), so what is left at the end belongs to
// the final answer. Lines that are neither a status line nor a header are skipped.
class HttpHeaderParser {
public:
    void Feed(std::string_view line);

    [[nodiscard]] int Status() const { return status_; }
    [[nodiscard]] const std::string& Reason() const { return reason_; }
    [[nodiscard]] const HttpHeaders& Headers() const { return headers_; }
    [[nodiscard]] HttpHeaders TakeHeaders() { return std::move(headers_); }

private:
    int status_ = 0;
    std::string reason_;
    HttpHeaders headers_;
};

} // namespace Runtime::Net
