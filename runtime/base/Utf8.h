#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Runtime {

// UTF-8 is the text form of the whole system; these are its one decoder and encoder.

// The code point starting at byte `at` of UTF-8 text and its length in bytes; none for a malformed
// sequence (a stray continuation byte, a cut sequence, an overlong form, a surrogate, above U+10FFFF).
[[nodiscard]] std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8At(std::string_view text,
                                                                           std::size_t at);

// The code points of UTF-8 text; each byte that starts no valid sequence becomes U+FFFD.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t codePoint);

// The length of UTF-8 text in UTF-16 units, as stored formats and .NET widths count it.
[[nodiscard]] std::size_t Utf16Length(std::string_view text);

} // namespace Runtime
