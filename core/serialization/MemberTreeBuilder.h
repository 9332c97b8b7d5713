#pragma once

#include "core/serialization/Member.h"
#include "core/serialization/SerializableFields.h"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Serialization {

// Nesting deeper than this is refused on writing and on reading, so that neither a cyclic value
// graph held by value nor a crafted stream can exhaust the stack.
inline constexpr int MaxNestingDepth = 512;

// Turns an object graph into the member tree: every value read once, objects met again (the same
// address and type) sharing one reference record whose count says how often they occur.
// Identifiers restart at 1 for every tree and follow the order of first meeting.
class MemberTreeBuilder {
public:
    MemberTreeBuilder(const TypeRegistry& types, SerializableFields& fields)
        : types_(types), fields_(fields) {}

    // The tree of `object` (a value of `type`, which may be a pointer type), named "Root".
    [[nodiscard]] Member Build(const void* object, const TypeInfo& type);

private:
    struct Identity {
        const void* address;
        const TypeInfo* type;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity& identity) const {
            return std::hash<const void*>()(identity.address) ^
                   (std::hash<const void*>()(identity.type) << 1);
        }
    };

    void Fill(Member& member, const void* value, const TypeInfo& declared, int depth);
    void FillFields(Member& member, const void* object, const TypeInfo& type, int depth);

    const TypeRegistry& types_;
    SerializableFields& fields_;
    std::unordered_map<Identity, std::shared_ptr<ReferenceInfo>, IdentityHash> met_;
    int nextId_ = 1;
};

} // namespace Velmora::Serialization
