#pragma once

#include "core/reflection/TypeInfo.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::Serialization {

// The fields of a record that the binary serializer writes and reads, by the rule the JSON
// serializer follows too: the record's own fields in declaration order, then those of its base,
// up to the root; a public field takes part unless it carries NonSerializedAttribute, a
// non-public one only with SerializeFieldAttribute. Lists are computed once per type and kept for
// the serializer's life (as long as its registry); every thread that serializes shares them, so
// lookups take the cache's own lock.
class SerializableFields {
public:
    [[nodiscard]] const std::vector<FieldRef>& Of(const TypeInfo& type);
    // The first field of that name in the list of `type`; null when there is none (a field
    // removed since the data was written). `hint` is the position where the field is expected.
    [[nodiscard]] const FieldRef* Find(const TypeInfo& type, std::string_view name, std::size_t hint);

private:
    std::mutex lock_;
    std::unordered_map<const TypeInfo*, std::vector<FieldRef>> cache_;
};

} // namespace Velmora::Serialization
