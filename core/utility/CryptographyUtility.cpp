/*
 * Hashes text or raw bytes with MD5 or SHA-256 and returns the digest as hex text. Text is hashed
 * as its bytes stand, with no conversion and no terminator.
 */
#include "core/utility/CryptographyUtility.h"

#include "runtime/crypto/Md5.h"
#include "runtime/crypto/Sha256.h"

namespace Velmora {

std::string CryptographyUtility::MD5(std::string_view text) {
    return MD5(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string CryptographyUtility::MD5(std::span<const std::uint8_t> bytes) { return ToHex(Runtime::Md5(bytes)); }

std::string CryptographyUtility::SHA256(std::string_view text) {
    return ToHex(Runtime::Sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

std::string CryptographyUtility::ToHex(std::span<const std::uint8_t> bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        // The high half goes first and leading zeros are kept, so byte 10 gives "0a" and the text
        // is twice as long as the input.
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

} // namespace Velmora
