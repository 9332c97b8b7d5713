/*
 * Reads and writes decimal numbers held as an integer mantissa and a count of decimal places.
 * Parse strips signs, parentheses and currency signs from the ends, gathers the digits into the
 * mantissa, and folds decimal point and exponent into one scale, which it then brings into the
 * range 0 to MaxScale. FromParts makes the last range check, so Parse cannot return a mantissa
 * beyond 96 bits.
 */
#include "core/numbers/Decimal.h"

#include <algorithm>
#include <cmath>

namespace Velmora {
namespace {

constexpr Decimal::Mantissa MaxMantissa = (static_cast<Decimal::Mantissa>(1) << 96) - 1;

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The invariant culture's currency sign "¤" (U+00A4) in UTF-8.
constexpr std::string_view CurrencySign = "\xC2\xA4";

bool Consume(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

bool ConsumeBack(std::string_view& text, std::string_view suffix) {
    if (text.size() < suffix.size() || text.substr(text.size() - suffix.size()) != suffix)
        return false;
    text.remove_suffix(suffix.size());
    return true;
}

void Trim(std::string_view& text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
}

} // namespace

// The scale is kept as given: 150 with scale 2 is 1.50 and does not equal 15 with scale 1, since
// == compares both fields.
std::optional<Decimal> Decimal::FromParts(Mantissa mantissa, int scale) {
    if (scale < 0 || scale > MaxScale || mantissa > MaxMantissa || mantissa < -MaxMantissa)
        return std::nullopt;
    Decimal result;
    result.mantissa_ = mantissa;
    result.scale_ = scale;
    return result;
}

std::string Decimal::ToString() const {
    Mantissa magnitude = mantissa_ < 0 ? -mantissa_ : mantissa_;
    std::string digits;
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Zeros are added until a digit stands before the point: mantissa 5 with scale 2 becomes "500"
    // in reverse order, hence "0.05".
    while (static_cast<int>(digits.size()) <= scale_)
        digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    if (scale_ > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
    if (mantissa_ < 0)
        digits.insert(digits.begin(), '-');
    return digits;
}

double Decimal::ToDouble() const {
    return static_cast<double>(mantissa_) / std::pow(10.0, scale_);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    Trim(text);
    bool negative = false;
    if (!text.empty() && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
        Trim(text);
    }
    // Once parentheses have made the number negative, a minus inside them is left in place and the
    // parse fails on it, while "(+5)" is read as -5.
    const auto takeSign = [&](bool atFront) {
        if (text.empty())
            return false;
        const char c = atFront ? text.front() : text.back();
        if (c != '-' && c != '+')
            return false;
        if (c == '-') {
            if (negative)
                return false;
            negative = true;
        }
        atFront ? text.remove_prefix(1) : text.remove_suffix(1);
        Trim(text);
        return true;
    };
    if (Consume(text, CurrencySign))
        Trim(text);
    const bool leadingSign = takeSign(true);
    if (Consume(text, CurrencySign))
        Trim(text);
    // The currency sign is tried on both sides of a trailing sign, so "5-¤" and "5¤-" both give
    // -5. A trailing sign is taken only without a leading one, so "-5-" is refused.
    if (ConsumeBack(text, CurrencySign))
        Trim(text);
    if (!leadingSign)
        takeSign(false);
    if (ConsumeBack(text, CurrencySign))
        Trim(text);

    Mantissa mantissa = 0;
    int fractionDigits = 0;
    int droppedExponent = 0; // integer digits that no longer fit
    bool anyDigit = false;
    bool inFraction = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Past a tenth of the maximum no more digits are added. Further fraction digits are
            // cut off, while integer digits are counted so that the scale can make up for them.
            if (mantissa <= MaxMantissa / 10) {
                mantissa = mantissa * 10 + (c - '0');
                if (inFraction)
                    ++fractionDigits;
            } else if (!inFraction) {
                ++droppedExponent;
            }
        } else if (c == ',' && !inFraction) {
            continue;
        } else if (c == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool exponentNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exponentNegative = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            // The cap keeps a long run of exponent digits from overflowing the int.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 10000);
        }
        if (exponentNegative)
            exponent = -exponent;
    }
    // "1.5e3" has one fraction digit and exponent 3, so the scale is -2 and the loop below turns
    // 15 into 1500 with scale 0. "1e-3" gives 1 with scale 3, which is 0.001.
    int scale = fractionDigits - exponent - droppedExponent;
    while (scale < 0) {
        // Another factor of ten would pass the maximum, so "1e29" ends empty here. A zero mantissa
        // never does, whatever its exponent.
        if (mantissa > MaxMantissa / 10)
            return std::nullopt;
        mantissa *= 10;
        ++scale;
    }
    // More places than the type holds: round half to even at the last kept place.
    while (scale > MaxScale) {
        const int rest = static_cast<int>(mantissa % 10);
        mantissa /= 10;
        if (rest > 5 || (rest == 5 && mantissa % 10 == 1))
            ++mantissa;
        --scale;
    }
    return FromParts(negative ? -mantissa : mantissa, scale);
}

} // namespace Velmora
