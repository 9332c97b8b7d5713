#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Velmora {

class CryptographyUtility {
public:
    // The MD5 digest of the text's UTF-8 bytes (or of raw bytes) as 32 lowercase hex digits.
    [[nodiscard]] static std::string MD5(std::string_view text);
    [[nodiscard]] static std::string MD5(std::span<const std::uint8_t> bytes);
    // The SHA-256 digest of the text's UTF-8 bytes as 64 lowercase hex digits.
    [[nodiscard]] static std::string SHA256(std::string_view text);
    // Two hex digits per byte, without separators.
    [[nodiscard]] static std::string ToHex(std::span<const std::uint8_t> bytes, bool upperCase = false);
};

} // namespace Velmora
