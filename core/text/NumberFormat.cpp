/*
 * Writes numbers as text according to .NET-style specifiers such as "N2", "X4" or "0.0#". The
 * public functions parse the specifier first and then choose a layout. Integers are written from
 * their exact digits, except for scientific and custom formats, which go through the
 * floating-point path. That path gets its digits in one of two ways: ToDecimal gives significant
 * digits and an exponent for the general, round-trip and scientific layouts, while FixedDigits
 * gives rounded places for the fixed, grouped, percent and custom ones. Signs are handled apart
 * from the digits, and nothing depends on the locale.
 */
#include "core/text/NumberFormat.h"

#include "core/diagnostics/CoreException.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace Velmora::Text {
namespace {

struct Spec {
    char kind = 'G'; // upper-case standard specifier, or 'C' for a custom pattern
    // Kept apart because kind is folded to upper case; it selects the case of hex digits and of
    // the exponent letter.
    bool lower = false;
    // Empty when no digits were given. Each layout then picks its own default, such as 2 for F, N
    // and P or 6 for E.
    std::optional<int> precision;
};

// A letter followed by at most two digits is a standard specifier, and anything else is a custom
// pattern. So "n2" gives kind N, lower, precision 2, while "0.00" and the four-character "F100"
// become patterns. A lone unknown letter throws, and so does a typed "C", which means that kind
// 'C' in the result always stands for a pattern.
Spec ParseSpec(std::string_view text) {
    Spec spec;
    if (text.empty())
        return spec;
    const char first = text.front();
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    bool digitsOnly = text.size() <= 3;
    for (std::size_t i = 1; i < text.size(); ++i)
        digitsOnly = digitsOnly && text[i] >= '0' && text[i] <= '9';
    if (letter && digitsOnly) {
        spec.kind = first >= 'a' ? static_cast<char>(first - 'a' + 'A') : first;
        spec.lower = first >= 'a';
        if (text.size() > 1) {
            int precision = 0;
            std::from_chars(text.data() + 1, text.data() + text.size(), precision);
            spec.precision = precision;
        }
        switch (spec.kind) {
        case 'G':
        case 'D':
        case 'X':
        case 'F':
        case 'N':
        case 'E':
        case 'P':
        case 'R':
            return spec;
        default:
            throw FormatException("Format specifier was invalid.");
        }
    }
    spec.kind = 'C';
    return spec;
}

// Digits of a decimal number in scientific form: value = 0.d1d2d3... * 10^(exponent + 1).
struct Decimal {
    std::string digits; // no leading zeros; "0" for zero
    int exponent = 0;   // power of ten of the first digit
    bool negative = false;
};

// Lets to_chars do the rounding and takes its text apart. 1234.5 with three significant digits
// prints as "1.23e+03", which gives digits "123" and exponent 3. Without a count, to_chars yields
// the shortest digits that read back to the same value. The value must be finite, because "inf"
// and "nan" have no exponent to find; callers deal with those first.
Decimal ToDecimal(double value, std::optional<int> significant) {
    Decimal result;
    // Negative zero counts as positive, so these layouts do not print "-0".
    result.negative = std::signbit(value) && value != 0.0;
    const double magnitude = std::fabs(value);
    char buffer[64];
    const auto [end, ec] =
        significant ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                    *significant - 1)
                    : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    (void)ec;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    for (const char c : text.substr(0, e))
        if (c != '.')
            result.digits.push_back(c);
    // from_chars accepts a minus but not a plus, so a plus is stepped over: "+03" is read from the
    // "03".
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), result.exponent);
    // Trailing zeros carry no value in this form, and layouts that need them add them again. The
    // size test keeps the single "0" of zero.
    while (result.digits.size() > 1 && result.digits.back() == '0')
        result.digits.pop_back();
    if (result.digits == "0")
        result.exponent = 0;
    return result;
}

// The exponent is padded to minDigits but not cut: the general layout passes 2 and gives "E-05",
// the scientific one passes 3 and gives "E+003".
void AppendExponent(std::string& out, int exponent, int minDigits, char letter) {
    out.push_back(letter);
    out.push_back(exponent < 0 ? '-' : '+');
    const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    out.append(static_cast<std::size_t>(std::max(0, minDigits - static_cast<int>(digits.size()))), '0');
    out += digits;
}

