/*
 * Escapes text for JSON strings, checks number text against the JSON grammar and lays out compact
 * JSON for reading. AppendEscaped does the work behind Escape: it skims bytes through a lookup
 * table, decodes a multi-byte character only when it meets one, and copies unchanged stretches in
 * one piece. IsPlainJsonText reads the same table, so the quick test and the escaping agree on
 * which bytes are harmless. No function keeps state between calls.
 */
#include "core/json/JsonText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Velmora::Serialization::Json {
namespace {

// Code points written as \uXXXX although they are no control characters: they are invisible or
// break lines, and readers and editors handle them inconsistently.
bool NeedsUnicodeEscape(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
           c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

// The code point of the UTF-8 sequence at text[i] and its length; length 0 for a malformed one.
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return static_cast<unsigned char>(text[k]);
    };
    const unsigned char lead = byte(i);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // The length is checked against the text before the loop reads on, so a sequence cut off at
    // the end counts as malformed.
    if (length == 0 || i + length > text.size())
        return {0, 0};
    // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For the bytes C2 AD, C2 gives 2, and (2 << 6) | 0x2D gives the code point 0xAD.
    std::uint32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    return {c, length};
}

// Bytes that are copied only after a closer look: control characters, the quote, the backslash,
// DEL and the lead and continuation bytes of multi-byte characters.
constexpr auto Special = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = b < 0x20 || b >= 0x7F || b == '"' || b == '\\';
    return table;
}();

void AppendUnicodeEscape(std::string& out, std::uint32_t c) {
    static constexpr char hex[] = "0123456789abcdef";
    const char escape[6] = {'\\',        'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF],
                            hex[c & 0xF]};
    out.append(escape, 6);
}

void NewLine(std::string& out, int depth) {
    out.push_back('\n');
    // A surplus closing bracket makes the depth negative; cast to size_t, that would ask for a
    // gigantic run of tabs.
    out.append(static_cast<std::size_t>(depth > 0 ? depth : 0), '\t');
}

} // namespace

std::string Enquote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return out;
}

std::string Escape(std::string_view text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

// The text must not view out's own buffer, which the appends may move.
void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t run = 0; // start of the bytes copied unchanged
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (!Special[b]) {
            ++i;
            continue;
        }
        std::uint32_t c = b;
        std::size_t length = 1;
        if (b >= 0x80) {
            const auto [code, size] = DecodeUtf8(text, i);
            // Malformed bytes and ordinary multi-byte characters stay in the current run and are
            // copied as they are. A malformed sequence advances by one byte only, so a valid
            // character right after it is still recognised.
            if (size == 0 || !NeedsUnicodeEscape(code)) {
                i += size == 0 ? 1 : size;
                continue;
            }
            c = code;
            length = size;
        }
        // Flushes the untouched bytes before the escape. For a, line feed, b this appends "a",
        // then \n as two characters; run moves to 2 and the final append adds "b".
        out.append(text.substr(run, i - run));
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            AppendUnicodeEscape(out, c);
            break;
        }
        i += length;
        run = i;
    }
    out.append(text.substr(run));
}

// May say false for text that Escape would leave alone, such as an accented letter, since it does
// not decode.
bool IsPlainJsonText(std::string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return Special[static_cast<unsigned char>(c)]; });
}

bool IsValidJsonNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    // A leading zero must stand alone: for "012" the index stops at 1 and the final length test
    // fails. The digits() call in the other branch also moves the index past the integer part.
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (i >= text.size() || text[i] < '1' || text[i] > '9' || digits() == 0)
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

std::string PrettyPrintJson(std::string_view json) {
    std::string out;
    out.reserve(json.size() * 2);
    bool inString = false;
    int depth = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            // An odd number of backslashes means the quote is escaped. Two before it are one
            // escaped backslash, so the quote does end the string.
            std::size_t backslashes = 0;
            while (backslashes < i && json[i - 1 - backslashes] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                inString = !inString;
        }
        if (inString) {
            out.push_back(c);
            continue;
        }
        switch (c) {
        case '{':
        case '[':
            out.push_back(c);
            NewLine(out, ++depth);
            break;
        case '}':
        case ']':
            // The depth drops before the line break, so the closing bracket lines up with the line
            // that opened it.
            NewLine(out, --depth);
            out.push_back(c);
            break;
        case ',':
            out.push_back(c);
            NewLine(out, depth);
            break;
        case ':':
            out.append(": ");
            break;
        default:
            out.push_back(c);
            break;
        }
    }
    return out;
}

} // namespace Velmora::Serialization::Json
