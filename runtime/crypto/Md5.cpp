/*
 * Hashes all the bytes in one call through OpenSSL's EVP interface and returns the raw digest.
 */
#include "runtime/crypto/Md5.h"

#include <openssl/evp.h>

namespace Runtime {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 16> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
    return digest;
}

} // namespace Runtime
