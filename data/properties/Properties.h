#pragma once

#include "core/base/Event.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "core/values/SmartProperty.h"
#include "data/config/DataConfigNode.h"
#include "data/properties/PropertyData.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Velmora::Data {

// The registry of every property key of all containers: one record per key, created on the first
// request with the caller's default and shared by every later request. Decides which container a
// new key lands in (the configuration may pin it), records properties asked for in another
// container than they were loaded from so that the next save moves them, and keeps temporary
// properties that belong to no container. Main thread only.
class Properties {
public:
    using PropertyDataMap = std::map<std::string, std::shared_ptr<PropertyData>, std::less<>>;

    explicit Properties(const TypeRegistry& types = TypeRegistry::Global()) : types_(types) {}

    void Initialize(const DataConfigNode* dataConfiguration) { dataConfigNode_ = dataConfiguration; }

    Event<PropertyData&> PropertyCreated;
    Event<PropertyData&> PropertyRemoved;

    [[nodiscard]] const PropertyDataMap& AllPropertyData() const { return propertyData_; }
    // Records whose container changes at the next save, in order of detection.
    [[nodiscard]] const std::vector<std::shared_ptr<Data::PropertyData>>& MovedProperties() const {
        return movedProperties_;
    }
    void ClearMovedProperties() { movedProperties_.clear(); }

    // The configured default container, with the type's default or the given value for a new key.
    // Null when the key holds ";" or is registered with another cell type (both logged).
    template <typename T> std::shared_ptr<SmartProperty<T>> GetProperty(std::string_view key) {
        return GetProperty<T>(key, T{}, DefaultContainerKey());
    }
    template <typename T>
    std::shared_ptr<SmartProperty<T>> GetProperty(std::string_view key, const T& defaultValue) {
        return GetProperty<T>(key, defaultValue, DefaultContainerKey());
    }
    template <typename T>
    std::shared_ptr<SmartProperty<T>> GetProperty(std::string_view key, const T& defaultValue,
                                                  std::string_view dataContainerKey);
    // The same with the value type known only at run time; the default must hold exactly that
    // type (or nothing).
    std::shared_ptr<ISmartProperty> GetProperty(std::string_view key, const TypeInfo& propertyValueType,
                                                const std::any& defaultValue,
                                                std::string_view dataContainerKey);

    // A property of no container, never saved, until some GetProperty names one.
    template <typename T> std::shared_ptr<SmartProperty<T>> GetTemporaryProperty(std::string_view key) {
        return GetTemporaryProperty<T>(key, T{});
    }
    template <typename T>
    std::shared_ptr<SmartProperty<T>> GetTemporaryProperty(std::string_view key, const T& defaultValue);
    // The same with the value type known only at run time (as for GetProperty); a registered key
    // of another value type is logged and gives null.
    std::shared_ptr<ISmartProperty> GetTemporaryProperty(std::string_view key,
                                                         const TypeInfo& propertyValueType,
                                                         const std::any& defaultValue);

    // Key and cell of every record whose current container is `dataContainerKey`.
    [[nodiscard]] std::map<std::string, std::shared_ptr<ISmartProperty>>
    GetProperties(std::string_view dataContainerKey) const;
    [[nodiscard]] std::shared_ptr<Data::PropertyData> GetPropertyData(std::string_view key) const;
    [[nodiscard]] bool ContainsPropertyKey(std::string_view key) const { return propertyData_.contains(key); }
    // The registered cell type of the key (SmartProperty<int>) and its value type (int); null for
    // an unknown key or an unregistered type.
    [[nodiscard]] const TypeInfo* GetPropertyType(std::string_view key) const;
    [[nodiscard]] const TypeInfo* GetPropertyValueType(std::string_view key) const;
    bool RemoveProperty(std::string_view key);

