/*
 * Converts bytes to Base64 text and back with two constant tables built at compile time. Encode
 * packs three bytes into a 24-bit group and emits it as two character pairs, then pads a remainder
 * of one or two bytes. Decode works one character at a time, gathers four 6-bit values into three
 * bytes, and gives up with nullopt at the first broken rule.
 */
#include "core/serialization/Base64.h"

#include <array>
#include <cstring>

namespace Velmora::Serialization {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Cannot clash with a decoded value, since those end at 63.
constexpr std::uint8_t Invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> DecodeTable = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(Invalid);
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = i;
    return table;
}();

// The two characters of every 12-bit value, so that three bytes are encoded with two lookups.
constexpr std::array<std::array<char, 2>, 4096> PairTable = [] {
    std::array<std::array<char, 2>, 4096> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {Alphabet[i >> 6], Alphabet[i & 63]};
    return table;
}();

} // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.resize((bytes.size() + 2) / 3 * 4);
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        std::memcpy(out, PairTable[group >> 12].data(), 2);
        std::memcpy(out + 2, PairTable[group & 0xFFF].data(), 2);
        out += 4;
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        // The absent bytes count as zero. A lone 0x4D gives 0x4D0000, whose first two sextets are
        // 19 and 16, so the text is "TQ==".
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        *out++ = Alphabet[(group >> 18) & 63];
        *out++ = Alphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? Alphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 - padding);
    // Any '=' before this point fails the table lookup, as it is not in the alphabet.
    const std::size_t end = text.size() - padding;
    std::uint32_t group = 0;
    std::size_t i = 0;
    for (; i < end; ++i) {
        const std::uint8_t sextet = DecodeTable[static_cast<unsigned char>(text[i])];
        if (sextet == Invalid)
            return std::nullopt;
        group = (group << 6) | sextet;
        if (i % 4 == 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    if (padding == 2) { // two sextets: one byte, the low 4 bits unused
        // "TR==" ends in sextet 17, whose low 4 bits are 0001. Accepting it would give "TQ==" a
        // second spelling.
        if ((group & 0x0F) != 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (padding == 1) { // three sextets: two bytes, the low 2 bits unused
        if ((group & 0x03) != 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

} // namespace Velmora::Serialization
