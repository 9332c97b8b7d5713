/*
 * Signs a receipt with a private key from the fixtures and checks that verification succeeds for
 * the matching public key, text and signature, then fails when one of the three is changed. Empty
 * input and input that is no key must give a plain refusal too.
 */
#include "runtime/crypto/RsaSignature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string Fixture(const char* name) {
    std::ifstream file(std::string(ROVANTO_FIXTURES_DIR) + "/purchases/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A view, not a copy: the string has to outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(RsaSignature, VerifiesOnlyWhatTheKeySigned) {
    const auto privateKey = Fixture("store-test-key.pem");
    const auto publicKey = Fixture("store-test-key.pub.der");
    const auto otherKey = Fixture("other-key.pub.der");
    const std::string receipt = R"({"productId":"no_ads","purchaseToken":"tok"})";
    const auto signature = Runtime::SignRsaSha1(privateKey, Bytes(receipt));
    ASSERT_TRUE(signature.has_value());
    // An RSA signature is as long as the key's modulus, and 256 bytes are 2048 bits.
    EXPECT_EQ(signature->size(), 256u);
    EXPECT_TRUE(Runtime::VerifyRsaSha1Signature(Bytes(publicKey), Bytes(receipt), *signature));

    auto tampered = receipt;
    tampered[3] = 'P';
    EXPECT_FALSE(Runtime::VerifyRsaSha1Signature(Bytes(publicKey), Bytes(tampered), *signature));
    auto forged = *signature;
    // Flips a single bit and keeps the length, so the refusal cannot come from a size check.
    forged[10] ^= 1;
    EXPECT_FALSE(Runtime::VerifyRsaSha1Signature(Bytes(publicKey), Bytes(receipt), forged));
    EXPECT_FALSE(Runtime::VerifyRsaSha1Signature(Bytes(otherKey), Bytes(receipt), *signature));
    EXPECT_FALSE(Runtime::VerifyRsaSha1Signature(Bytes(publicKey), Bytes(receipt), {}));
    EXPECT_FALSE(Runtime::VerifyRsaSha1Signature(Bytes(std::string("not a key")), Bytes(receipt), *signature));
    EXPECT_FALSE(Runtime::VerifyRsaSha1Signature({}, Bytes(receipt), *signature));
    EXPECT_FALSE(Runtime::SignRsaSha1("not a key", Bytes(receipt)).has_value());
}

} // namespace
