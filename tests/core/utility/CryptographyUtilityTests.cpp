/*
 * Compares MD5 digests, written as lowercase hexadecimal text, with known reference values, and
 * checks that the byte and text overloads agree.
 */
#include "core/utility/CryptographyUtility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Velmora::CryptographyUtility;

// A text and the digest expected for it, 32 hexadecimal digits for 16 bytes.
struct Vector {
    const char* text;
    const char* digest;
};

class Md5Vectors : public ::testing::TestWithParam<Vector> {};

// RFC 1321, appendix A.5, and a text beyond ASCII (its UTF-8 bytes).
TEST_P(Md5Vectors, MatchTheReference) {
    EXPECT_EQ(CryptographyUtility::MD5(GetParam().text), GetParam().digest);
}

// The row of 80 digits is longer than MD5's 64-byte block, so it needs more than one round of
// block processing. The last row is a single character of two bytes, and both must be hashed.
INSTANTIATE_TEST_SUITE_P(
    Table, Md5Vectors,
    ::testing::Values(Vector{"", "d41d8cd98f00b204e9800998ecf8427e"},
                      Vector{"a", "0cc175b9c0f1b6a831c399e269772661"},
                      Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                      Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                      Vector{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                      Vector{
                          "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                          "57edf4a22be3c955ac49da2e2107b67a"},
                      Vector{"\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"}));

TEST(CryptographyUtility, BytesAndTextAgree) {
    // Holds three bytes without a terminating zero, so the digests match only if the text overload
    // leaves its terminator out too.
    const std::vector<std::uint8_t> bytes{'a', 'b', 'c'};
    EXPECT_EQ(CryptographyUtility::MD5(bytes), CryptographyUtility::MD5("abc"));
}

} // namespace