// The "G" layout: fixed notation when -5 < exponent < threshold, else d.dddE+XX (0.0001, 1E-05).
void AppendGeneral(std::string& out, const Decimal& d, int threshold, char letter) {
    if (d.negative)
        out.push_back('-');
    if (d.exponent > -5 && d.exponent < threshold) {
        // Below one, the zeros after the point number one less than the negated exponent: digits
        // "12" with exponent -3 give "0.0012".
        if (d.exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
            out += d.digits;
        } else {
            // The integer part has exponent + 1 digits. Digits "15" with exponent 3 are filled up
            // to "1500", while "12345" with exponent 2 is split into "123.45".
            const auto whole = static_cast<std::size_t>(d.exponent + 1);
            if (d.digits.size() <= whole) {
                out += d.digits;
                out.append(whole - d.digits.size(), '0');
            } else {
                out.append(d.digits, 0, whole);
                out.push_back('.');
                out.append(d.digits, whole);
            }
        }
        return;
    }
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back('.');
        out.append(d.digits, 1);
    }
    AppendExponent(out, d.exponent, 2, letter);
}

void AppendGrouped(std::string& out, std::string_view digits) {
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits still to come is a multiple of three, so
        // "1234567" becomes "1,234,567". The test on i prevents a leading comma in "123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
}

// The magnitude in fixed notation with `decimals` places, rounded half away from zero on the
// exact decimal digits of the value (as .NET rounds), not half to even.
std::string FixedDigits(double magnitude, int decimals) {
    // Thirty places more than needed are printed, so that the digit after the cut comes from the
    // value itself and not from to_chars' own rounding at that place. For 0.125 and two places
    // that digit is 5 and the result is "0.13", where half to even would give "0.12".
    constexpr int Extra = 30;
    char buffer[1024];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals + Extra);
    (void)ec;
    std::string text(buffer, end);
    const bool roundUp = text[text.size() - Extra] >= '5';
    // With no decimals the point is now the last character and has to go as well.
    text.resize(text.size() - Extra - (decimals == 0 ? 1 : 0));
    if (roundUp) {
        // The carry runs leftwards, stepping over the point and turning each 9 into 0. Rounding
        // 9.996 to two places starts from "9.99", becomes "0.00", and then gains a leading 1 to
        // give "10.00".
        std::size_t i = text.size();
        for (;;) {
            if (i == 0) {
                text.insert(text.begin(), '1');
                break;
            }
            --i;
            if (text[i] == '.')
                continue;
            if (text[i] == '9') {
                text[i] = '0';
                continue;
            }
            ++text[i];
            break;
        }
    }
    return text;
}

// Fixed notation with `decimals` places, optionally grouped; the sign only when a digit is not 0.
void AppendFixed(std::string& out, double value, int decimals, bool grouped) {
    const std::string digits = FixedDigits(std::fabs(value), decimals);
    const std::string_view text = digits;
    // The sign is judged on the rounded digits, so -0.001 with two places is "0.00", not "-0.00".
    const bool allZero = text.find_first_not_of("0.") == std::string_view::npos;
    if (std::signbit(value) && !allZero)
        out.push_back('-');
    const auto point = text.find('.');
    const auto whole = text.substr(0, point);
    if (grouped)
        AppendGrouped(out, whole);
    else
        out += whole;
    if (point != std::string_view::npos)
        out += text.substr(point);
}

void AppendScientific(std::string& out, double value, int decimals, char letter) {
    // One digit stands before the point, so the significant digits number one more than the
    // decimals.
    const Decimal d = ToDecimal(value, decimals + 1);
    if (d.negative)
        out.push_back('-');
    out.push_back(d.digits[0]);
    if (decimals > 0) {
        out.push_back('.');
        // ToDecimal has dropped trailing zeros, so they are put back: 1500 with two decimals
        // arrives as "15" and leaves as "1.50E+003".
        std::string rest = d.digits.substr(1);
        rest.resize(static_cast<std::size_t>(decimals), '0');
        out += rest;
    }
    AppendExponent(out, d.exponent, 3, letter);
}

