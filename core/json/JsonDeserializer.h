#pragma once

#include "core/json/JsonObjectType.h"
#include "core/reflection/TypeRegistry.h"
#include "core/tree/PropertyTree.h"

#include <memory>
#include <string_view>

namespace Velmora::Serialization::Json {

// Fills new objects from property trees. Keys without a field are ignored; fields without a key
// keep the values a new instance has. A type named by the data ("core_InstanceType") is used only
// when it is registered and assignable to the requested type.
class JsonDeserializer {
public:
    [[nodiscard]] static Instance
    DeserializeFromPropertyTree(const TypeInfo* type, const std::shared_ptr<PropertyTree>& propertyTree,
                                const TypeRegistry& types);
    // Converts `text` into the value at `target` (a `type`); false when it does not convert.
    [[nodiscard]] static bool TryParseValueType(const TypeInfo& type, std::string_view text, void* target,
                                                JsonObjectType jsonObjectType);
};

} // namespace Velmora::Serialization::Json
