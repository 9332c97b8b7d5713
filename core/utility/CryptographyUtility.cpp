#include "core/utility/CryptographyUtility.h"

#include "runtime/crypto/Md5.h"

namespace Velmora {

std::string CryptographyUtility::MD5(std::string_view text) {
    return MD5(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string CryptographyUtility::MD5(std::span<const std::uint8_t> bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    const auto digest = Runtime::Md5(bytes);
    std::string text;
    text.reserve(digest.size() * 2);
    for (const auto byte : digest) {
        text.push_back(Hex[byte >> 4]);
        text.push_back(Hex[byte & 0xF]);
    }
    return text;
}

} // namespace Velmora