    // Puts a loaded record in: an existing record takes the loaded value (its listeners see the
    // change) and the loading container; a stored value of another type than the existing cell,
    // or one that could not be read, is logged and skipped, and the cell keeps its value.
    void SetPropertyData(const std::shared_ptr<Data::PropertyData>& loaded);

    struct PropertyConfig {
        const DataContainerConfiguration* container = nullptr;
        const PropertyDefinition* definition = nullptr;
    };
    // The first container configuration (internal, configured, generated) that defines the key.
    [[nodiscard]] PropertyConfig TryGetPropertyConfig(std::string_view key) const;
    [[nodiscard]] const DataContainerConfiguration*
    GetDataContainerConfig(std::string_view dataContainerKey) const;

    void MoveProperties(std::string_view sourceDataContainerKey,
                        std::string_view destinationDataContainerKey);
    [[nodiscard]] bool WasPropertyMovedToOrFromContainer(std::string_view dataContainerKey) const;

private:
    [[nodiscard]] std::string DefaultContainerKey() const {
        return dataConfigNode_ != nullptr ? dataConfigNode_->defaultDataContainerKey : std::string();
    }
    [[nodiscard]] static bool IsAcceptedKey(std::string_view key);
    // A new registered cell over the value type holding the default (or the type's default for
    // none); null, through the exceptions policy, for an unregistered cell or a default of
    // another type.
    [[nodiscard]] std::shared_ptr<ISmartProperty> MakeCell(const TypeInfo& propertyValueType,
                                                           const std::any& defaultValue) const;
    // For a new key: the container it lands in (logged when the request is overridden or invalid)
    // and the version it starts with.
    std::string SettleContainer(std::string_view key, std::string_view requested,
                                std::uint32_t& version) const;
    void DetectPropertyContainerChange(Data::PropertyData& record, std::string_view dataContainerKey);
    std::shared_ptr<Data::PropertyData> Register(std::string_view key, std::shared_ptr<ISmartProperty> cell,
                                                 std::string_view container, std::uint32_t version,
                                                 const std::string& defaultText);
    void AddMoved(const std::shared_ptr<Data::PropertyData>& record);
    void LogDifferentType(std::string_view key, const ISmartProperty& cell) const;

    const TypeRegistry& types_;
    const DataConfigNode* dataConfigNode_ = nullptr;
    PropertyDataMap propertyData_;
    std::vector<std::shared_ptr<Data::PropertyData>> movedProperties_;
};

template <typename T>
std::shared_ptr<SmartProperty<T>> Properties::GetProperty(std::string_view key, const T& defaultValue,
                                                          std::string_view dataContainerKey) {
    if (!IsAcceptedKey(key))
        return nullptr;
    auto found = propertyData_.find(key);
    if (found == propertyData_.end()) {
        std::uint32_t version = 0;
        const std::string container = SettleContainer(key, dataContainerKey, version);
        auto cell = std::make_shared<SmartProperty<T>>();
        cell->Value(defaultValue);
        Register(key, cell, container, version, cell->ToString());
        return cell;
    }
    DetectPropertyContainerChange(*found->second, dataContainerKey);
    auto typed = std::dynamic_pointer_cast<SmartProperty<T>>(found->second->property);
    if (!typed)
        LogDifferentType(key, *found->second->property);
    return typed;
}

template <typename T>
std::shared_ptr<SmartProperty<T>> Properties::GetTemporaryProperty(std::string_view key,
                                                                   const T& defaultValue) {
    if (!IsAcceptedKey(key))
        return nullptr;
    if (auto found = propertyData_.find(key); found != propertyData_.end()) {
        auto typed = std::dynamic_pointer_cast<SmartProperty<T>>(found->second->property);
        if (!typed)
            LogDifferentType(key, *found->second->property);
        return typed;
    }
    auto cell = std::make_shared<SmartProperty<T>>();
    cell->Value(defaultValue);
    Register(key, cell, {}, 0, cell->ToString());
    return cell;
}

} // namespace Velmora::Data
