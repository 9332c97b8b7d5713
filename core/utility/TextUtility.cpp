/*
 * Changes the letter case of UTF-8 text by culture and finds right-to-left letters. ToCase picks
 * the conversion, and the overloads without a culture pass in CurrentCulture(). Sentence case
 * splits the trimmed text and rebuilds it piece by piece through AppendSentence. The right-to-left
 * tests decode code points and look each one up by binary search, so RightToLeftRanges must stay
 * in ascending order without overlaps.
 */
#include "core/utility/TextUtility.h"

#include "core/diagnostics/Exceptions.h"
#include "runtime/base/Utf8.h"
#include "runtime/locale/CaseMapping.h"
#include "runtime/platform/Device.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <vector>

namespace Velmora::Utility {
namespace {

// Only ASCII white space is listed, so a no-break space counts as text when trimming.
constexpr std::string_view WhiteSpace = " \t\n\r\v\f";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(WhiteSpace);
    // Without this exit, substr would get npos as its start and throw std::out_of_range.
    if (first == std::string_view::npos)
        return {};
    // For " ab " the first index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(WhiteSpace) - first + 1);
}

using Runtime::DecodeUtf8At;

// Right-to-left letters: bidirectional classes R and AL, the RandALCat set of RFC 3454 table D.1
// extended by the right-to-left blocks above the basic plane.
constexpr std::pair<char32_t, char32_t> RightToLeftRanges[] = {
    {0x05BE, 0x05BE},   {0x05C0, 0x05C0},   {0x05C3, 0x05C3},   {0x05C6, 0x05C6},   {0x05D0, 0x05EA},
    {0x05F0, 0x05F4},   {0x0608, 0x0608},   {0x060B, 0x060B},   {0x060D, 0x060D},   {0x061B, 0x061B},
    {0x061E, 0x064A},   {0x066D, 0x066F},   {0x0671, 0x06D5},   {0x06E5, 0x06E6},   {0x06EE, 0x06EF},
    {0x06FA, 0x070D},   {0x0710, 0x0710},   {0x0712, 0x072F},   {0x074D, 0x07A5},   {0x07B1, 0x07B1},
    {0x07C0, 0x07EA},   {0x07F4, 0x07F5},   {0x07FA, 0x07FA},   {0x0800, 0x0815},   {0x081A, 0x081A},
    {0x0824, 0x0824},   {0x0828, 0x0828},   {0x0830, 0x083E},   {0x0840, 0x0858},   {0x085E, 0x085E},
    {0x200F, 0x200F},   {0xFB1D, 0xFB1D},   {0xFB1F, 0xFB28},   {0xFB2A, 0xFB36},   {0xFB38, 0xFB3C},
    {0xFB3E, 0xFB3E},   {0xFB40, 0xFB41},   {0xFB43, 0xFB44},   {0xFB46, 0xFBC1},   {0xFBD3, 0xFD3D},
    {0xFD50, 0xFD8F},   {0xFD92, 0xFDC7},   {0xFDF0, 0xFDFC},   {0xFE70, 0xFE74},   {0xFE76, 0xFEFC},
    {0x10800, 0x10805}, {0x10808, 0x10808}, {0x1080A, 0x10835}, {0x10837, 0x10838}, {0x1083C, 0x1083C},
    {0x1083F, 0x10855}, {0x10857, 0x1085F}, {0x10900, 0x1091B}, {0x10920, 0x10939}, {0x1093F, 0x1093F},
    {0x10A00, 0x10A00}, {0x10A10, 0x10A13}, {0x10A15, 0x10A17}, {0x10A19, 0x10A33}, {0x10A40, 0x10A47},
    {0x10A50, 0x10A58}, {0x10A60, 0x10A7F}, {0x10B00, 0x10B35}, {0x10B40, 0x10B55}, {0x10B58, 0x10B72},
    {0x10B78, 0x10B7F},
};

// Writes one upper-case hex number per code point, separated by spaces, so "Aé" becomes "41 E9". A
// byte that does not decode is written as its own value and skipped alone, which lets the dump
// cover malformed text to its end.
std::string HexDump(std::string_view text) {
    std::string dump;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = DecodeUtf8At(text, at);
        const auto value =
            decoded ? static_cast<std::uint32_t>(decoded->first) : static_cast<unsigned char>(text[at]);
        // A 32-bit value needs at most eight hex digits, so std::to_chars cannot run out of room
        // and its error code can be ignored.
        char buffer[16];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
        (void)ec;
        if (!dump.empty())
            dump.push_back(' ');
        // std::to_chars writes the digits a to f in lower case; they are raised here and 0 to 9
        // pass through.
        for (const char* c = buffer; c != end; ++c)
            dump.push_back(*c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c);
        at += decoded ? decoded->second : 1;
    }
    return dump;
}

// The first code point of a piece upper-cased, the rest lower-cased, white space before it kept.
void AppendSentence(std::string& out, std::string_view piece, std::string_view culture) {
    const auto first = piece.find_first_not_of(WhiteSpace);
    // A piece of nothing but white space adds nothing, so "a. .b" split at "." comes out as
    // "A..B".
    if (first == std::string_view::npos)
        return;
    out.append(piece.substr(0, first));
    // The first character is measured as a whole code point, so a multi-byte letter such as "é" is
    // not cut in the middle before upper-casing.
    const auto decoded = DecodeUtf8At(piece, first);
    const std::size_t length = decoded ? decoded->second : 1;
    out += Runtime::ToUpper(piece.substr(first, length), culture);
    out += Runtime::ToLower(piece.substr(first + length), culture);
}

} // namespace

