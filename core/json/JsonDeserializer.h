#pragma once

#include "core/json/JsonObjectType.h"
#include "core/reflection/TypeRegistry.h"
#include "core/tree/PropertyTree.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velmora::Serialization::Json {

// Fills new objects from property trees. Keys without a field are ignored; fields without a key
// keep the values a new instance has. A type named by the data ("core_InstanceType") is used only
// when it is registered and assignable to the requested type.
class JsonDeserializer {
public:
    // The state of one read: each type's serializable fields, looked up once.
    struct DeserializationArgs {
        std::unordered_map<const TypeInfo*, std::vector<FieldRef>> fieldCache;
    };

    [[nodiscard]] static Instance
    DeserializeFromPropertyTree(const TypeInfo* type, const std::shared_ptr<PropertyTree>& propertyTree,
                                const TypeRegistry& types);
    [[nodiscard]] static Instance
    DeserializeFromPropertyTree(const TypeInfo* type, const std::shared_ptr<PropertyTree>& propertyTree,
                                const TypeRegistry& types, DeserializationArgs& args);
    // Converts `text` into the value at `target` (a `type`); false when it does not convert.
    [[nodiscard]] static bool TryParseValueType(const TypeInfo& type, std::string_view text, void* target,
                                                JsonObjectType jsonObjectType);
    // The same, logging "Can't parse and match type for field: ..." when it does not convert; the
    // target then holds the type's zero value.
    static void GetSerializedValue(const TypeInfo& type, std::string_view text, std::string_view fieldName,
                                   JsonObjectType jsonObjectType, void* target);
    // Sets the field of `object` (an `objectType`, most derived): a JSON null empties it, any other
    // text is converted as above. A quoted "null" is text like any other, so a stored text "null"
    // reads back as itself.
    static void ParseAndSetFieldValue(const FieldRef& field, void* object, const TypeInfo& objectType,
                                      std::string_view text, JsonObjectType jsonObjectType);
    // Fills the list at `array` (an `arrayType`) placing each element by its index key: as many
    // elements as the tree has entries, missing indices left at their default. A type without
    // elements is warned about and left empty.
    static void DeserializeArrayFromPropertyTree(const TypeInfo& arrayType, const PropertyTree& tree,
                                                 void* array, const TypeRegistry& types,
                                                 DeserializationArgs& args);
    // Adds every entry of the tree to the dictionary at `dictionary` (a `dictionaryType`); a key
    // that is already present is an argument error.
    static void DeserializeDictionaryFromPropertyTree(const PropertyTree& tree,
                                                      const TypeInfo& dictionaryType, void* dictionary,
                                                      const TypeRegistry& types, DeserializationArgs& args);
    // The serializable field named `key`, else the one whose alias is `key`; null when none.
    [[nodiscard]] static const FieldRef* GetFieldForKey(std::string_view key, const TypeInfo& type,
                                                        DeserializationArgs& args);
};

} // namespace Velmora::Serialization::Json
