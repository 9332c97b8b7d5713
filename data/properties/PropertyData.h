#pragma once

#include "core/base/Event.h"
#include "core/values/SmartProperty.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::Data {

// The record of one property key: the shared cell, the format version of its value and the
// containers it was asked for in and loaded from. Only `property` (stored with its concrete cell
// type) and `version` are serialized; the keys are restored by the container that loads it.
class PropertyData {
public:
    PropertyData() = default;
    PropertyData(const PropertyData&) = delete;
    PropertyData& operator=(const PropertyData&) = delete;

    std::shared_ptr<ISmartProperty> property;
    std::uint32_t version = 0;

    std::string Key;
    std::string RequestDataContainerKey;
    std::string LoadingDataContainerKey;

    // The request container unless none was asked for, else the loading one; empty for a
    // temporary property, which is never saved.
    [[nodiscard]] const std::string& CurrentDataContainerKey() const {
        return RequestDataContainerKey.empty() ? LoadingDataContainerKey : RequestDataContainerKey;
    }

    // Handlers run after each change of the cell's value. The record listens to its cell only
    // while it has handlers.
    Connection PropertyUpdated(std::function<void(PropertyData&)> handler);

private:
    Event<PropertyData&> propertyUpdated_;
    ScopedConnection cellConnection_;
};

// Registers PropertyData and its former names.
void RegisterPropertyDataTypes(TypeRegistry& types);

} // namespace Velmora::Data
