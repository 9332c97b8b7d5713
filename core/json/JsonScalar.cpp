/*
 * Converts single values between text and typed memory in both directions. ScalarText picks a
 * formatter by the kind in a TypeInfo and reads the value behind an untyped pointer;
 * TryParseScalar picks a parser the same way, writes through the pointer and reports success as a
 * bool. The parsers return an empty optional for text they refuse. Those for dates and time spans
 * eat a string_view from the front through the small Take helpers, and any text left at the end
 * means refusal. No state is kept between calls, so their order does not matter.
 */
#include "core/json/JsonScalar.h"

#include "core/numbers/Decimal.h"
#include "core/reflection/TypeRegistry.h"
#include "core/text/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Velmora::Serialization::Json {
namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed. Spaces
// outside ASCII do not count.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The result points into the caller's buffer, so it is valid only as long as that buffer is. Text
// of nothing but spaces becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Keeps the last two decimal digits and pads with a zero: 7 gives "07". Higher digits are dropped,
// so callers pass values below 100 or split them first, as the year is.
void AppendTwoDigits(std::string& out, std::int64_t value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// Digits only, within [min, max]; advances `text`.
bool TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, std::int64_t& value) {
    std::size_t n = 0;
    value = 0;
    // Stops at maxDigits and leaves further digits in the text, so the caller's next separator
    // check fails on them: with a limit of 2, "123" yields 12 and leaves "3". The limits used
    // here, 8 at most, also keep the value from overflowing.
    while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9')
        value = value * 10 + (text[n++] - '0');
    text.remove_prefix(n);
    return n >= minDigits;
}

// Consumes the character only on a match and otherwise leaves the text as it was, so a caller can
// probe for an optional separator and go on.
bool Take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

// Seven digits of ticks from a fraction of up to seven digits (more are cut).
bool TakeFraction(std::string_view& text, std::int64_t& ticks) {
    std::size_t n = 0;
    ticks = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        // Digits past the seventh are consumed but not counted, so a long fraction does not leave
        // text behind that would make the caller refuse it.
        if (n < 7)
            ticks = ticks * 10 + (text[n] - '0');
        ++n;
    }
    if (n == 0)
        return false;
    // Scales a short fraction up to ticks: "5" becomes 5000000 and "25" becomes 2500000, half and
    // a quarter of a second.
    for (std::size_t k = n; k < 7; ++k)
        ticks *= 10;
    text.remove_prefix(n);
    return true;
}

// "HH:mm[:ss[.fffffff]]" as ticks.
bool TakeTimeOfDay(std::string_view& text, std::int64_t& ticks) {
    std::int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    if (!TakeNumber(text, 1, 2, hour) || !Take(text, ':') || !TakeNumber(text, 1, 2, minute))
        return false;
    // Seconds are optional, but a separator commits to what follows it: "10:20:" and "10:20:30."
    // are both refused.
    if (Take(text, ':')) {
        if (!TakeNumber(text, 1, 2, second))
            return false;
        if (Take(text, '.') && !TakeFraction(text, fraction))
            return false;
    }
    // Two digits allow up to 99, so the ranges are checked here. "24:00" is refused. Text after
    // the time stays in the view for the caller to judge, for example a zone suffix.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    ticks = hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
            second * TimeSpan::TicksPerSecond + fraction;
    return true;
}

} // namespace

// Passes a precision of 7 where a double gets 15; with 15, a widened 0.1f would show the tail of
// its binary value.
std::string FormatSingle(float value) {
    return Text::FormatGeneral(value, 7);
}

std::string FormatDouble(double value) {
    return Text::FormatGeneral(value, 15);
}

// Writes the form "2024-03-05T07:08:09", always 19 characters. Parts of a second are dropped, so
// they do not survive a round trip, and no zone is written.
std::string FormatDateTime(DateTime value) {
    const auto parts = value.ToParts();
    std::string out;
    out.reserve(19);
    // The year goes out as two pairs, 2024 as "20" and "24", which also pads early years to the
    // four digits ParseDateTime demands.
    AppendTwoDigits(out, parts.year / 100);
    AppendTwoDigits(out, parts.year % 100);
    out.push_back('-');
    AppendTwoDigits(out, parts.month);
    out.push_back('-');
    AppendTwoDigits(out, parts.day);
    out.push_back('T');
    AppendTwoDigits(out, parts.hour);
    out.push_back(':');
    AppendTwoDigits(out, parts.minute);
    out.push_back(':');
    AppendTwoDigits(out, parts.second);
    return out;
}

