/*
 * Chooses the fields of a type that take part in serialization and looks them up by name. Select
 * builds the list, Of caches it under lock_, and Find searches the cached list.
 */
#include "core/serialization/SerializableFields.h"

#include "core/json/JsonAttributes.h"
#include "core/reflection/TypeRegistry.h"

namespace Velmora::Serialization {
namespace {

std::vector<FieldRef> Select(const TypeInfo& type) {
    std::vector<FieldRef> fields;
    for (const FieldRef& candidate : TypeRegistry::GetAllFieldsForType(&type)) {
        const FieldInfo& field = *candidate.field;
        if (field.isPublic ? !field.Has<NonSerializedAttribute>() : field.Has<SerializeFieldAttribute>())
            fields.push_back(candidate);
    }
    return fields;
}

} // namespace

const std::vector<FieldRef>& SerializableFields::Of(const TypeInfo& type) {
    const std::lock_guard guard(lock_);
    auto found = cache_.find(&type);
    if (found == cache_.end())
        found = cache_.emplace(&type, Select(type)).first;
    // The reference stays valid after the lock is released: entries are never erased or changed,
    // and an unordered_map keeps its elements in place when it rehashes.
    return found->second;
}

const FieldRef* SerializableFields::Find(const TypeInfo& type, std::string_view name, std::size_t hint) {
    // With one name at positions 0 and 3, hint 3 yields the later field and any other hint the
    // first.
    const std::vector<FieldRef>& fields = Of(type);
    // Streams written by the current type hold the fields in list order.
    if (hint < fields.size() && fields[hint].field->name == name)
        return &fields[hint];
    for (const FieldRef& field : fields)
        if (field.field->name == name)
            return &field;
    return nullptr;
}

} // namespace Velmora::Serialization
