/*
 * Creates, finds, loads and moves the records behind property keys. A request checks the key and
 * looks it up in propertyData_: a hit gives the shared cell, while a miss builds a cell and passes
 * it to Register, which stores the record and raises PropertyCreated. Loaded records come in
 * through SetPropertyData, which writes into an existing cell instead of replacing it, so cells
 * already handed out stay in use. A container change edits the record's request key and queues the
 * record in movedProperties_, where it stays until ClearMovedProperties.
 */
#include "data/properties/Properties.h"

#include "core/diagnostics/Exceptions.h"

#include <algorithm>

namespace Velmora::Data {

namespace {

// Names the concrete type of the cell, because typeid of a reference to a polymorphic object looks
// at the object itself. An unregistered type falls back to the implementation-defined C++ name, so
// this is fit for log texts only.
std::string TypeName(const TypeRegistry& types, const ISmartProperty& cell) {
    const TypeInfo* type = types.Find(typeid(cell));
    return type != nullptr ? type->FullName() : std::string(typeid(cell).name());
}

} // namespace

// The request methods call this before their lookup, so a refused key gives the caller null and
// creates no record.
bool Properties::IsAcceptedKey(std::string_view key) {
    if (key.find(';') == std::string_view::npos)
        return true;
    Log::ErrorFormat("Property key '{0}' contains ';', which separates the keys of stored key indexes. "
                     "The property is not created.",
                     key);
    return false;
}

// Within one container the direct definitions are searched before the generated groups, and the
// first hit ends the search, so a key defined twice takes the earlier definition. The result
// points into the configuration and must not outlive it; both members are null when nothing
// defines the key.
Properties::PropertyConfig Properties::TryGetPropertyConfig(std::string_view key) const {
    for (const DataContainerConfiguration* container :
         DataConfigNodeExtensions::GetAllDataContainers(dataConfigNode_)) {
        for (const auto& definition : container->propertiesDefinitions)
            if (definition.key == key)
                return {container, &definition};
        for (const auto& group : container->generatedPropertiesDefinitions)
            for (const auto& definition : group.propertiesDefinitions)
                if (definition.key == key)
                    return {container, &definition};
    }
    return {};
}

const DataContainerConfiguration*
Properties::GetDataContainerConfig(std::string_view dataContainerKey) const {
    for (const DataContainerConfiguration* container :
         DataConfigNodeExtensions::GetAllDataContainers(dataConfigNode_))
        if (container->key == dataContainerKey)
            return container;
    return nullptr;
}

// The configuration beats the caller: a key defined in container A but requested from B lands in
// A, with a warning. A key without a definition takes the requested container if that one is
// configured. Otherwise the result is empty, and the new record belongs to no container, just like
// a temporary property.
std::string Properties::SettleContainer(std::string_view key, std::string_view requested,
                                        std::uint32_t& version) const {
    const PropertyConfig config = TryGetPropertyConfig(key);
    // The starting version is the number of converters in the key's definition: three converters
    // give version 3, and no converters or no definition give 0.
    version =
        config.definition != nullptr ? static_cast<std::uint32_t>(config.definition->converters.size()) : 0;
    if (config.container != nullptr) {
        if (!requested.empty() && requested != config.container->key)
            Log::WarningFormat(
                "Trying to get property '{0}' from container '{1}', but it is configured in Data "
                "Config with container '{2}'. Container '{2}' will be used for this property.",
                key, requested, config.container->key);
        return config.container->key;
    }
    if (GetDataContainerConfig(requested) != nullptr)
        return std::string(requested);
    Log::ErrorFormat("Attempting to GetProperty '{0}' from data container '{1}', but '{1}' is not valid data "
                     "container. Property will not be saved.",
                     key, requested);
    return {};
}

std::shared_ptr<PropertyData> Properties::Register(std::string_view key, std::shared_ptr<ISmartProperty> cell,
                                                   std::string_view container, std::uint32_t version,
                                                   const std::string& defaultText) {
    Log::InfoFormat(
        "Create Property data '{0}' with default value '{1}', Data Container '{2}', version '{3}'", key,
        defaultText, container, version);
    // Only logs: the record is still created and its cell works in memory. The check has to come
    // before the cell is moved into the record below, which leaves the parameter null.
    if (types_.Find(typeid(*cell)) == nullptr)
        Log::ErrorFormat("Property '{0}' has a value type that is not registered; it cannot be saved.", key);
    auto record = std::make_shared<Data::PropertyData>();
    record->Key = std::string(key);
    // Both container keys start out equal, so a new record does not look like one that was loaded
    // from elsewhere.
    record->RequestDataContainerKey = std::string(container);
    record->LoadingDataContainerKey = std::string(container);
    record->version = version;
    record->property = std::move(cell);
    // The record is stored before the event is raised, so a PropertyCreated handler can already
    // find the key.
    propertyData_.insert_or_assign(std::string(key), record);
    PropertyCreated.Raise(*record);
    return record;
}

std::shared_ptr<ISmartProperty> Properties::MakeCell(const TypeInfo& propertyValueType,
                                                     const std::any& defaultValue) const {
    // The cell type is the registered SmartProperty instance over the value type.
    const TypeInfo* definition = types_.GetType("Velmora.SmartProperty`1");
    const TypeInfo* cellType = nullptr;
    // A match needs the same generic definition and exactly one argument that is the very same
    // TypeInfo object; types are compared by address, not by name.
    for (const TypeInfo* type : types_.GetAllTypes())
        if (type->GenericDefinition() == definition && type->GenericArguments().size() == 1 &&
            type->GenericArguments().front() == &propertyValueType)
            cellType = type;
    const std::string cellName = "Velmora.SmartProperty`1[" + propertyValueType.FullName() + "]";
    std::shared_ptr<ISmartProperty> cell;
    if (cellType != nullptr) {
        const Instance instance = types_.CreateInstance(cellType);
        const TypeInfo* untyped = types_.Find<ISmartProperty>();
        // The ISmartProperty part may lie at another address than the created object, hence the
        // Upcast. The shared pointer built from it shares ownership with instance.object, so the
        // whole object lives as long as the cell is held.
        if (instance && untyped != nullptr)
            if (void* object = TypeRegistry::Upcast(instance.object.get(), *instance.type, *untyped))
                cell = std::shared_ptr<ISmartProperty>(instance.object, static_cast<ISmartProperty*>(object));
    }
    if (!cell) {
        // Throw may return, depending on the exceptions policy, so null is a real outcome here and
        // both callers check for it.
        Exceptions::Throw(CoreException(Format("Failed to create SmartProperty of type '{0}'", cellName)));
        return nullptr;
    }
    if (defaultValue.has_value()) {
        // The default must hold exactly the value type, as std::any does no conversions: an int
        // default for a double property is refused here.
        if (defaultValue.type() != propertyValueType.CppType()) {
            Exceptions::Throw(
                CoreException(Format("Cannot assign value '{0}' of type '{1}' to SmartProperty of "
                                     "type '{2}'",
                                     "object", defaultValue.type().name(), cellType->FullName())));
            return nullptr;
        }
        cell->ValueObject(defaultValue);
    }
    return cell;
}

// An existing key gives its cell whatever container it belongs to, and its container keys stay
// unchanged. The default is used only when the key is new.
std::shared_ptr<ISmartProperty> Properties::GetTemporaryProperty(std::string_view key,
                                                                 const TypeInfo& propertyValueType,
                                                                 const std::any& defaultValue) {
    if (!IsAcceptedKey(key))
        return nullptr;
    if (auto found = propertyData_.find(key); found != propertyData_.end()) {
        // GetPropertyValueType gives null for a cell whose type is not registered. That never
        // equals the requested type, so such a key is also refused as a different type.
        if (GetPropertyValueType(key) == &propertyValueType)
            return found->second->property;
        LogDifferentType(key, *found->second->property);
        return nullptr;
    }
    auto cell = MakeCell(propertyValueType, defaultValue);
    if (!cell)
        return nullptr;
    // With an empty container and version 0 the record has no current container until a request
    // key is set.
    Register(key, cell, {}, 0, cell->ToString());
    return cell;
}

std::shared_ptr<ISmartProperty> Properties::GetProperty(std::string_view key,
                                                        const TypeInfo& propertyValueType,
                                                        const std::any& defaultValue,
                                                        std::string_view dataContainerKey) {
    if (!IsAcceptedKey(key))
        return nullptr;
    if (auto found = propertyData_.find(key); found != propertyData_.end()) {
        // An existing property keeps its value and ignores the default, but this request can still
        // change its container.
        DetectPropertyContainerChange(*found->second, dataContainerKey);
        return found->second->property;
    }
    std::uint32_t version = 0;
    const std::string container = SettleContainer(key, dataContainerKey, version);
    auto cell = MakeCell(propertyValueType, defaultValue);
    if (!cell)
        return nullptr;
    Register(key, cell, container, version, cell->ToString());
    return cell;
}

// The first container asked for wins. Once the request key is set, another container is only
// logged and nothing changes. A record without a request key takes the one given: loaded from A
// and requested from B, it is queued to move to B, while loaded from A and requested from A, or
// never loaded, it just notes the request.
void Properties::DetectPropertyContainerChange(Data::PropertyData& record,
                                               std::string_view dataContainerKey) {
    if (!record.RequestDataContainerKey.empty()) {
        if (record.CurrentDataContainerKey() != dataContainerKey)
            Log::ErrorFormat(
                "You are trying to access property '{0}' from two different data containers: '{1}' "
                "and '{2}'. This is not supported. Call either GetProperty or GetTemporaryProperty "
                "for one property key.",
                record.Key, record.CurrentDataContainerKey(), dataContainerKey);
        return;
    }
    record.RequestDataContainerKey = std::string(dataContainerKey);
    if (!record.LoadingDataContainerKey.empty() && record.LoadingDataContainerKey != dataContainerKey) {
        Log::InfoFormat("Changing container for property '{0}' from '{1}' to '{2}' based on request change.",
                        record.Key, record.LoadingDataContainerKey, record.RequestDataContainerKey);
        // The move list shares ownership, so the shared pointer is fetched again by key. This
        // relies on the record being in the map, which holds because the callers take it from
        // there.
        AddMoved(propertyData_.find(record.Key)->second);
    }
}

void Properties::AddMoved(const std::shared_ptr<Data::PropertyData>& record) {
    // Compares record pointers, so a record moved twice before the list is cleared appears once,
    // at its first position.
    if (std::find(movedProperties_.begin(), movedProperties_.end(), record) == movedProperties_.end())
        movedProperties_.push_back(record);
}

std::map<std::string, std::shared_ptr<ISmartProperty>>
Properties::GetProperties(std::string_view dataContainerKey) const {
    std::map<std::string, std::shared_ptr<ISmartProperty>> cells;
    for (const auto& [key, record] : propertyData_)
        if (record->CurrentDataContainerKey() == dataContainerKey)
            cells.emplace(key, record->property);
    return cells;
}

std::shared_ptr<PropertyData> Properties::GetPropertyData(std::string_view key) const {
    const auto found = propertyData_.find(key);
    return found != propertyData_.end() ? found->second : nullptr;
}

const TypeInfo* Properties::GetPropertyType(std::string_view key) const {
    const auto record = GetPropertyData(key);
    return record && record->property ? types_.Find(typeid(*record->property)) : nullptr;
}

const TypeInfo* Properties::GetPropertyValueType(std::string_view key) const {
    const TypeInfo* cellType = GetPropertyType(key);
    return cellType != nullptr && !cellType->GenericArguments().empty() ? cellType->GenericArguments().front()
                                                                        : nullptr;
}

bool Properties::RemoveProperty(std::string_view key) {
    const auto found = propertyData_.find(key);
    if (found == propertyData_.end())
        return false;
    // This copy keeps the record alive after the erase, so handlers get a valid reference. The key
    // is already gone from the map when they run.
    const auto record = found->second;
    propertyData_.erase(found);
    PropertyRemoved.Raise(*record);
    return true;
}

void Properties::SetPropertyData(const std::shared_ptr<Data::PropertyData>& loaded) {
    if (!loaded)
        return;
    if (!loaded->property) {
        Log::ErrorFormat(
            "Stored value of property '{0}' could not be read as a registered property type; it is "
            "skipped.",
            loaded->Key);
        return;
    }
    const auto found = propertyData_.find(loaded->Key);
    if (found == propertyData_.end()) {
        // A key not requested before takes the loaded record as it is, without raising
        // PropertyCreated.
        propertyData_.emplace(loaded->Key, loaded);
        return;
    }
    Data::PropertyData& existing = *found->second;
    try {
        // Only the value is copied across, so the cell that callers already hold stays the
        // property's cell. A type mismatch shows up as InvalidCastException and leaves the loading
        // container unchanged too.
        existing.property->ValueObject(loaded->property->ValueObject());
    } catch (const InvalidCastException&) {
        Log::ErrorFormat("Stored value of property '{0}' is a '{1}', but the property is a '{2}'; the stored "
                         "value is skipped.",
                         loaded->Key, TypeName(types_, *loaded->property),
                         TypeName(types_, *existing.property));
        return;
    }
    // The request key is left alone, so a container already asked for remains the current one.
    existing.LoadingDataContainerKey = loaded->LoadingDataContainerKey;
}

void Properties::MoveProperties(std::string_view sourceDataContainerKey,
                                std::string_view destinationDataContainerKey) {
    for (const auto& [key, record] : propertyData_)
        if (record->CurrentDataContainerKey() == sourceDataContainerKey) {
            // Only the request key changes. A record loaded from A and moved to B has B as its
            // current container while its loading key still says A, which lets
            // WasPropertyMovedToOrFromContainer answer true for both.
            record->RequestDataContainerKey = std::string(destinationDataContainerKey);
            AddMoved(record);
        }
}

// Covers only the records queued since the list was last cleared: the current key gives the
// destination and the loading key the origin.
bool Properties::WasPropertyMovedToOrFromContainer(std::string_view dataContainerKey) const {
    return std::any_of(movedProperties_.begin(), movedProperties_.end(), [&](const auto& record) {
        return record->CurrentDataContainerKey() == dataContainerKey ||
               record->LoadingDataContainerKey == dataContainerKey;
    });
}

void Properties::LogDifferentType(std::string_view key, const ISmartProperty& cell) const {
    Log::ErrorFormat("Property with Key '{0}' was already created with different type '{1}'.", key,
                     TypeName(types_, cell));
}

} // namespace Velmora::Data
