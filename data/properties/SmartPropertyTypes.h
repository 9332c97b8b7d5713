#pragma once

#include "core/json/JsonAttributes.h"
#include "core/reflection/TypeRegistry.h"
#include "core/values/SmartProperty.h"

namespace Velmora::Data {

// Registers the cell type SmartProperty<T> ("Velmora.SmartProperty`1[[...]]") with its stored
// value, so that properties of T can be saved and created again from stored data. T must be
// registered first. A module calls this in its Register...Types for every value type it keeps as
// a property; the data module registers the scalar and text cells.
template <typename T> const TypeInfo& RegisterSmartPropertyType(TypeRegistry& types) {
    if (const TypeInfo* known = types.Find<SmartProperty<T>>();
        known != nullptr && !known->FullName().empty())
        return *known;
    const TypeInfo* definition = types.GetType("Velmora.SmartProperty`1");
    return types.GenericRecord<SmartProperty<T>>(*definition, {&types.Of<T>()})
        .template Implements<ISmartProperty>()
        .NonPublicField("storedValue", SmartProperty<T>::StoredValueField(), SerializeFieldAttribute{});
}

} // namespace Velmora::Data
