#pragma once

#include "core/numbers/Decimal.h"
#include "core/reflection/TypeInfo.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace Velmora::Serialization {

// The fixed-width scalar kinds and the C++ type each is held in. Member trees keep such values as
// 64 bits (floats by their bit pattern); the stream stores sizeof(T) little-endian bytes.
template <typename F> bool VisitFixedScalar(TypeKind kind, F&& visit) {
    switch (kind) {
    case TypeKind::Boolean:
        return visit(std::type_identity<bool>{}), true;
    case TypeKind::Char:
        return visit(std::type_identity<char16_t>{}), true;
    case TypeKind::SByte:
        return visit(std::type_identity<std::int8_t>{}), true;
    case TypeKind::Byte:
        return visit(std::type_identity<std::uint8_t>{}), true;
    case TypeKind::Int16:
        return visit(std::type_identity<std::int16_t>{}), true;
    case TypeKind::UInt16:
        return visit(std::type_identity<std::uint16_t>{}), true;
    case TypeKind::Int32:
        return visit(std::type_identity<std::int32_t>{}), true;
    case TypeKind::UInt32:
        return visit(std::type_identity<std::uint32_t>{}), true;
    case TypeKind::Int64:
        return visit(std::type_identity<std::int64_t>{}), true;
    case TypeKind::UInt64:
        return visit(std::type_identity<std::uint64_t>{}), true;
    case TypeKind::Single:
        return visit(std::type_identity<float>{}), true;
    case TypeKind::Double:
        return visit(std::type_identity<double>{}), true;
    default:
        return false;
    }
}

// The unsigned integer of the stored width of T.
template <typename T>
using StoredBits =
    std::conditional_t<sizeof(T) == 1, std::uint8_t,
                       std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                          std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

template <typename T> [[nodiscard]] std::uint64_t ToBits(T value) {
    if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<StoredBits<T>>(value);
    else
        return static_cast<std::uint64_t>(value);
}

template <typename T> [[nodiscard]] T FromBits(std::uint64_t bits) {
    if constexpr (std::is_same_v<T, bool>)
        return bits != 0;
    else if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<T>(static_cast<StoredBits<T>>(bits));
    else
        return static_cast<T>(bits);
}

// A decimal's 16 stored bytes as two little-endian 64-bit halves: the low and middle 32-bit words
// of its 96-bit magnitude, then the high word and the flags word (scale in bits 16 to 23, sign in
// bit 31).
struct DecimalBits {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

[[nodiscard]] inline DecimalBits ToBits(const Decimal& value) {
    const Decimal::Mantissa units = value.Units();
    const Decimal::Mantissa magnitude = units < 0 ? -units : units;
    std::uint64_t flags = static_cast<std::uint64_t>(value.Scale()) << 16;
    if (units < 0)
        flags |= 0x80000000U;
    return {static_cast<std::uint64_t>(magnitude),
            static_cast<std::uint64_t>(magnitude >> 64 & 0xFFFFFFFFU) | flags << 32};
}

// Empty when the flags word holds other bits or a scale beyond the decimal's.
[[nodiscard]] inline std::optional<Decimal> FromBits(DecimalBits bits) {
    const auto flags = static_cast<std::uint32_t>(bits.high >> 32);
    const int scale = static_cast<int>((flags >> 16) & 0xFF);
    if ((flags & 0x7F00FFFFU) != 0 || scale > Decimal::MaxScale)
        return std::nullopt;
    Decimal::Mantissa mantissa = (static_cast<Decimal::Mantissa>(bits.high & 0xFFFFFFFFU) << 64) |
                                 static_cast<Decimal::Mantissa>(bits.low);
    if ((flags & 0x80000000U) != 0)
        mantissa = -mantissa;
    return Decimal::FromParts(mantissa, scale);
}

} // namespace Velmora::Serialization
