#pragma once

#include "core/serialization/MemberArt.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {
class TypeInfo;
}

namespace Velmora::Serialization {

// Nesting deeper than this is refused on writing and on reading, so that neither a cyclic value
// graph held by value nor a crafted stream can exhaust the stack.
inline constexpr int MaxNestingDepth = 512;

// How often one object occurs in the graph, and the identifier its first element carries.
struct ReferenceInfo {
    int Count = 0;
    int Id = 0;
    bool IsProcessed = false;
};

// A scalar snapshot: fixed-width kinds as their bits (floats by bit pattern, dates and spans as
// ticks, enumerations as their 32-bit value), decimals as their stored 16 bytes in `bits` and
// `high` (see DecimalBits), texts beside them.
struct SimpleValue {
    std::uint64_t bits = 0;
    std::uint64_t high = 0;
    std::string text;
};

// One node of the member tree: a stream as it was read, checked whole before any object is
// created.
struct Member {
    MemberArt art = MemberArt::Null;
    // Field names or "Root"; empty for items, keys and values. Points into the reader's names table.
    std::string_view name;
    // The runtime type; none for Null and Reference members. Never a pointer type.
    const TypeInfo* type = nullptr;
    // The type the reader will expect here (declared field type, element, key or value type).
    const TypeInfo* expected = nullptr;
    SimpleValue value;
    // Fields of a complex object, collection or dictionary.
    std::vector<Member> members;
    // Collection items; dictionary entries as key, value, key, value, ...
    std::vector<Member> items;
    const TypeInfo* elementType = nullptr; // collection element, dictionary value
    const TypeInfo* keyType = nullptr;
    // Reference targets (complex objects, collections, dictionaries) share one record per object.
    std::shared_ptr<ReferenceInfo> reference;
    // A Reference member read from a stream: the member registered under its identifier.
    const Member* target = nullptr;

    [[nodiscard]] bool IsReferenceTarget() const {
        return art == MemberArt::Complex || art == MemberArt::Collection || art == MemberArt::Dictionary;
    }
};

} // namespace Velmora::Serialization
