#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Serialization {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks). Decoding is strict: only
// alphabet characters, a length that is a multiple of four, padding only at the end and unused
// bits zero, so that every accepted text is exactly what Encode gives for its bytes.
class Base64 {
public:
    [[nodiscard]] static std::string Encode(std::span<const std::uint8_t> bytes);
    // Empty when the text is not canonical Base64.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

} // namespace Velmora::Serialization
