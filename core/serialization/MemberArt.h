#pragma once

#include <cstdint>
#include <string>

namespace Velmora::Serialization {

// What a member of the member tree holds. Stored values depend on these numbers.
enum class MemberArt : std::int32_t {
    Unknown = 0,
    Simple = 1,
    Complex = 2,
    Collection = 3,
    Dictionary = 4,
    SingleDimensionalArray = 5,
    MultiDimensionalArray = 6,
    Null = 7,
    Reference = 8,
};

// The kind's name as messages show it; the number for a value that names no kind.
[[nodiscard]] inline std::string MemberArtName(MemberArt art) {
    switch (art) {
    case MemberArt::Unknown:
        return "Unknown";
    case MemberArt::Simple:
        return "Simple";
    case MemberArt::Complex:
        return "Complex";
    case MemberArt::Collection:
        return "Collection";
    case MemberArt::Dictionary:
        return "Dictionary";
    case MemberArt::SingleDimensionalArray:
        return "SingleDimensionalArray";
    case MemberArt::MultiDimensionalArray:
        return "MultiDimensionalArray";
    case MemberArt::Null:
        return "Null";
    case MemberArt::Reference:
        return "Reference";
    }
    return std::to_string(static_cast<std::int32_t>(art));
}

// The first byte of every element of the binary stream. The "WithId" forms are written for an
// object that occurs more than once in the graph; later occurrences are `Reference` elements.
enum class ElementCode : std::uint8_t {
    Collection = 1,
    ComplexObject = 2,
    Dictionary = 3,
    MultiArray = 4,
    Null = 5,
    SimpleObject = 6,
    SingleArray = 7,
    ComplexObjectWithId = 8,
    Reference = 9,
    CollectionWithId = 10,
    DictionaryWithId = 11,
    SingleArrayWithId = 12,
    MultiArrayWithId = 13,
};

} // namespace Velmora::Serialization
