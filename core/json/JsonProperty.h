#pragma once

#include "core/json/JsonObjectType.h"
#include "core/values/SmartProperty.h"

#include <string>

namespace Velmora::Serialization::Json {

// A leaf of a parsed tree: the value's text (unescaped for strings, the literal for numbers,
// true, false and null) and its JSON kind.
class JsonProperty final : public SmartProperty<std::string> {
public:
    JsonProperty() = default;
    explicit JsonProperty(std::string value) : JsonProperty(std::move(value), JsonObjectType::String) {}
    JsonProperty(std::string value, JsonObjectType objectType)
        : SmartProperty<std::string>(std::move(value)), ObjectType(objectType),
          EnquoteValue(objectType == JsonObjectType::String) {}

    JsonObjectType ObjectType = JsonObjectType::String;
    // Whether the value is written back between quotes.
    bool EnquoteValue = true;
};

} // namespace Velmora::Serialization::Json
