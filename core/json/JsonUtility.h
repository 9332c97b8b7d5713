#pragma once

#include "core/json/IGenericDataProvider.h"
#include "core/json/JsonText.h"
#include "core/reflection/TypeRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Velmora::Serialization::Json {

// Who stores a field of a configuration node kept as a data asset: the engine itself, the
// framework's generic data, or nobody.
enum class SerializationSupport : std::int32_t {
    Engine = 0,
    CoreGeneric = 1,
    None = 2,
};

// Which fields take part in the JSON format, and the generic data of configuration nodes.
class JsonUtility {
public:
    // The 8- to 64-bit integers, the two floating-point types and the decimal.
    static constexpr std::array<TypeKind, 11> NumberTypes{
        TypeKind::SByte,  TypeKind::Byte,   TypeKind::Int16,  TypeKind::UInt16,
        TypeKind::Int32,  TypeKind::UInt32, TypeKind::Int64,  TypeKind::UInt64,
        TypeKind::Single, TypeKind::Double, TypeKind::Decimal};

    [[nodiscard]] static std::vector<FieldRef>
    GetSerializableFields(const TypeInfo& type,
                          const std::vector<std::type_index>& ignoreFieldAttributesTypes = {});
    [[nodiscard]] static std::string PrettyPrintJson(std::string_view text) {
        return Velmora::Serialization::Json::PrettyPrintJson(text);
    }
    [[nodiscard]] static bool IsValidJsonNumber(std::string_view text) {
        return Velmora::Serialization::Json::IsValidJsonNumber(text);
    }

    // Generic types other than lists, dictionaries and pointers: the generic data cannot hold them.
    [[nodiscard]] static bool IsNotSupportedInGenericObjects(const TypeInfo& type);
    [[nodiscard]] static bool IsNotSerializable(const TypeInfo& type) {
        return IsNotSupportedInGenericObjects(type);
    }
    // Scalars: numbers, booleans, characters, texts, enumerations, dates and time spans.
    [[nodiscard]] static bool IsBasicEngineSerializedField(const TypeInfo& type) { return type.IsScalar(); }
    // Scalars, concrete non-generic records held by value, and lists of these.
    [[nodiscard]] static bool IsEngineYamlSerializable(const TypeInfo& type);
    [[nodiscard]] static SerializationSupport GetSerializationSupportForField(const FieldInfo& field);
    // The serializable fields whose support is not None.
    [[nodiscard]] static std::vector<FieldRef> GetCorePropertySourceFieldsForType(const TypeInfo& type);

    // The generic-data form of a value: an object becomes a tree naming its type under
    // "core_InstanceType" with one sub-tree per field, a scalar a tree holding its text under
    // "core_InstanceValue", a list sub-trees by index, a dictionary sub-trees by key. Empty
    // elements are warned about and left out; an empty object gives none.
    [[nodiscard]] static std::shared_ptr<PropertyTree> ToGenericData(const void* value, const TypeInfo& type,
                                                                     const TypeRegistry& types);
    // Stores that form at the "/"-separated path of the provider's generic data, replacing what
    // was there, and marks the provider dirty.
    static void SetGenericData(IGenericDataProvider& provider, std::string_view path, const void* value,
                               const TypeInfo& type, const TypeRegistry& types);
};

} // namespace Velmora::Serialization::Json
