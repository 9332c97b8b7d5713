#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Runtime::Net {

// Seconds since 1970-01-01 UTC from a date in any of the forms HTTP has used (RFC 1123, RFC 850,
// asctime) and curl's compact one ("19941106 08:49:37 GMT"); none when it is not a date.
[[nodiscard]] std::optional<std::int64_t> ParseHttpDate(std::string_view text);
// The RFC 1123 form headers carry: "Sun, 06 Nov 1994 08:49:37 GMT".
[[nodiscard]] std::string FormatHttpDate(std::int64_t secondsSinceEpoch);

} // namespace Runtime::Net
