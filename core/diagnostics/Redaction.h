#pragma once

#include <string>
#include <string_view>

namespace Velmora::Diagnostics {

// Identifiers, tokens and keys (advertising id, push token, purchase token, app keys) never reach
// a log in the clear. They are written as the first 8 hex digits of their SHA-256 instead, so two
// lines about the same value can still be matched. An empty value stays visibly empty.
class Redaction {
public:
    static constexpr std::size_t DigestDigits = 8;

    // "#" followed by 8 lowercase hex digits, or "<empty>".
    [[nodiscard]] static std::string Redact(std::string_view secret);
};

} // namespace Velmora::Diagnostics