std::string TextUtility::CurrentCulture() {
    const auto& locale = Runtime::CurrentDevice().locale;
    // Language "tr" with country "TR" gives "tr-TR"; without a country the result is just "tr".
    return locale.country.empty() ? locale.language : locale.language + "-" + locale.country;
}

std::string TextUtility::ToCase(std::string_view item, TextCaseFormat format) {
    return ToCase(item, format, CurrentCulture());
}

std::string TextUtility::ToCase(std::string_view item, TextCaseFormat format, std::string_view culture) {
    switch (format) {
    case TextCaseFormat::Raw:
        return std::string(item);
    case TextCaseFormat::UpperCase:
        return Runtime::ToUpper(item, culture);
    case TextCaseFormat::LowerCase:
        return Runtime::ToLower(item, culture);
    case TextCaseFormat::SentenceCase:
        return ToSentenceCase(item, ".", culture);
    case TextCaseFormat::TitleCase:
        return ToTitleCase(item, culture);
    }
    // Reached only when the enum holds a number outside its five named values, for example after a
    // cast from stored data.
    throw ArgumentOutOfRangeException("format", "Unsupported TextCaseFormat");
}

std::string TextUtility::ToSentenceCase(std::string_view item, std::string_view delimiter) {
    return ToSentenceCase(item, delimiter, CurrentCulture());
}

std::string TextUtility::ToSentenceCase(std::string_view item, std::string_view delimiter,
                                        std::string_view culture) {
    if (item.empty())
        return {};
    const std::string_view text = Trim(item);
    // Text that is all white space comes back untrimmed. An empty delimiter returns the trimmed
    // text with its case unchanged; it must not reach the split loop, where find would match at
    // start each time and never advance.
    if (text.empty() || delimiter.empty())
        return std::string(text.empty() ? item : text);
    const bool endsWithDelimiter = text.ends_with(delimiter);
    std::vector<std::string_view> pieces;
    // Splits at each delimiter and keeps the spacing that follows it: "hello WORLD. bye NOW."
    // gives "hello WORLD", " bye NOW" and an empty last piece.
    for (std::size_t start = 0;;) {
        const auto at = text.find(delimiter, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    // With "." as delimiter, the piece after a final one is empty. It is dropped here because the
    // join below writes that final delimiter itself.
    if (endsWithDelimiter)
        pieces.pop_back();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        AppendSentence(out, pieces[i], culture);
        // Puts a delimiter back between pieces, and after the last one only if the text ended with
        // it, so the example above becomes "Hello world. Bye now."
        if (i + 1 < pieces.size() || endsWithDelimiter)
            out += delimiter;
    }
    return out;
}

std::string TextUtility::ToTitleCase(std::string_view item) {
    return ToTitleCase(item, CurrentCulture());
}

std::string TextUtility::ToTitleCase(std::string_view item, std::string_view culture) {
    return Runtime::ToTitle(Runtime::ToLower(item, culture), CurrentCulture());
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                                TextCaseFormat caseFormat) {
    return GetNonWrappedVisualStringFromBdiString(text, rightToLeft, caseFormat, CurrentCulture());
}

// The direction flag is unnamed and has no effect: both values give the plain ToCase result.
std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool,
                                                                TextCaseFormat caseFormat,
                                                                std::string_view culture) {
    return ToCase(text, caseFormat, culture);
}

bool TextUtility::IsRightToLeftCodePoint(char32_t codePoint) {
    // Finds the first range that starts after the code point, so only the range before it can
    // contain the code point. For 0x05D3 that is 0x05D0 to 0x05EA, a match; 0x05EB lands on the
    // same range but lies past its end.
    const auto found = std::upper_bound(std::begin(RightToLeftRanges), std::end(RightToLeftRanges), codePoint,
                                        [](char32_t c, const auto& range) { return c < range.first; });
    // At the beginning of the table there is no earlier range to step back to, which is the case
    // for all code points below 0x05BE, ASCII included.
    return found != std::begin(RightToLeftRanges) && codePoint <= std::prev(found)->second;
}

bool TextUtility::IsCharacterRAndAlCat(std::string_view text, std::size_t position) {
    if (text.empty() || position >= text.size())
        return false;
    const auto decoded = DecodeUtf8At(text, position);
    // A sequence that does not decode is simply false here, without the error that
    // IsAnyCharacterRightToLeft raises.
    return decoded && IsRightToLeftCodePoint(decoded->first);
}

bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = DecodeUtf8At(text, at);
        // The scan ends at the first malformed sequence, so letters after it are not looked at. A
        // right-to-left letter before it has already returned true.
        if (!decoded) {
            Exceptions::Throw(
                CoreException("Exception in Right-To-Left text validation.\nOriginal string:\n" +
                              std::string(text) + "\nHex string dump:\n" + HexDump(text) +
                              "\nInner exception:\nInvalid UTF-8 sequence at byte " + std::to_string(at)));
            return false;
        }
        if (IsRightToLeftCodePoint(decoded->first))
            return true;
        at += decoded->second;
    }
    return false;
}

} // namespace Velmora::Utility
