/*
 * Static facade that joins the serializer, the parser and the deserializer, and keeps no state of
 * its own. Writing goes from an object through JsonSerializer to compact text, which is indented
 * only on request. Reading goes the other way in two steps: JsonParser turns text into a property
 * tree, and JsonDeserializer builds an object from that tree. The templates find the TypeInfo for
 * T in the given registry and pass on to the versions that take a TypeInfo.
 */
#pragma once

#include "core/diagnostics/Exceptions.h"
#include "core/json/JsonDeserializer.h"
#include "core/json/JsonParser.h"
#include "core/json/JsonSerializer.h"
#include "core/json/JsonText.h"
#include "core/reflection/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Serialization::Json {

// The entry points of the framework's JSON format. Objects are written by their registered fields
// and read back leniently; text becomes a property tree and back. T must be registered.
class Json {
public:
    template <typename T>
    [[nodiscard]] static std::string SerializeToString(const T& value, bool prettyPrint = false,
                                                       const TypeRegistry& types = TypeRegistry::Global()) {
        const TypeInfo* type = types.Find<T>();
        if (type == nullptr) {
            // If Throw comes back, the caller still gets "null", which is itself valid JSON.
            Exceptions::Throw(ArgumentException("Type cannot be null when serializing object", "type"));
            return "null";
        }
        return SerializeToString(&value, *type, prettyPrint, types);
    }
    [[nodiscard]] static std::string SerializeToString(const void* value, const TypeInfo& type,
                                                       bool prettyPrint, const TypeRegistry& types) {
        std::string text = JsonSerializer::Serialize(value, type, {}, types);
        return prettyPrint ? PrettyPrintJson(text) : text;
    }
    template <typename T>
    [[nodiscard]] static std::shared_ptr<PropertyTree>
    SerializeToPropertyTree(const T& value, const TypeRegistry& types = TypeRegistry::Global()) {
        // Takes the detour through text, so the leaves carry the same JSON kinds as a tree parsed
        // from a file, at the cost of a write and a parse.
        return GetPropertyTreeFromJson(SerializeToString(value, false, types));
    }

    [[nodiscard]] static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view json) {
        // Empty text gives an empty tree, not an error. Text that even the lenient reader cannot
        // follow raises InvalidJsonFormatException, which the DeserializeFromString functions let
        // through.
        return JsonParser::ParseJsonToPropertyTree(json);
    }
    [[nodiscard]] static std::string GetJsonFromPropertyTree(const PropertyTree& tree,
                                                             bool prettyPrint = false) {
        std::string text = JsonParser::GetJsonFromPropertyTree(tree);
        return prettyPrint ? PrettyPrintJson(text) : text;
    }

    // A new T (or a registered subclass the data names); null when it cannot be made.
    template <typename T>
    [[nodiscard]] static std::shared_ptr<T>
    DeserializeFromString(std::string_view json, const TypeRegistry& types = TypeRegistry::Global()) {
        return DeserializeFromPropertyTree<T>(GetPropertyTreeFromJson(json), types);
    }
    [[nodiscard]] static Instance DeserializeFromString(const TypeInfo* type, std::string_view json,
                                                        const TypeRegistry& types = TypeRegistry::Global()) {
        return JsonDeserializer::DeserializeFromPropertyTree(type, GetPropertyTreeFromJson(json), types);
    }
    template <typename T>
    [[nodiscard]] static std::shared_ptr<T>
    DeserializeFromPropertyTree(const std::shared_ptr<PropertyTree>& tree,
                                const TypeRegistry& types = TypeRegistry::Global()) {
        const TypeInfo* type = types.Find<T>();
        const Instance instance = JsonDeserializer::DeserializeFromPropertyTree(type, tree, types);
        if (!instance)
            return nullptr;
        // The data may have named a subclass, and its T part need not start at the object's own
        // address, so the pointer is adjusted through the registry before the cast from void*.
        void* object = TypeRegistry::Upcast(instance.object.get(), *instance.type, *type);
        // The returned pointer addresses the T part but shares ownership of the whole instance, so
        // the subclass object lives as long as the result does.
        return object != nullptr ? std::shared_ptr<T>(instance.object, static_cast<T*>(object)) : nullptr;
    }
    [[nodiscard]] static Instance
    DeserializeFromPropertyTree(const TypeInfo* type, const std::shared_ptr<PropertyTree>& tree,
                                const TypeRegistry& types = TypeRegistry::Global()) {
        return JsonDeserializer::DeserializeFromPropertyTree(type, tree, types);
    }
};

} // namespace Velmora::Serialization::Json