// A custom pattern: literal text around one number placeholder run of '0', '#', ',' and '.'.
void AppendCustom(std::string& out, double value, std::string_view pattern) {
    // Only the section before the first semicolon is used, for negative values and zero too.
    pattern = pattern.substr(0, pattern.find(';'));
    const auto first = pattern.find_first_of("0#");
    // Without a placeholder the pattern is written as plain text and the value does not appear.
    if (first == std::string_view::npos) {
        out += pattern;
        return;
    }
    auto last = pattern.find_last_of("0#");
    std::size_t begin = first;
    // A point or comma directly before the first placeholder belongs to the number, so that ".00"
    // is read as a fraction and not as literal text plus digits.
    while (begin > 0 && (pattern[begin - 1] == ',' || pattern[begin - 1] == '.'))
        --begin;
    const std::string_view prefix = pattern.substr(0, begin);
    const std::string_view number = pattern.substr(begin, last + 1 - begin);
    const std::string_view suffix = pattern.substr(last + 1);
    // The percent sign itself stays in the prefix or suffix and is written with it, so 0.256 under
    // "0.0%" gives "25.6%".
    if (prefix.find('%') != std::string_view::npos || suffix.find('%') != std::string_view::npos)
        value *= 100.0;
    const auto point = number.find('.');
    const std::string_view integerPart = number.substr(0, point);
    const std::string_view fractionPart =
        point == std::string_view::npos ? std::string_view{} : number.substr(point + 1);
    // A comma in the integer part only switches grouping on; its position does not matter, as
    // groups are always of three.
    const bool grouped = integerPart.find(',') != std::string_view::npos;
    int minInteger = 0;
    for (const char c : integerPart.substr(
             integerPart.find('0') == std::string_view::npos ? integerPart.size() : integerPart.find('0')))
        minInteger += c == '0';
    int minFraction = 0;
    int maxFraction = 0;
    // The last '0' sets the fewest places and the count of all placeholders sets the most: "0.0##"
    // gives 1 and 3, and "0.#0" gives 2 and 2.
    for (const char c : fractionPart) {
        if (c == '0')
            minFraction = ++maxFraction;
        else if (c == '#')
            ++maxFraction;
    }
    const std::string digits = FixedDigits(std::fabs(value), maxFraction);
    const std::string_view text = digits;
    const auto dot = text.find('.');
    std::string whole(text.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1));
    // Optional places are dropped while they are zero: 1.5 under "0.0##" starts as "1.500" and
    // ends as "1.5".
    while (static_cast<int>(fraction.size()) > minFraction && fraction.back() == '0')
        fraction.pop_back();
    // A zero integer part is cleared first and padded afterwards, so the pattern decides whether
    // it shows: 0.5 is ".5" under "#.##" and "0.5" under "0.##".
    if (whole == "0")
        whole.clear();
    if (static_cast<int>(whole.size()) < minInteger)
        whole.insert(0, static_cast<std::size_t>(minInteger) - whole.size(), '0');
    // Tested after rounding, so that a negative value whose shown digits are all zero gets no
    // sign.
    const bool nonZero = whole.find_first_not_of('0') != std::string::npos ||
                         fraction.find_first_not_of('0') != std::string::npos;
    out += prefix;
    if (value < 0 && nonZero)
        out.push_back('-');
    if (grouped)
        AppendGrouped(out, whole);
    else
        out += whole;
    if (!fraction.empty()) {
        out.push_back('.');
        out += fraction;
    }
    out += suffix;
}

std::string HexDigits(std::uint64_t value, bool lower) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)ec;
    std::string digits(buffer, end);
    // to_chars writes hex letters in lower case, so only the upper-case form needs converting.
    if (!lower)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    return digits;
}

// Takes the number in two forms: sign and magnitude for the decimal layouts, and the raw bits for
// hex, which ignores the sign flag.
void AppendIntegerDigits(std::string& out, bool negative, std::uint64_t magnitude, const Spec& spec,
                         std::uint64_t bits) {
    const std::string digits = std::to_string(magnitude);
    switch (spec.kind) {
    case 'G':
    case 'R':
        if (negative)
            out.push_back('-');
        out += digits;
        return;
    case 'D':
        if (negative)
            out.push_back('-');
        // The precision counts digits without the sign, so -5 under "D3" is "-005".
        out.append(static_cast<std::size_t>(
                       std::max(0, spec.precision.value_or(0) - static_cast<int>(digits.size()))),
                   '0');
        out += digits;
        return;
    case 'X': {
        const std::string hex = HexDigits(bits, spec.lower);
        out.append(
            static_cast<std::size_t>(std::max(0, spec.precision.value_or(0) - static_cast<int>(hex.size()))),
            '0');
        out += hex;
        return;
    }
    case 'F':
    case 'N':
    case 'P': {
        const int decimals = spec.precision.value_or(2);
        std::string whole = digits;
        // Multiplying by a hundred is done by adding two zeros to the text, which cannot overflow:
        // 5 becomes "500.00 %". Zero is left alone because it would otherwise read "000".
        if (spec.kind == 'P' && magnitude != 0)
            whole += "00";
        if (negative && magnitude != 0)
            out.push_back('-');
        if (spec.kind == 'F')
            out += whole;
        else
            AppendGrouped(out, whole);
        if (decimals > 0) {
            out.push_back('.');
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        if (spec.kind == 'P')
            out += " %";
        return;
    }
    // Kinds 'C' and 'E' do not get here, since both callers send them to AppendFloating first.
    default:
        break;
    }
}

} // namespace

