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
};

} // namespace Velmora
