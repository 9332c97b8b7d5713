#pragma once

#include "core/serialization/BinaryEncoding.h"
#include "core/serialization/Member.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::Serialization {

// Writes a member tree in the size-optimized layout: the names table, the types table (stored
// type names), then the elements, each name and type given as its table index. Marks the tree's
// reference records processed as it goes, so a tree is written once.
class BinaryMemberWriter {
public:
    [[nodiscard]] std::vector<std::uint8_t> Write(Member& root);

private:
    [[nodiscard]] std::int32_t NameIndex(std::string_view name);
    [[nodiscard]] std::int32_t TypeIndex(const TypeInfo* type);
    void Header(ElementCode code, const Member& member, const TypeInfo* type);
    void WriteMember(Member& member);
    void WriteMembersBlock(std::vector<Member>& members);
    void WriteValue(const Member& member);

    std::vector<std::uint8_t> body_;
    ByteWriter out_{body_};
    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, std::int32_t> nameIndex_;
    // Field names come from the registry, so the same text nearly always has the same address:
    // a lookup by address first spares hashing the text.
    std::unordered_map<const char*, std::int32_t> nameByAddress_;
    std::int32_t emptyName_ = -1;
    std::vector<const TypeInfo*> types_;
    std::unordered_map<const TypeInfo*, std::int32_t> typeIndex_;
};

} // namespace Velmora::Serialization