// Writes [-][d.]hh:mm:ss[.fffffff], leaving out days and fraction when they are zero. One day, two
// hours and half a second give "1.02:00:00.5000000", which ParseTimeSpan reads back.
std::string FormatTimeSpan(TimeSpan value) {
    std::string out;
    // The magnitude as unsigned: the most negative span has no positive twin.
    std::uint64_t ticks = static_cast<std::uint64_t>(value.ticks);
    if (value.ticks < 0) {
        out.push_back('-');
        // Two's complement negation in unsigned arithmetic, which is defined for every bit
        // pattern, where negating the smallest signed value would overflow.
        ticks = ~ticks + 1;
    }
    const std::uint64_t days = ticks / TimeSpan::TicksPerDay;
    std::uint64_t rest = ticks % TimeSpan::TicksPerDay;
    if (days > 0)
        out.append(std::to_string(days)).push_back('.');
    AppendTwoDigits(out, static_cast<std::int64_t>(rest / TimeSpan::TicksPerHour));
    rest %= TimeSpan::TicksPerHour;
    out.push_back(':');
    AppendTwoDigits(out, static_cast<std::int64_t>(rest / TimeSpan::TicksPerMinute));
    rest %= TimeSpan::TicksPerMinute;
    out.push_back(':');
    AppendTwoDigits(out, static_cast<std::int64_t>(rest / TimeSpan::TicksPerSecond));
    rest %= TimeSpan::TicksPerSecond;
    if (rest > 0) {
        std::string fraction = std::to_string(rest);
        out.push_back('.');
        // Leading zeros keep the place value: 500 ticks must read ".0000500", not ".500". The
        // remainder is below one second, so it has at most seven digits and the subtraction cannot
        // wrap.
        out.append(7 - fraction.size(), '0').append(fraction);
    }
    return out;
}

// An exact match wins, and the first listed member wins among equal values. Otherwise a flags type
// is tried as a combination of names, and whatever still has no name is written as a number.
std::string FormatEnumName(const TypeInfo& type, std::int64_t value) {
    const auto& members = type.EnumMembers();
    for (const auto& member : members)
        if (member.value == value)
            return member.name;
    // Zero is kept out because it would leave no bits over and no names used, giving an empty
    // string instead of "0".
    if (type.Has<FlagsAttribute>() && value != 0) {
        // Members from the highest value down take their bits; any bit left over means no name fits.
        std::vector<const EnumMember*> used;
        std::uint64_t rest = static_cast<std::uint64_t>(value);
        std::vector<const EnumMember*> sorted;
        for (const auto& member : members)
            sorted.push_back(&member);
        std::stable_sort(sorted.begin(), sorted.end(), [](const EnumMember* a, const EnumMember* b) {
            // Compared as unsigned so that a member using the top bit sorts as the highest rather
            // than as a negative number.
            return static_cast<std::uint64_t>(a->value) > static_cast<std::uint64_t>(b->value);
        });
        for (const EnumMember* member : sorted) {
            const auto bits = static_cast<std::uint64_t>(member->value);
            // A zero member would fit every value, so it is skipped. A member is taken only if all
            // its bits are still free: with A=1, B=2 and C=4, the value 5 takes C, then A.
            if (bits != 0 && (rest & bits) == bits) {
                rest &= ~bits;
                // Inserting at the front turns the descending search into ascending output, so 5
                // in that example reads "A, C".
                used.insert(used.begin(), member);
            }
        }
        if (rest == 0) {
            std::string names;
            for (const EnumMember* member : used)
                names.append(names.empty() ? "" : ", ").append(member->name);
            return names;
        }
    }
    // Values travel as signed 64-bit numbers, so an unsigned enum must be cast back: the bits of
    // -1 print as 18446744073709551615.
    return type.IsSignedEnum() ? std::to_string(value) : std::to_string(static_cast<std::uint64_t>(value));
}

// Accepts just the two words, in any letter case and with spaces around them. Numbers such as "1"
// are refused.
std::optional<bool> ParseBoolean(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true"))
        return true;
    if (EqualsIgnoreCase(text, "false"))
        return false;
    return std::nullopt;
}

