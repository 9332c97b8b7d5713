#pragma once

#include "core/reflection/TypeInfo.h"

#include <string>

// Markers that choose how fields and types are written to and read from JSON. Tests match the
// marker's exact type.
namespace Velmora::Serialization::Json {

// Never write or read this field.
struct DontSerializeToJsonAttribute final : Attribute {};
// Write and read this field although it is not public or carries NonSerializedAttribute.
struct SerializeToJsonAttribute final : Attribute {};
// The member name used instead of the field's name.
struct SerializeToJsonAsAttribute final : Attribute {
    explicit SerializeToJsonAsAttribute(std::string alias) : Alias(std::move(alias)) {}
    std::string Alias;
};
// On a field or an enumeration: numbers, booleans, characters and enumerations as quoted text
// (enumerations by name).
struct SerializeToJsonAsStringAttribute final : Attribute {};
// On a collection type: written field by field like any object instead of as an array.
struct SerializeToJsonDirectlyAttribute final : Attribute {};
// On a field or a type: objects written there carry the "core_InstanceType" member.
struct EncodeInstanceTypeToJsonAttribute final : Attribute {};

} // namespace Velmora::Serialization::Json

namespace Velmora {

// A field whose value lives in the generic data of a configuration node.
struct GenericObjectAttribute final : Attribute {};
// A public field that serializers skip.
struct NonSerializedAttribute final : Attribute {};
// A non-public field that serializers write.
struct SerializeFieldAttribute final : Attribute {};

} // namespace Velmora
