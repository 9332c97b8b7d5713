#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Runtime {

// RSA signatures in PKCS#1 v1.5 over SHA-1, the form stores sign purchase receipts with.

// True only when `signature` is a valid signature of `data` under the public key, given as the
// DER bytes of an X.509 SubjectPublicKeyInfo. A key that does not read, or is not RSA, verifies
// nothing.
[[nodiscard]] bool VerifyRsaSha1Signature(std::span<const std::uint8_t> publicKeyDer, std::span<const std::uint8_t> data,
                                          std::span<const std::uint8_t> signature);

// The signature of `data` under a PEM private key (a simulated store's own test key); none when
// the key does not read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> SignRsaSha1(std::string_view privateKeyPem,
                                                                   std::span<const std::uint8_t> data);

} // namespace Runtime
