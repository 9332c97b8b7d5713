#pragma once

#include "core/base/PositionTable.h"
#include "core/serialization/BinaryEncoding.h"
#include "core/serialization/Member.h"
#include "core/serialization/SerializableFields.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Serialization {

// Writes an object graph in the size-optimized layout: the names table, the types table (stored
// type names), then the elements, each name and type given as its table index.
//
// The bytes come straight from the live objects in two walks. The first counts how often each
// object (the same address and type) occurs, since the first occurrence of a shared one carries
// its identifier; identifiers follow the order of first meeting, from 1. The second walk visits
// the objects in the same order and writes them. Nothing of the graph is copied in between, so
// the graph must not change during the call.
class BinaryMemberWriter {
public:
    BinaryMemberWriter(const TypeRegistry& types, SerializableFields& fields) : types_(types), fields_(fields) {}

    // The stream of `object` (a value of `type`, which may be a pointer type), named "Root".
    // `expectedSize` (the size of the last stream of this type, say) is reserved up front, so a
    // large stream is not copied as it grows.
    [[nodiscard]] std::vector<std::uint8_t> Write(const void* object, const TypeInfo& type,
                                                  std::size_t expectedSize = 0);
    // Refuses a member kind the stream has no element layout for (SerializationException naming
    // the kind); Null, Simple, Complex, Collection and Dictionary pass.
    static void CheckWritable(MemberArt art);

private:
    struct Occurrence {
        const void* address = nullptr;
        const TypeInfo* type = nullptr;
        int count = 0;
        int id = 0;
        bool written = false;
    };
    // The serialized fields of a record type and the name index of each, given at its first use.
    struct Layout {
        const std::vector<FieldRef>* fields = nullptr;
        std::vector<std::int32_t> names;
    };
    // A value with its pointer followed: what is written for it and the object behind it.
    struct Resolved {
        MemberArt art = MemberArt::Null;
        const void* value = nullptr;
        const TypeInfo* type = nullptr;
    };

    [[nodiscard]] Resolved Resolve(const void* value, const TypeInfo& declared, std::string_view name) const;
    [[nodiscard]] Layout& LayoutOf(const TypeInfo& type);
    // The occurrence record of the object at `address` as `type`; `isNew` when first met.
    [[nodiscard]] std::uint32_t Meet(const void* address, const TypeInfo* type, bool& isNew);
    void Count(const void* value, const TypeInfo& declared, std::string_view name, int depth);
    // `nameIndex` below 0 stands for the empty name of items, keys and values.
    void WriteElement(std::string_view name, std::int32_t nameIndex, const void* value, const TypeInfo& declared,
                      const TypeInfo* expected);
    void WriteFields(const void* object, const TypeInfo& type, Layout& layout);
    void WriteValue(const void* value, const TypeInfo& type);

    [[nodiscard]] std::int32_t NameIndex(std::string_view name);
    [[nodiscard]] std::int32_t TypeIndex(const TypeInfo* type);
    void Header(ElementCode code, std::int32_t nameIndex, const TypeInfo* type);

    const TypeRegistry& types_;
    SerializableFields& fields_;
    // Objects met, by address and type.
    std::vector<Occurrence> occurrences_;
    PositionTable met_;
    std::unordered_map<const TypeInfo*, Layout> layouts_;
    // Every occurrence of an object, in the order of the walks: the second walk takes them in turn.
    struct Visit {
        std::uint32_t occurrence;
        Layout* layout;
    };
    std::vector<Visit> visits_;
    std::size_t nextVisit_ = 0;
    int nextId_ = 1;

    std::vector<std::uint8_t> body_;
    ByteWriter out_{body_};
    std::vector<std::string_view> names_;
    PositionTable nameIndex_;
    std::int32_t emptyName_ = -1;
    std::vector<const TypeInfo*> typeTable_;
    PositionTable typeIndex_;
    std::int32_t missingType_ = -1;
};

} // namespace Velmora::Serialization
