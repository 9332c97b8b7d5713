/*
 * Checks UTF-8 decoding, encoding and UTF-16 length on valid text and on malformed bytes.
 */
#include "runtime/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Runtime;

TEST(Utf8, RoundTripsAndBadBytesBecomeReplacements) {
    // Four 2-byte letters, two spaces, one 3-byte and one 4-byte character: 8 code points.
    const std::string text = "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xE2\x82\xAC \xF0\x9F\x9A\x97";
    const auto decoded = DecodeUtf8(text);
    EXPECT_EQ(decoded.size(), 8u);
    std::string encoded;
    for (char32_t c : decoded)
        AppendUtf8(encoded, c);
    EXPECT_EQ(encoded, text);
    // The literal is split because a hex escape would swallow the following b as another digit.
    // Each bad byte gives its own replacement, so C0 AF yields two.
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b\xC0\xAF"),
              (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD, 0xFFFD}));
}

TEST(Utf8, DecodeAtRefusesMalformedSequences) {
    struct Case {
        const char* name;
        std::string_view text;
    };
    const Case cases[] = {
        {"stray continuation", "\x80"}, {"cut sequence", "\xE2\x82"},           {"overlong", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},  {"above U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodeUtf8At(c.text, 0)) << c.name;
    // The pair is the code point and the number of bytes it took.
    EXPECT_EQ(DecodeUtf8At("\xF0\x9F\x9A\x97", 0), (std::pair<char32_t, std::size_t>{0x1F697, 4}));
}

TEST(Utf8, Utf16LengthCountsSurrogatePairsAsTwo) {
    EXPECT_EQ(Utf16Length("a\xE2\x82\xAC\xF0\x9F\x9A\x97"), 4u);
    EXPECT_EQ(Utf16Length(""), 0u);
}

} // namespace
