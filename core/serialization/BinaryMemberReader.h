#pragma once

#include "core/reflection/TypeInfo.h"
#include "core/serialization/BinaryEncoding.h"
#include "core/serialization/Member.h"
#include "core/serialization/SerializableFields.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Serialization {

// Reads one stream in two steps: first the whole member tree, every index, count and size checked
// against the tables and the bytes left, every type resolved (former names included); then the
// objects. Only registered types are created, and only where they fit the declared type of the
// place they go to; a member that does not fit, or whose field no longer exists, is skipped and
// the field keeps the value its constructor gave it. Failures raise SerializationException.
class BinaryMemberReader {
public:
    BinaryMemberReader(const TypeRegistry& types, SerializableFields& fields,
                       std::span<const std::uint8_t> bytes)
        : types_(types), fields_(fields), in_(bytes) {}

    // Fills `target`, a value of `type` (a pointer type gets a new object). A stored null leaves
    // it unchanged; a root that is no `type` raises InvalidCastException.
    void ReadInto(void* target, const TypeInfo& type);

private:
    struct StoredType {
        std::string_view name;
        const TypeInfo* type = nullptr;
    };

    void ReadTables();
    // `owner` set: a field of that type, whose declared type is the expected one.
    void ReadMember(Member& member, const TypeInfo* expected, const TypeInfo* owner, std::size_t position,
                    int depth);
    void ReadMembersBlock(Member& member, int depth);
    void ReadItems(Member& member, std::size_t count, int depth);
    void ReadValue(Member& member);
    [[nodiscard]] const StoredType& ReadTypeIndex();
    [[nodiscard]] const TypeInfo* Resolved(const StoredType& stored, const Member& member) const;
    void Register(Member& member);

    bool Apply(const Member& member, void* target, const TypeInfo& targetType);
    void FillObject(const Member& member, void* object, const TypeInfo& type);
    [[nodiscard]] Instance InstanceFor(const Member& member, const TypeInfo& pointee);

    const TypeRegistry& types_;
    SerializableFields& fields_;
    ByteReader in_;
    std::vector<std::string_view> names_;
    std::vector<StoredType> storedTypes_;
    std::unordered_map<std::int32_t, const Member*> byId_;
    std::unordered_map<const Member*, Instance> instances_;
    // Objects being filled right now. A reference to a shared object that was skipped where it
    // first occurred builds it at the reference, so chains of those nest beyond the stream's depth.
    int filling_ = 0;
};

} // namespace Velmora::Serialization
