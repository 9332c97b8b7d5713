#pragma once

#include "core/tree/PropertyTree.h"

#include <memory>
#include <string_view>

namespace Velmora::Serialization::Json {

// An object that keeps the values of its GenericObjectAttribute fields in a property tree of its
// own, addressed by the field path from the object ("shapes/0/colour"). When such an object is
// the root of a write, those fields are written from this data instead of from their values.
class IGenericDataProvider {
public:
    virtual ~IGenericDataProvider() = default;
    [[nodiscard]] virtual std::shared_ptr<PropertyTree> GenericData() = 0;
    virtual void MarkDirty() = 0;
    virtual void UpdateIfDirty() = 0;
    // The tree at the "/"-separated path, or none.
    [[nodiscard]] virtual std::shared_ptr<PropertyTree> GetGenericData(std::string_view path) = 0;
    // The same, adding the levels that are missing.
    virtual std::shared_ptr<PropertyTree> GetOrCreateGenericData(std::string_view path) = 0;
};

} // namespace Velmora::Serialization::Json
