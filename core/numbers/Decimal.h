#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmora {

// A decimal number: a signed integer of up to 96 bits and a scale of 0 to 28 decimal places. The
// scale is part of the value's text, so 1.50 stays 1.50.
class Decimal {
public:
    __extension__ typedef __int128 Mantissa;
    static constexpr int MaxScale = 28;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units) : mantissa_(units) {}

    // From digits and a scale; empty when the number needs more than 96 bits.
    [[nodiscard]] static std::optional<Decimal> FromParts(Mantissa mantissa, int scale);
    // The invariant text: "-", digits, "." and exactly `Scale()` decimal places.
    [[nodiscard]] std::string ToString() const;
    // Signs, parentheses, group separators, a currency sign, a decimal point and an exponent
    // (invariant culture); empty when the text is no number or the value does not fit.
    [[nodiscard]] static std::optional<Decimal> Parse(std::string_view text);

    [[nodiscard]] Mantissa Units() const { return mantissa_; }
    [[nodiscard]] int Scale() const { return scale_; }
    [[nodiscard]] double ToDouble() const;

    friend bool operator==(const Decimal&, const Decimal&) = default;

private:
    Mantissa mantissa_ = 0;
    int scale_ = 0;
};

} // namespace Velmora
