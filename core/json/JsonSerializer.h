#pragma once

#include "core/reflection/TypeRegistry.h"

#include <string>
#include <typeindex>
#include <vector>

namespace Velmora::Serialization::Json {

// Writes objects as compact JSON by walking their registered fields, in one growing buffer.
class JsonSerializer {
public:
    static constexpr const char* EncodedTypeKey = "core_InstanceType";
    static constexpr const char* EncodedValueKey = "core_InstanceValue";

    struct Options {
        // Fields carrying any of these markers are skipped.
        std::vector<std::type_index> dontSerializeFieldAttributesTypes;
    };

    // The JSON of the value at `value`, a `type`; with a key, as the member "key":value.
    [[nodiscard]] static std::string Serialize(const void* value, const TypeInfo& type, std::string_view key,
                                               const TypeRegistry& types, const Options& options = {});
    // The fields that take part, for the writer and the reader alike: the most derived type's own
    // fields first; public ones unless marked not to, others only when marked to.
    [[nodiscard]] static std::vector<FieldRef>
    GetSerializableFields(const TypeInfo& type, const std::vector<std::type_index>& ignore = {});
};

} // namespace Velmora::Serialization::Json