std::string FormatGeneral(double value, int significantDigits) {
    std::string out;
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // The digit count also serves as the limit for fixed notation, so 123456 with five digits has
    // exponent 5 and becomes "1.2346E+05".
    AppendGeneral(out, ToDecimal(value, significantDigits), significantDigits, 'E');
    return out;
}

void AppendInteger(std::string& out, std::int64_t value, std::string_view specText, int byteWidth) {
    const Spec spec = ParseSpec(specText);
    const bool negative = value < 0;
    // The negation is done in unsigned arithmetic because the lowest int64 value has no positive
    // counterpart; its magnitude comes out as 9223372036854775808.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Sign extension is cut back to the width of the caller's type, so a two-byte -1 prints as
    // "FFFF" in hex. Eight bytes are excluded because shifting a 64-bit value by 64 is undefined.
    if (byteWidth < 8)
        bits &= (std::uint64_t{1} << (byteWidth * 8)) - 1;
    // These layouts work on a double, so integers beyond 2^53 may lose their lowest digits. The
    // original specifier text is passed on and parsed again.
    if (spec.kind == 'C' || spec.kind == 'E') {
        AppendFloating(out, static_cast<double>(value), specText, false);
        return;
    }
    AppendIntegerDigits(out, negative, magnitude, spec, bits);
}

void AppendUnsigned(std::string& out, std::uint64_t value, std::string_view specText, int byteWidth) {
    const Spec spec = ParseSpec(specText);
    (void)byteWidth;
    if (spec.kind == 'C' || spec.kind == 'E') {
        AppendFloating(out, static_cast<double>(value), specText, false);
        return;
    }
    // An unsigned value widens with zeros, so its bits serve for hex without a mask.
    AppendIntegerDigits(out, false, value, spec, value);
}

void AppendFloating(std::string& out, double value, std::string_view specText, bool singlePrecision) {
    const Spec spec = ParseSpec(specText);
    // Handled before the switch because the digit helpers need finite input. The specifier has
    // been parsed by then, so an unknown one throws even for NaN.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // A float widened to double shows extra digits, such as 0.100000001490116 for 0.1f; seven
    // digits round that back to "0.1".
    const int defaultDigits = singlePrecision ? 7 : 15;
    const char letter = spec.lower ? 'e' : 'E';
    switch (spec.kind) {
    case 'G': {
        // A precision of zero counts as none given, so "G0" equals "G".
        const int digits = spec.precision.value_or(0) > 0 ? *spec.precision : defaultDigits;
        AppendGeneral(out, ToDecimal(value, digits), digits, letter);
        return;
    }
    case 'R': {
        // Shortest text that reads back to the same value.
        Decimal d = singlePrecision ? Decimal{} : ToDecimal(value, std::nullopt);
        if (singlePrecision) {
            // The shortest digits must be found at float precision, as the widened value would
            // need more of them. Only their count is kept, 2 for "1.5e+00", and the digits and
            // sign then come from ToDecimal.
            const auto single = static_cast<float>(value);
            char buffer[64];
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(single),
                                                 std::chars_format::scientific);
            (void)ec;
            // Re-read through the double path at the digit count the float needed.
            const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
            const auto e = text.find('e');
            const int digits = static_cast<int>(e - (text.find('.') < e ? 1 : 0));
            d = ToDecimal(value, digits);
        }
        // The limit for fixed notation is the type's default digit count and not the number of
        // digits found, so a double 1e15 is written "1E+15".
        AppendGeneral(out, d, defaultDigits, letter);
        return;
    }
    case 'F':
        AppendFixed(out, value, spec.precision.value_or(2), false);
        return;
    case 'N':
        AppendFixed(out, value, spec.precision.value_or(2), true);
        return;
    case 'P':
        // The scaling comes before the rounding, so 0.1234 under "P1" is 12.34 and prints as "12.3
        // %".
        AppendFixed(out, value * 100.0, spec.precision.value_or(2), true);
        out += " %";
        return;
    case 'E':
        AppendScientific(out, value, spec.precision.value_or(6), letter);
        return;
    // Decimal and hex layouts exist for integers only, so a finite floating value throws here.
    case 'D':
    case 'X':
        throw FormatException("Format specifier was invalid.");
    default:
        // Spec records only that there is a pattern, so the full text is passed along.
        AppendCustom(out, value, specText);
        return;
    }
}

} // namespace Velmora::Text
