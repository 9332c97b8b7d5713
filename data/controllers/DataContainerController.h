#pragma once

#include "core/base/Event.h"
#include "core/reflection/TypeRegistry.h"
#include "data/config/DataConfigNode.h"
#include "data/conflicts/DataConflict.h"
#include "data/containers/DataContainer.h"
#include "data/controllers/IDataContainerController.h"
#include "data/properties/Properties.h"
#include "data/properties/PropertyData.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Data {

// Runs one configured container for one profile. It creates the container from the newest
// definition of the container's history (the default definition when that provider is
// unavailable), loads the stored properties into the shared registry, and keeps the container
// usable: saves, deletions, profile questions. When the newest definition holds no readable data,
// older definitions are read, newest first, and the first data found is copied into the current
// container: this is how stored data migrates between releases. When nothing can be read the
// container is marked corrupted for the rest of the controller's life: its properties keep their
// defaults and saving is refused, so unreadable data (kept in a dump) is never overwritten.
//
// Saves report once through their callback, with the refusal text as the error when the
// controller cannot save yet or any more. They are virtual so that the save paths above can be
// driven by controllers whose completions a test decides. Main thread only.
//
// Once loaded, the controller follows its provider's update notices: the whole data or one
// property is read again into the registry (unreadable data marks the container corrupted). The
// provider's conflict notices are relayed with the container key added, for the conflict
// controller.
class DataContainerController : public IDataContainerController {
public:
    using SaveCallback = DataContainer::SaveCallback;
    using PropertySaveCallback = DataContainer::PropertySaveCallback;
    using Callback = std::function<void(bool success)>;
    using ProfileEmptyCallback = IDataProvider::ProfileEmptyCallback;

    static constexpr const char* DefaultProviderTypeName = DataConfigNode::ProviderTypeName;
    static constexpr const char* DefaultFormatterTypeName = DataConfigNode::StringFormatterTypeName;

    // Missing configuration or registry: a missing-argument error through the exceptions policy.
    DataContainerController(const DataContainerConfiguration* dataContainerConfiguration,
                            std::string profileIdentifier, Properties* properties,
                            TypeRegistry& types = TypeRegistry::Global());
    virtual ~DataContainerController();
    DataContainerController(const DataContainerController&) = delete;
    DataContainerController& operator=(const DataContainerController&) = delete;

    [[nodiscard]] const std::string& Key() const { return dataContainerConfiguration_->key; }
    [[nodiscard]] const DataContainerConfiguration& Configuration() const {
        return *dataContainerConfiguration_;
    }
    [[nodiscard]] const std::string& ProfileIdentifier() const { return profileIdentifier_; }
    [[nodiscard]] const std::shared_ptr<DataContainer>& Container() const { return dataContainer_; }
    [[nodiscard]] std::shared_ptr<IDataProvider> DataProvider() const;
    [[nodiscard]] bool IsDataCorrupted() const { return isDataCorrupted_; }
    [[nodiscard]] bool IsInitializing() const { return isInitializing_; }
    [[nodiscard]] bool IsFallbackProvider() const { return isFallbackProvider_; }
    [[nodiscard]] virtual bool IsInitialized() const;

    void Initialize(Callback callback);
    void Deinitialize();

    // Every registered property whose current container is this one, by key.
    [[nodiscard]] std::map<std::string, std::shared_ptr<PropertyData>> GetContainerProperties() const;

    // Refusals, in this order: corrupted data, no loaded container, properties being set up.
    [[nodiscard]] bool CanSaveProperties(std::string& error) const;

    virtual void CanSave(Callback callback);
    virtual void SaveAllProperties(bool isImmediate, SaveCallback callback);
    virtual void SaveProperties(const std::vector<std::shared_ptr<PropertyData>>& propertiesData,
                                bool forceSynchronousSerialization, SaveCallback callback);
    virtual void SaveProperty(const std::shared_ptr<PropertyData>& propertyData, bool isImmediate,
                              PropertySaveCallback callback);
    // What a provider sees: the registered property of the key saved at once.
    void SaveProperty(const std::string& propertyKey, KeyCallback callback) override;

    void DeleteProperty(const std::string& key, bool forceSynchronousSerialization, Callback callback);
    void DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronousSerialization,
                          Callback callback);
    void DeleteAllProperties(Callback callback);

    void IsProfileEmpty(const std::string& profileIdentifier, ProfileEmptyCallback callback);
    void ClearProfileData(const std::string& profileIdentifier, Callback callback);

    Event<DataContainerController&> WillInitialize;
    Event<DataContainerController&> InitializationSucceeded;
    Event<DataContainerController&> InitializationFailed;
    Event<const std::string&> DataFormatError;
    // Relayed from providers that find another source of the container's data (none of this build
    // does).
    Event<> WillCheckDataConflict;
    Event<> DataConflictChecked;
    Event<const DataContainerControllerConflict&> DataConflict;
    Event<const DataContainerControllerConflictResolution&> DataConflictResolutionFinished;

protected:
    [[nodiscard]] Properties& properties() const { return *properties_; }
    [[nodiscard]] Properties& PropertyRegistry() const override { return *properties_; }
    [[nodiscard]] const std::string& ContainerKey() const override { return Key(); }

    bool isSettingProperties_ = false;
    bool isDataCorrupted_ = false;
    bool isLoadingProperties_ = false;

private:
    [[nodiscard]] std::shared_ptr<DataContainer>
    CreateContainer(const DataContainerDefinition& definition) const;
    void CreateDataContainer();
    void LoadAfterContainerInitialization(bool containerInitialized, Callback callback);
    void FinishInitialization(bool success, const Callback& callback);
    void RelayContainerConflicts();
    void OnDataUpdated();
    void OnPropertyDataUpdated(const std::string& propertyKey);
    void MarkCorrupted(const std::string& message);
    [[nodiscard]] bool TryLoadContainerDataIntoProperties();
    [[nodiscard]] bool TryLoadPreviousProviderData(PropertiesDataMap& propertiesData);
    void SetProperties(const PropertiesDataMap& containerPropertyData);
    void SetProperty(const std::string& key, const std::shared_ptr<PropertyData>& propertyData);
    void UpdatePropertyFormat(const std::vector<std::string>& converters, PropertyData& propertyData);
    void RemoveContainerProperties();

    const DataContainerConfiguration* dataContainerConfiguration_;
    std::string profileIdentifier_;
    Properties* properties_;
    TypeRegistry& types_;
    std::shared_ptr<DataContainer> dataContainer_;
    DataContainer::Signal currentSerializationErrorResponse_;
    bool isInitializing_ = false;
    bool isFallbackProvider_ = false;
    // The container's conflict notices, from its making; its update notices, while loaded.
    std::vector<ScopedConnection> conflictConnections_;
    std::vector<ScopedConnection> updateConnections_;
    std::shared_ptr<DataContainerController*> self_;
};

} // namespace Velmora::Data
