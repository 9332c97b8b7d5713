#pragma once

#include "core/reflection/TypeInfo.h"

#include <bit>
#include <cstdint>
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

} // namespace Velmora::Serialization
