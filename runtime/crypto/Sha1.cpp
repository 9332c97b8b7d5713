/*
 * Hashes all the bytes in one call through OpenSSL's EVP interface, giving raw bytes, not hex
 * text.
 */
#include "runtime/crypto/Sha1.h"

#include <openssl/evp.h>

namespace Runtime {

std::array<std::uint8_t, 20> Sha1(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 20> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr);
    return digest;
}

} // namespace Runtime
