#pragma once

#include "core/tree/PropertyTree.h"

#include <memory>

namespace Velmora::Serialization::Json {

// An object written and read only through these two: the tree stands for the object.
class ICustomJsonSerialization {
public:
    virtual ~ICustomJsonSerialization() = default;
    [[nodiscard]] virtual std::shared_ptr<PropertyTree> Serialize() const = 0;
    virtual void Deserialize(const PropertyTree& propertyTree) = 0;
};

} // namespace Velmora::Serialization::Json

namespace Velmora {

// Called after a reader has filled every field of a new object.
class IDeserializationCallback {
public:
    virtual ~IDeserializationCallback() = default;
    virtual void OnDeserialization() = 0;
};

} // namespace Velmora
