/*
 * Hashes the value's bytes and writes out only the start of the digest, so equal input gives equal
 * text.
 */
#include "core/diagnostics/Redaction.h"

#include "runtime/crypto/Sha256.h"

namespace Velmora::Diagnostics {

std::string Redaction::Redact(std::string_view secret) {
    if (secret.empty())
        return "<empty>";
    static constexpr char Hex[] = "0123456789abcdef";
    const auto digest =
        Runtime::Sha256(std::span(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()));
    std::string text = "#";
    // Each byte yields two digits, high half first: 0x3F becomes "3f".
    for (std::size_t i = 0; i < DigestDigits / 2; ++i) {
        text.push_back(Hex[digest[i] >> 4]);
        text.push_back(Hex[digest[i] & 0xF]);
    }
    return text;
}

} // namespace Velmora::Diagnostics