// Parses a whole decimal integer and then checks it against the inclusive range, so one function
// serves each signed width. "12a", "1.5" and "1e3" are refused because some text is left over.
std::optional<std::int64_t> ParseSigned(std::string_view text, std::int64_t min, std::int64_t max) {
    text = Trim(text);
    // from_chars does not accept a leading plus, so it is removed here. It stays in front of a
    // minus, which makes "+-5" fail instead of reading as -5.
    if (!text.empty() && text.front() == '+' && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t max) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // "-0" is zero; any other negative number is out of range.
    if (text.size() > 1 && text.front() == '-' && text.find_first_not_of('0', 1) == std::string_view::npos)
        return 0;
    std::uint64_t value = 0;
    // For an unsigned type from_chars accepts no minus sign, which is why negative zero is
    // answered above. Overflow of 64 bits arrives as an error, and narrower limits are caught by
    // comparing with max.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

// Tries the special words first, then the decimal parser, then from_chars. The sign is split off
// only for the words; the numeric parsers start again from the trimmed text.
std::optional<double> ParseFloating(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    std::string_view word = trimmed;
    const bool negative = !word.empty() && word.front() == '-';
    if (!word.empty() && (word.front() == '-' || word.front() == '+'))
        word.remove_prefix(1);
    // A sign in front of NaN is accepted and has no effect.
    if (EqualsIgnoreCase(word, "NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (EqualsIgnoreCase(word, "Infinity") || word == "\xE2\x88\x9E")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // The decimal parser accepts every number form (signs, parentheses, group separators, the
    // currency sign, exponents); its digits then give the nearest double.
    const auto number = Decimal::Parse(trimmed);
    if (!number) {
        // Beyond the decimal's range: plain forms only.
        std::string_view plain = trimmed;
        if (!plain.empty() && plain.front() == '+')
            plain.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
        if (plain.empty() || end != plain.data() + plain.size() ||
            (error != std::errc() && error != std::errc::result_out_of_range))
            return std::nullopt;
        return value;
    }
    // The way through text leaves the rounding to from_chars, which picks the double nearest to
    // the decimal's digits.
    const std::string digits = number->ToString();
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    text = Trim(text);
    std::int64_t year = 0, month = 0, day = 0;
    // A dash in the fifth place selects year-month-day; anything else must be month/day/year, so
    // "3/5/2024" is the fifth of March. The year needs exactly four digits in both forms, while
    // month and day may have one.
    if (text.size() >= 5 && text[4] == '-') {
        if (!TakeNumber(text, 4, 4, year) || !Take(text, '-') || !TakeNumber(text, 1, 2, month) ||
            !Take(text, '-') || !TakeNumber(text, 1, 2, day))
            return std::nullopt;
    } else if (!TakeNumber(text, 1, 2, month) || !Take(text, '/') || !TakeNumber(text, 1, 2, day) ||
               !Take(text, '/') || !TakeNumber(text, 4, 4, year)) {
        return std::nullopt;
    }
    std::int64_t timeTicks = 0;
    // The time is optional, and a date alone means midnight. Once a "T" or a space has been taken,
    // a valid time must follow.
    if (Take(text, 'T') || Take(text, ' ')) {
        while (Take(text, ' ')) {
        }
        if (!TakeTimeOfDay(text, timeTicks))
            return std::nullopt;
    }
    // A zone suffix is accepted and not applied.
    if (Take(text, 'Z')) {
    } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
        std::int64_t zone = 0;
        // The offset is checked for its shape only, and its value is discarded: "10:00:00+02:00"
        // stays 10:00. "+2" passes, but "+0200" does not, since the last two digits are left over.
        if (!TakeNumber(text, 1, 2, zone) || (Take(text, ':') && !TakeNumber(text, 2, 2, zone)))
            return std::nullopt;
    }
    if (!text.empty())
        return std::nullopt;
    DateTime date;
    if (!DateTime::FromParts(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0, 0, 0,
                             0, date))
        return std::nullopt;
    // The time was already limited to less than a day, so adding its ticks cannot move the result
    // to another date.
    date.ticks += timeTicks;
    return date;
}

std::optional<TimeSpan> ParseTimeSpan(std::string_view text) {
    // d | [d.]hh:mm[:ss[.fffffff]] | d:hh:mm:ss[.fffffff], with an optional leading "-".
    text = Trim(text);
    const bool negative = Take(text, '-');
    const auto colon = text.find(':');
    const auto dot = text.find('.');
    // Decides whether the first number is days. "5" has no colon, "1.02:03" has its dot before the
    // colon and "1:02:03:04" has three colons, so all have days; in "02:03:04.5" the dot comes
    // later and 02 is the hour. Empty text also lands here and fails for lack of a digit.
    const bool hasDays = colon == std::string_view::npos || (dot != std::string_view::npos && dot < colon) ||
                         std::count(text.begin(), text.end(), ':') == 3;
    std::int64_t days = 0;
    std::int64_t ticks = 0;
    if (hasDays) {
        if (!TakeNumber(text, 1, 8, days))
            return std::nullopt;
        if (!text.empty() && !Take(text, '.') && !Take(text, ':'))
            return std::nullopt;
    }
    if (!text.empty() && !TakeTimeOfDay(text, ticks))
        return std::nullopt;
    if (!text.empty())
        return std::nullopt;
    ticks += days * TimeSpan::TicksPerDay;
    // The sign covers the whole span, days and time together: "-1.02:00:00" is minus 26 hours.
    return TimeSpan{negative ? -ticks : ticks};
}

// Accepts a number, one member name, or names separated by commas. Numbers need not match a
// member, and names are case-sensitive.
std::optional<std::int64_t> ParseEnum(const TypeInfo& type, std::string_view text) {
    if (const auto number = ParseSigned(text, std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::max()))
        return number;
    if (!type.IsSignedEnum())
        if (const auto number = ParseUnsigned(text, std::numeric_limits<std::uint64_t>::max()))
            return static_cast<std::int64_t>(*number);
    const auto member = [&](std::string_view name) -> std::optional<std::int64_t> {
        for (const auto& candidate : type.EnumMembers())
            if (candidate.name == name)
                return candidate.value;
        return std::nullopt;
    };
    if (text.find(',') == std::string_view::npos)
        return member(text);
    std::int64_t combined = 0;
    while (true) {
        const auto comma = text.find(',');
        // Without a further comma substr takes the rest, so the last name is handled before the
        // loop ends. One unknown name refuses the whole list.
        const auto value = member(Trim(text.substr(0, comma)));
        if (!value)
            return std::nullopt;
        // Values are joined bit by bit: names worth 1 and 2 give 3, and repeating a name changes
        // nothing.
        combined |= *value;
        if (comma == std::string_view::npos)
            return combined;
        text.remove_prefix(comma + 1);
    }
}

// The JSON kind settles what a digit means: the string "5" is the character with code 53, the
// number 5 is code 5. A longer string such as "65" is read as a code too.
std::optional<char16_t> ParseChar(std::string_view text, JsonObjectType kind) {
    if (kind != JsonObjectType::Number && !text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        // Length of a UTF-8 sequence from its lead byte. Four-byte characters do not fit one
        // char16_t, and a continuation byte cannot lead, so both give 0 and fall through to the
        // numeric reading.
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xC0 && lead < 0xE0 ? 2
                                                                 : 0;
        if (length != 0 && length == text.size()) {
            // The lead byte gives its low bits and each further byte adds six: C3 A9 becomes 3,
            // shifted to C0, plus 29, which is E9.
            std::uint32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
            for (std::size_t i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
            return static_cast<char16_t>(code);
        }
    }
    if (const auto code = ParseSigned(text, 0, 0xFFFF))
        return static_cast<char16_t>(*code);
    return std::nullopt;
}

// The pointer must refer to an object of exactly the type that the kind names, since the casts are
// unchecked. Kinds without a scalar form give an empty string.
std::string ScalarText(const void* value, const TypeInfo& type, bool enumAsName) {
    switch (type.Kind()) {
    case TypeKind::Boolean:
        return *static_cast<const bool*>(value) ? "true" : "false";
    case TypeKind::Char:
        // Written as its code, which ParseChar reads back when the kind is Number.
        return std::to_string(static_cast<unsigned>(*static_cast<const char16_t*>(value)));
    case TypeKind::SByte:
        return std::to_string(*static_cast<const std::int8_t*>(value));
    case TypeKind::Byte:
        return std::to_string(*static_cast<const std::uint8_t*>(value));
    case TypeKind::Int16:
        return std::to_string(*static_cast<const std::int16_t*>(value));
    case TypeKind::UInt16:
        return std::to_string(*static_cast<const std::uint16_t*>(value));
    case TypeKind::Int32:
        return std::to_string(*static_cast<const std::int32_t*>(value));
    case TypeKind::UInt32:
        return std::to_string(*static_cast<const std::uint32_t*>(value));
    case TypeKind::Int64:
        return std::to_string(*static_cast<const std::int64_t*>(value));
    case TypeKind::UInt64:
        return std::to_string(*static_cast<const std::uint64_t*>(value));
    case TypeKind::Single:
        return FormatSingle(*static_cast<const float*>(value));
    case TypeKind::Double:
        return FormatDouble(*static_cast<const double*>(value));
    case TypeKind::Decimal:
        return static_cast<const Decimal*>(value)->ToString();
    case TypeKind::String:
        return *static_cast<const std::string*>(value);
    case TypeKind::DateTime:
        return FormatDateTime(*static_cast<const DateTime*>(value));
    case TypeKind::TimeSpan:
        return FormatTimeSpan(*static_cast<const TimeSpan*>(value));
    case TypeKind::Enumeration: {
        const std::int64_t number = type.ReadEnum(value);
        if (enumAsName)
            return FormatEnumName(type, number);
        return type.IsSignedEnum() ? std::to_string(number)
                                   : std::to_string(static_cast<std::uint64_t>(number));
    }
    default:
        return {};
    }
}

// When parsing fails, most kinds leave a zero value in the target, so a caller that must keep the
// old value has to save it. The JSON kind matters for Char alone.
bool TryParseScalar(void* target, const TypeInfo& type, std::string_view text, JsonObjectType kind) {
    const auto store = [&](auto parsed, auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        *typed = parsed ? static_cast<T>(*parsed) : T{};
        return parsed.has_value();
    };
    using L = std::numeric_limits<std::int64_t>;
    switch (type.Kind()) {
    case TypeKind::Boolean:
        return store(ParseBoolean(text), static_cast<bool*>(target));
    case TypeKind::Char:
        return store(ParseChar(text, kind), static_cast<char16_t*>(target));
    case TypeKind::SByte:
        return store(ParseSigned(text, INT8_MIN, INT8_MAX), static_cast<std::int8_t*>(target));
    case TypeKind::Byte:
        return store(ParseUnsigned(text, UINT8_MAX), static_cast<std::uint8_t*>(target));
    case TypeKind::Int16:
        return store(ParseSigned(text, INT16_MIN, INT16_MAX), static_cast<std::int16_t*>(target));
    case TypeKind::UInt16:
        return store(ParseUnsigned(text, UINT16_MAX), static_cast<std::uint16_t*>(target));
    case TypeKind::Int32:
        return store(ParseSigned(text, INT32_MIN, INT32_MAX), static_cast<std::int32_t*>(target));
    case TypeKind::UInt32:
        return store(ParseUnsigned(text, UINT32_MAX), static_cast<std::uint32_t*>(target));
    case TypeKind::Int64:
        return store(ParseSigned(text, L::min(), L::max()), static_cast<std::int64_t*>(target));
    case TypeKind::UInt64:
        return store(ParseUnsigned(text, UINT64_MAX), static_cast<std::uint64_t*>(target));
    case TypeKind::Single: {
        const auto parsed = ParseFloating(text);
        *static_cast<float*>(target) = parsed ? static_cast<float>(*parsed) : 0.0f;
        return parsed.has_value();
    }
    case TypeKind::Double:
        return store(ParseFloating(text), static_cast<double*>(target));
    case TypeKind::Decimal: {
        const auto parsed = Decimal::Parse(text);
        *static_cast<Decimal*>(target) = parsed.value_or(Decimal{});
        return parsed.has_value();
    }
    case TypeKind::String:
        *static_cast<std::string*>(target) = std::string(text);
        return true;
    case TypeKind::DateTime:
        return store(ParseDateTime(text), static_cast<DateTime*>(target));
    case TypeKind::TimeSpan:
        return store(ParseTimeSpan(text), static_cast<TimeSpan*>(target));
    case TypeKind::Enumeration: {
        const auto parsed = ParseEnum(type, text);
        // Unlike the kinds above, a refused enum text leaves the target untouched.
        if (parsed)
            type.WriteEnum(target, *parsed);
        return parsed.has_value();
    }
    default:
        return false;
    }
}

} // namespace Velmora::Serialization::Json
