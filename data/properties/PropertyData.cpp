/*
 * Passes value changes of a cell on to the handlers of its record, and registers the record type
 * for serialization.
 */
#include "data/properties/PropertyData.h"

#include "core/reflection/TypeRegistry.h"

namespace Velmora::Data {

Connection PropertyData::PropertyUpdated(std::function<void(PropertyData&)> handler) {
    Connection connection = propertyUpdated_.Add(std::move(handler));
    // The first handler links the record to its cell, and later handlers share that link.
    if (property && !cellConnection_.Connected())
        cellConnection_ = property->SmartPropertyValueChanged().Add([this](ISmartProperty&) {
            // A leaving handler does not notify the record, so the link is dropped at the next
            // change that finds none left.
            if (propertyUpdated_.Empty()) {
                cellConnection_.Disconnect();
                return;
            }
            propertyUpdated_.Raise(*this);
        });
    return connection;
}

void RegisterPropertyDataTypes(TypeRegistry& types) {
    types.Record<PropertyData>("Velmora.Data.PropertyData", "CoreData")
        .FormerlyKnownAs("Velmora.Data.PropertyData, Data")
        .FormerlyKnownAs("Velmora.Data.PropertyData, " + std::string(TypeRegistry::MainCodeModule))
        .Field("property", &PropertyData::property)
        .Field("version", &PropertyData::version);
}

} // namespace Velmora::Data
