/*
 * Hashes all the bytes in one call through OpenSSL's EVP interface, giving raw bytes, not hex
 * text.
 */
#include "runtime/crypto/Sha256.h"

#include <openssl/evp.h>

namespace Runtime {

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

} // namespace Runtime
