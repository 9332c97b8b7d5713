/*
 * Pins down the byte encoding of numbers and texts and a strict Base64 conversion of raw bytes.
 * Valid values are written and read back, while malformed input has to fail in a defined way:
 * ByteReader throws a SerializationException and Base64::Decode returns an empty optional.
 */
#include "core/serialization/Base64.h"
#include "core/serialization/BinaryEncoding.h"
#include "core/serialization/SerializationException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Velmora::Serialization::Base64;
using Velmora::Serialization::ByteReader;
using Velmora::Serialization::ByteWriter;
using Velmora::Serialization::SerializationException;

TEST(BinaryEncodingTest, NumbersTakeTheSmallestSizeThatHoldsThem) {
    // The first byte gives the size, 0, 1, 2 or 4, and the value follows with its low byte first.
    // One byte counts as unsigned and two as signed, so 255 fits in one, while -1 takes two and
    // 32768 needs four.
    const struct {
        std::int32_t value;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01, 0x01}},
        {255, {0x01, 0xFF}},
        {256, {0x02, 0x00, 0x01}},
        {32767, {0x02, 0xFF, 0x7F}},
        {32768, {0x04, 0x00, 0x80, 0x00, 0x00}},
        {-1, {0x02, 0xFF, 0xFF}},
        {-32768, {0x02, 0x00, 0x80}},
        {-32769, {0x04, 0xFF, 0x7F, 0xFF, 0xFF}},
        {INT32_MIN, {0x04, 0x00, 0x00, 0x00, 0x80}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out;
        ByteWriter(out).Number(c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
        ByteReader in(out);
        EXPECT_EQ(in.Number(), c.value);
        EXPECT_EQ(in.Remaining(), 0U);
    }
}

TEST(BinaryEncodingTest, TextsCarryTheirByteLengthAsVarint) {
    std::vector<std::uint8_t> out;
    ByteWriter writer(out);
    writer.OptionalText("");
    writer.OptionalText("é");
    const std::string long_(200, 'x');
    writer.String(long_);
    ASSERT_GE(out.size(), 7U);
    // The empty text is a single 0. The next one has a 1, its length 2 and two UTF-8 bytes. The
    // length 200 is too big for one varint byte: 200 - 128 = 72 with the continuation bit gives
    // 0xC8, and 1 follows.
    EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 7)),
              (std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xC3, 0xA9, 0xC8, 0x01}));
    ByteReader in(out);
    EXPECT_EQ(in.OptionalText(), "");
    EXPECT_EQ(in.OptionalText(), "é");
    EXPECT_EQ(in.String(), long_);
}

TEST(BinaryEncodingTest, ImpossibleSizesAndShortDataFailCleanly) {
    const std::vector<std::vector<std::uint8_t>> numbers = {{}, {0x03, 1, 2, 3}, {0x02, 0x01}, {0x04, 1, 2}};
    for (const auto& bytes : numbers) {
        ByteReader in(bytes);
        EXPECT_THROW((void)in.Number(), SerializationException);
    }
    // In order: a length beyond the data, a varint cut short, a length of 4294967295, and a varint
    // longer than the five bytes that 32 bits can need.
    const std::vector<std::vector<std::uint8_t>> texts = {
        {0x05, 'a'}, {0x80}, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}};
    for (const auto& bytes : texts) {
        ByteReader in(bytes);
        EXPECT_THROW((void)in.String(), SerializationException);
    }
    const std::vector<std::uint8_t> count = {0x01, 0x05, 0, 0, 0, 0};
    ByteReader in(count);
    EXPECT_THROW((void)in.Count(3), SerializationException) << "5 elements cannot fit in 4 bytes";
}

TEST(Base64Test, EncodesTheStandardVectorsAndDecodesThemBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& [plain, encoded] : cases) {
        const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64::Encode(bytes), encoded);
        EXPECT_EQ(Base64::Decode(encoded), bytes) << encoded;
    }
}

TEST(Base64Test, RefusesEveryTextThatIsNotCanonical) {
    // Zh== and Zm9= have the right shape but leave set bits in the part the padding cuts off;
    // accepting them would allow second spellings of Zg== and Zm8=.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zm9v\n", "Zm 9v", "=Zm9",
                             "Zm9v====", "Zg==Zg==", "-_8=", "Zm9\x80", "===="})
        EXPECT_FALSE(Base64::Decode(text).has_value()) << text;
}

TEST(Base64Test, RoundTripsEveryByteValueAtEveryLengthRemainder) {
    std::vector<std::uint8_t> bytes;
    // 7 shares no factor with 256, so the first 256 steps produce each byte value once.
    for (int i = 0; i < 259; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
        ASSERT_EQ(Base64::Decode(Base64::Encode(bytes)), bytes) << bytes.size();
    }
}

} // namespace
