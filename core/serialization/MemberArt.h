#pragma once

#include <cstdint>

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
