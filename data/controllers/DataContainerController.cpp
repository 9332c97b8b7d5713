/*
 * Drives a data container from creation through loading, saving and deletion, and moves records
 * between it and the shared property registry. Initialize builds the container once, waits for it
 * to start, loads its records and lets the provider accept or reject the result before success is
 * announced. Three flags steer the rest: corrupted, loading and setting properties. Together they
 * decide what IsInitialized reports and whether a save is let through. Completions that may arrive
 * late hold a weak token of self_ and check it before touching the controller.
 */
#include "data/controllers/DataContainerController.h"

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "data/DataTypes.h"
#include "data/containers/DataContainerUtility.h"
#include "data/controllers/ISmartPropertyConverter.h"

#include <utility>

namespace Velmora::Data {

// self_ holds a pointer to this controller and is not shared out except as weak references, so its
// expiry tells a late completion that the controller is gone. Key() dereferences the
// configuration, so it must not be called before the null checks below.
DataContainerController::DataContainerController(const DataContainerConfiguration* dataContainerConfiguration,
                                                 std::string profileIdentifier, Properties* properties,
                                                 TypeRegistry& types)
    : dataContainerConfiguration_(dataContainerConfiguration),
      profileIdentifier_(std::move(profileIdentifier)), properties_(properties), types_(types),
      self_(std::make_shared<DataContainerController*>(this)) {
    if (dataContainerConfiguration == nullptr)
        Exceptions::Throw(ArgumentNullException("dataContainerConfiguration"));
    if (properties == nullptr)
        Exceptions::Throw(ArgumentNullException("properties"));
}

// Members are destroyed in reverse order of declaration: self_ goes first, which expires the
// token, then the connections, then the container they listen to. Keep that order in the header,
// since the event handlers capture a bare this.
DataContainerController::~DataContainerController() = default;

std::shared_ptr<IDataProvider> DataContainerController::DataProvider() const {
    return dataContainer_ ? dataContainer_->Provider() : nullptr;
}

// Stays false while stored properties are being loaded, even though the container itself has
// started, and stays false once the data is marked corrupted.
bool DataContainerController::IsInitialized() const {
    return dataContainer_ && !isDataCorrupted_ && !isLoadingProperties_ && dataContainer_->IsInitialized();
}

// --- Creating and loading -----------------------------------------------------------------------

std::shared_ptr<DataContainer>
DataContainerController::CreateContainer(const DataContainerDefinition& definition) const {
    // A null result is an ordinary outcome for the callers: CreateDataContainer turns to the
    // fallback, and the search through the history skips to the next older definition.
    if (definition.formatterTypeName.empty()) {
        Log::Error(
            "Invalid formatter type. Check Data Config's Data Storing Config and Storing Config History of "
            "each provider.");
        return nullptr;
    }
    auto container = DataContainerUtility::CreateDataContainer(definition.formatterTypeName, types_);
    // The container is returned set up but not started. Each caller initializes it in its own way:
    // the current one with false, those from the history with true.
    if (container) {
        container->Key = Key();
        container->SetupProvider(Configuration().uniqueDataIdentifier, profileIdentifier_, &definition);
    }
    return container;
}

void DataContainerController::CreateDataContainer() {
    // A missing current definition, a container that could not be made and an unavailable one all
    // lead to the same fallback.
    const DataContainerDefinition* current = Configuration().CurrentDataContainerDefinition();
    auto container = current != nullptr ? CreateContainer(*current) : nullptr;
    if (!container || !container->IsAvailable()) {
        // Static, so that the definition whose address is handed to SetupProvider outlives any
        // container made from it.
        static const DataContainerDefinition fallback{DefaultProviderTypeName, DefaultFormatterTypeName,
                                                      SerializationFormat::Binary, true};
        container = CreateContainer(fallback);
        isFallbackProvider_ = true;
        Log::ErrorFormat(
            "Data provider '{0}' is unavailable. Data dataContainerKey '{1}' will use default data "
            "dataContainerKey",
            current != nullptr ? current->providerTypeName : std::string(), Key());
    }
    // The fallback can also fail to be created, which leaves the pointer null; Initialize deals
    // with that case.
    if (container)
        container->SerializeOnThread = Configuration().serializeOnThread;
    dataContainer_ = std::move(container);
    // Connected here, before Initialize starts the container, so that conflict notices raised
    // during its start are relayed too.
    RelayContainerConflicts();
}

void DataContainerController::RelayContainerConflicts() {
    // Dropping the earlier connections first keeps a notice from being relayed twice if this runs
    // again.
    conflictConnections_.clear();
    if (!dataContainer_)
        return;
    conflictConnections_.emplace_back(dataContainer_->DataConflict.Add(
        [this](const DataContainer::ConflictingContainers& containers,
               const DataContainer::Action& useCurrent, const DataContainer::Action& useAlternative,
               const DataContainer::Action& resolutionFailed) {
            DataConflict.Raise({Key(), containers, useCurrent, useAlternative, resolutionFailed});
        }));
    conflictConnections_.emplace_back(
        dataContainer_->AddWillCheckDataConflict([this] { WillCheckDataConflict.Raise(); }));
    conflictConnections_.emplace_back(
        dataContainer_->AddDataConflictChecked([this] { DataConflictChecked.Raise(); }));
    conflictConnections_.emplace_back(dataContainer_->AddDataConflictResolutionFinished(
        [this](bool requiresCoreRestart, const std::string& error) {
            DataConflictResolutionFinished.Raise({Key(), requiresCoreRestart, error});
        }));
}

void DataContainerController::Initialize(Callback callback) {
    // False here means that this call started nothing, not that the controller is unusable: a
    // second call on a loaded controller also gets false, and no event is raised for it.
    if (isInitializing_ || IsInitialized()) {
        if (callback)
            callback(false);
        return;
    }
    Log::InfoFormat("Initialize Data Container Controller for Data Container '{0}'", Key());
    WillInitialize.Raise(*this);
    isInitializing_ = true;
    // A container left from a failed attempt or from Deinitialize is reused, so its provider
    // choice and conflict connections carry over to the next attempt.
    if (!dataContainer_)
        CreateDataContainer();
    // With no container the normal path is still taken, with false, so that InitializationFailed
    // and the callback are reported in one place.
    if (!dataContainer_) {
        isInitializing_ = false;
        LoadAfterContainerInitialization(false, std::move(callback));
        return;
    }
    // The start may complete after the controller is destroyed. The lambda therefore captures only
    // the weak token, and the caller still hears false in that case. It is mutable so that the
    // captured callback can be moved on.
    dataContainer_->Initialize(false, [lifetime = std::weak_ptr(self_), callback](bool success) mutable {
        const auto self = lifetime.lock();
        if (!self) {
            if (callback)
                callback(false);
            return;
        }
        (*self)->isInitializing_ = false;
        (*self)->LoadAfterContainerInitialization(success, std::move(callback));
    });
}

void DataContainerController::LoadAfterContainerInitialization(bool containerInitialized, Callback callback) {
    // A container that could not start has nothing readable to judge: it fails without being
    // marked corrupted, and a later Initialize may succeed.
    isLoadingProperties_ = true;
    const bool loaded = containerInitialized && TryLoadContainerDataIntoProperties();
    isLoadingProperties_ = false;
    // The interface is optional for a provider. Without a container the provider is null, and the
    // cast of a null pointer gives null, which leads into the branch below.
    auto* loadedCallback =
        dynamic_cast<IDataContainerControllerPropertiesLoadedCallback*>(DataProvider().get());
    if (!loaded || loadedCallback == nullptr) {
        FinishInitialization(loaded, callback);
        return;
    }
    // The provider has the last word on a load that succeeded.
    loadedCallback->OnPropertiesLoaded(*this, [lifetime = std::weak_ptr(self_), callback](bool accepted) {
        // The provider may answer later, so the token is checked again before the controller is
        // used.
        if (const auto self = lifetime.lock())
            (*self)->FinishInitialization(accepted, callback);
        else if (callback)
            callback(false);
    });
}

// Both outcomes raise their event before the callback runs. Success implies a container, because a
// load cannot succeed without one.
void DataContainerController::FinishInitialization(bool success, const Callback& callback) {
    if (!success) {
        Log::InfoFormat("Data container controller '{0}' initialization failed", Key());
        InitializationFailed.Raise(*this);
        if (callback)
            callback(false);
        return;
    }
    // A controller can be initialized again after Deinitialize or a rejected load; clearing first
    // prevents two connections from handling each update twice.
    updateConnections_.clear();
    updateConnections_.emplace_back(dataContainer_->AddDataUpdated([this] { OnDataUpdated(); }));
    updateConnections_.emplace_back(dataContainer_->AddPropertyDataUpdated(
        [this](const std::string& propertyKey) { OnPropertyDataUpdated(propertyKey); }));
    Log::InfoFormat("Data container controller '{0}' initialization succeeded", Key());
    InitializationSucceeded.Raise(*this);
    if (callback)
        callback(true);
}

// --- Updates from the provider ------------------------------------------------------------------

void DataContainerController::OnDataUpdated() {
    // The empty handler means that no error response is kept here, unlike in the first load.
    // Records that are read replace those in the registry, while a registered key absent from the
    // new data is not removed.
    PropertiesDataMap data;
    if (!dataContainer_->TryLoadAll(data, {})) {
        MarkCorrupted(
            Format("Unable to load data from container '{0}' on data update. Marking container as corrupted.",
                   Key()));
        return;
    }
    SetProperties(data);
}

void DataContainerController::OnPropertyDataUpdated(const std::string& propertyKey) {
    std::shared_ptr<PropertyData> propertyData;
    // A load that reports success but yields no record counts as unreadable as well.
    if (!dataContainer_->TryLoad(propertyKey, propertyData) || !propertyData) {
        MarkCorrupted(
            Format("Unable to load data of property '{0}' from container '{1}'. Marking container as "
                   "corrupted.",
                   propertyKey, Key()));
        return;
    }
    Log::InfoFormat("Set Property data '{0}' in Data Container '{1}'", propertyKey, Key());
    SetProperty(propertyKey, propertyData);
}

void DataContainerController::MarkCorrupted(const std::string& message) {
    // Set before the event is raised, so that a DataFormatError handler already sees saving
    // refused and IsInitialized false.
    isDataCorrupted_ = true;
    Log::Error(message);
    DataFormatError.Raise(Key());
}

// Four outcomes: current data with records is used as it is; otherwise older data, if found,
// replaces it; otherwise a readable but empty store is a valid start with no properties; otherwise
// the container is marked corrupted.
bool DataContainerController::TryLoadContainerDataIntoProperties() {
    PropertiesDataMap data;
    // A response kept from an earlier attempt must not be answered for this one.
    currentSerializationErrorResponse_ = nullptr;
    const bool read =
        dataContainer_->TryLoadAll(data, [this](const std::string&, DataContainer::Signal signal) {
            // The response is only stored, because the answer depends on what the search through
            // the history finds.
            currentSerializationErrorResponse_ = signal;
        });
    // Empty counts as not loaded at this point, so that a newly configured provider with nothing
    // stored yet still gets the data of its predecessor.
    bool loaded = read && !data.empty();
    if (!loaded) {
        PropertiesDataMap older;
        if (TryLoadPreviousProviderData(older)) {
            // The unreadable current data is about to be replaced: keep it in a dump first.
            if (currentSerializationErrorResponse_)
                currentSerializationErrorResponse_(true);
            currentSerializationErrorResponse_ = nullptr;
            // SaveAll below runs before SetProperties, which would otherwise fill in the key of
            // each record.
            for (auto& [key, record] : older)
                if (record)
                    record->Key = key;
            data = std::move(older);
            loaded = true;
            // Goes straight to the container, since CanSaveProperties refuses while loading. The
            // records are handed over before SetProperties applies the converters, so they go out
            // with the version they were read with. The load counts as successful whatever this
            // save reports.
            dataContainer_->SaveAll(data, true, [](bool, const std::string&) {});
        } else if (read) {
            data.clear();
            loaded = true;
        }
    }
    if (loaded) {
        SetProperties(data);
        return true;
    }
    // No older data was found either, so the kept response is answered with true, as above, before
    // the container is marked corrupted.
    if (currentSerializationErrorResponse_)
        currentSerializationErrorResponse_(true);
    currentSerializationErrorResponse_ = nullptr;
    MarkCorrupted(Format("Unable to load data from container '{0}'. Marking container as corrupted.", Key()));
    return false;
}

bool DataContainerController::TryLoadPreviousProviderData(PropertiesDataMap& propertiesData) {
    const auto& history = Configuration().dataContainerDefinitionHistory;
    // The last entry is the current definition, so fewer than two leave nothing older to read. The
    // check also keeps size() - 1 from wrapping on an empty history.
    if (history.size() < 2)
        return false;
    // The condition compares first and then decrements, so the last entry is skipped. With three
    // definitions the index starts at 2 and the body runs for 1 and then 0.
    for (std::size_t index = history.size() - 1; index-- > 0;) {
        const auto container = CreateContainer(history[index]);
        if (!container)
            continue;
        bool initialized = false;
        // The callback writes to a local by reference, so this relies on Initialize completing
        // before it returns when given true.
        container->Initialize(true, [&initialized](bool success) { initialized = success; });
        if (!initialized)
            continue;
        PropertiesDataMap data;
        const bool read = container->TryLoadAll(
            data, [](const std::string&, DataContainer::Signal signal) { signal(false); });
        // An older store that is empty or unreadable does not end the search; the next older one
        // is tried.
        if (read && !data.empty()) {
            propertiesData = std::move(data);
            return true;
        }
    }
    return false;
}

void DataContainerController::SetProperties(const PropertiesDataMap& containerPropertyData) {
    // Blocks saving and deleting while records enter the registry. After a provider update this
    // flag alone does so, since the loading flag covers only the first load.
    isSettingProperties_ = true;
    // The text lists each value, so it is built only when the log would show it.
    if (Log::CanDisplayLog(FilteredLogger::Severity::Info)) {
        std::string text = "SetProperties in container '" + Key() + "':";
        for (const auto& [key, record] : containerPropertyData)
            text += "\n'" + key + "' : '" + (record && record->property ? record->property->ToString() : "") +
                    "'";
        Log::Info(text);
    }
    for (const auto& [key, record] : containerPropertyData)
        if (record)
            SetProperty(key, record);
    isSettingProperties_ = false;
}

// Registers one loaded record. A key without a configured container is still registered under this
// container, but its format is not updated.
void DataContainerController::SetProperty(const std::string& key,
                                          const std::shared_ptr<PropertyData>& propertyData) {
    propertyData->Key = key;
    propertyData->LoadingDataContainerKey = Key();
    const Properties::PropertyConfig config = properties_->TryGetPropertyConfig(key);
    if (config.container != nullptr) {
        // The configuration has moved the property since it was stored. A record read from
        // container 'A' but configured for 'B' gets 'B' as both its requested and its loading key;
        // the copy stored in 'A' is not touched here.
        if (config.container->key != Key()) {
            propertyData->RequestDataContainerKey = config.container->key;
            propertyData->LoadingDataContainerKey = config.container->key;
            Log::InfoFormat(
                "Changing dataContainerKey for Property '{0}' from '{1}' to '{2}' based on change in "
                "config.",
                key, Key(), config.container->key);
        }
        // The version counts the converters already applied, so a record at or above the number of
        // converters is left alone.
        if (config.definition != nullptr && propertyData->version < config.definition->converters.size())
            UpdatePropertyFormat(config.definition->converters, *propertyData);
    }
    properties_->SetPropertyData(propertyData);
}

void DataContainerController::UpdatePropertyFormat(const std::vector<std::string>& converters,
                                                   PropertyData& propertyData) {
    // Results are collected in a local, so if a converter cannot be created the record keeps its
    // property and version, and a later load starts from the same step. With version 1 and three
    // converters, those at index 1 and 2 run and the version becomes 3.
    std::shared_ptr<ISmartProperty> cell = propertyData.property;
    for (std::size_t index = propertyData.version; index < converters.size(); ++index) {
        const TypeInfo* type = types_.GetType(converters[index]);
        const auto converter =
            type != nullptr ? InstanceAs<ISmartPropertyConverter>(types_.CreateInstance(type)) : nullptr;
        if (!converter) {
            Log::ErrorFormat("Unable to create converter '{0}'. Data of property '{1}' will not be updated",
                             converters[index], propertyData.Key);
            return;
        }
        cell = converter->ConvertSmartProperty(std::move(cell));
    }
    propertyData.property = std::move(cell);
    propertyData.version = static_cast<std::uint32_t>(converters.size());
}

void DataContainerController::Deinitialize() {
    if (isInitializing_ || !IsInitialized())
        return;
    // Disconnected first, so that a notice raised while the container shuts down does not start a
    // reload. The container is kept for a later Initialize.
    updateConnections_.clear();
    dataContainer_->Deinitialize();
}

// --- Saving -------------------------------------------------------------------------------------

std::map<std::string, std::shared_ptr<PropertyData>> DataContainerController::GetContainerProperties() const {
    // The result is a separate map, so callers can remove properties from the registry while
    // walking through it.
    std::map<std::string, std::shared_ptr<PropertyData>> result;
    for (const auto& [key, record] : properties_->AllPropertyData())
        if (record->CurrentDataContainerKey() == Key())
            result.emplace(key, record);
    return result;
}

bool DataContainerController::CanSaveProperties(std::string& error) const {
    if (isDataCorrupted_) {
        error = "Trying to save properties of data container '" + Key() +
                "'. Saving is not possible after data has been corrupted.";
        Log::Error(error);
        return false;
    }
    // Asks the container directly instead of IsInitialized(), because corruption has its own
    // message above. During the first load this refusal comes before the one about properties
    // being set up.
    if (!dataContainer_ || isLoadingProperties_ || !dataContainer_->IsInitialized()) {
        error = "Trying to save data container '" + Key() + "' before it is initialized.";
        Log::Warning(error);
        return false;
    }
    if (isSettingProperties_) {
        error = "Trying to save properties of data container '" + Key() +
                "'. Saving is not possible while properties are being set up.";
        Log::Warning(error);
        return false;
    }
    error.clear();
    return true;
}

// Passes the question to the container and does not consult the flags that CanSaveProperties
// checks.
void DataContainerController::CanSave(Callback callback) {
    if (dataContainer_) {
        dataContainer_->CanSave(std::move(callback));
        return;
    }
    if (callback)
        callback(false);
}

void DataContainerController::SaveAllProperties(bool isImmediate, SaveCallback callback) {
    Log::InfoFormat("Saving data container '{0}'", Key());
    std::string error;
    if (!CanSaveProperties(error)) {
        if (callback)
            callback(false, error);
        return;
    }
    const auto all = GetContainerProperties();
    dataContainer_->SaveAll(PropertiesDataMap(all.begin(), all.end()), isImmediate, std::move(callback));
}

void DataContainerController::SaveProperties(const std::vector<std::shared_ptr<PropertyData>>& propertiesData,
                                             bool forceSynchronousSerialization, SaveCallback callback) {
    std::string error;
    if (!CanSaveProperties(error)) {
        if (callback)
            callback(false, error);
        return;
    }
    PropertiesDataMap byKey;
    // Entries must not be null. When two share a key, emplace keeps the first and ignores the
    // later one.
    for (const auto& propertyData : propertiesData)
        byKey.emplace(propertyData->Key, propertyData);
    dataContainer_->SaveProperties(byKey, forceSynchronousSerialization, std::move(callback));
}

void DataContainerController::SaveProperty(const std::shared_ptr<PropertyData>& propertyData,
                                           bool isImmediate, PropertySaveCallback callback) {
    // The record is read for the log before any check, so it must not be null even when the save
    // will be refused.
    Log::InfoFormat("Saving property '{0}' in data container '{1}'", propertyData->Key, Key());
    std::string error;
    if (!CanSaveProperties(error)) {
        if (callback)
            callback(propertyData, false, error);
        return;
    }
    dataContainer_->SaveProperty(propertyData, isImmediate, std::move(callback));
}

void DataContainerController::SaveProperty(const std::string& propertyKey, KeyCallback callback) {
    const auto propertyData = properties_->GetPropertyData(propertyKey);
    if (!propertyData) {
        if (callback)
            callback(propertyKey, false);
        return;
    }
    // Goes through the virtual overload, which does the refusal checks, so an override applies
    // here too. The key callback has no room for an error text, which is why it is logged instead.
    SaveProperty(propertyData, true,
                 [callback = std::move(callback)](const std::shared_ptr<PropertyData>& saved, bool success,
                                                  const std::string& error) {
                     if (!success)
                         Log::ErrorFormat("Failed to save property. Error: {0}", error);
                     if (callback)
                         callback(saved->Key, success);
                 });
}

// --- Deleting and profiles ----------------------------------------------------------------------

void DataContainerController::DeleteProperty(const std::string& key, bool forceSynchronousSerialization,
                                             Callback callback) {
    if (isSettingProperties_ || !dataContainer_) {
        if (isSettingProperties_)
            Log::WarningFormat("Deleting property '{0}' is not possible while properties are being set up.",
                               key);
        if (callback)
            callback(false);
        return;
    }
    // The registry follows the store: the property is removed only after the container reports
    // success, so a failed deletion leaves it registered. The token is checked before properties_
    // is reached through this, and the callback runs in either case.
    dataContainer_->DeleteProperty(key, forceSynchronousSerialization,
                                   [this, lifetime = std::weak_ptr(self_), key, callback](bool success) {
                                       if (success && !lifetime.expired())
                                           properties_->RemoveProperty(key);
                                       if (callback)
                                           callback(success);
                                   });
}

void DataContainerController::DeleteProperties(const std::vector<std::string>& keys,
                                               bool forceSynchronousSerialization, Callback callback) {
    if (isSettingProperties_ || !dataContainer_) {
        if (isSettingProperties_)
            Log::WarningFormat(
                "Deleting properties of container '{0}' is not possible while properties are being "
                "set up.",
                Key());
        if (callback)
            callback(false);
        return;
    }
    // One result covers the whole list: on success every key leaves the registry, on failure none
    // does.
    dataContainer_->DeleteProperties(keys, forceSynchronousSerialization,
                                     [this, lifetime = std::weak_ptr(self_), keys, callback](bool success) {
                                         if (success && !lifetime.expired())
                                             for (const auto& key : keys)
                                                 properties_->RemoveProperty(key);
                                         if (callback)
                                             callback(success);
                                     });
}

void DataContainerController::RemoveContainerProperties() {
    // Iterates over the copy from GetContainerProperties, since RemoveProperty changes the
    // registry underneath.
    for (const auto& [key, record] : GetContainerProperties()) {
        Log::InfoFormat("Remove property '{0}' of container '{1}'.", key, Key());
        properties_->RemoveProperty(key);
    }
}

void DataContainerController::DeleteAllProperties(Callback callback) {
    if (isSettingProperties_) {
        Log::Warning("Deleting properties is not possible while properties are being set up.");
        if (callback)
            callback(false);
        return;
    }
    // Unlike the deletion of single keys, this empties the registry before the store is asked, so
    // the properties are gone from it even if the deletion fails or there is no container.
    RemoveContainerProperties();
    if (!dataContainer_) {
        if (callback)
            callback(false);
        return;
    }
    dataContainer_->DeleteAll([this, lifetime = std::weak_ptr(self_), callback](bool success) {
        // Runs a second time to remove properties registered for this container while the deletion
        // was under way.
        if (success && !lifetime.expired())
            RemoveContainerProperties();
        if (callback)
            callback(success);
    });
}

void DataContainerController::IsProfileEmpty(const std::string& profileIdentifier,
                                             ProfileEmptyCallback callback) {
    const DataContainerDefinition* current = Configuration().CurrentDataContainerDefinition();
    // The flag is taken from the configured definition even when the fallback provider is in use.
    // A missing definition or container is answered like disabled profile support.
    if (current != nullptr && current->enableProfileSupport && dataContainer_) {
        dataContainer_->IsProfileEmpty(profileIdentifier, std::move(callback));
        return;
    }
    Log::InfoFormat("Is Profile Empty Profile support disabled for container '{0}'.", Key());
    if (callback)
        callback(true, true);
}

void DataContainerController::ClearProfileData(const std::string& profileIdentifier, Callback callback) {
    // Profile support is not checked here, unlike in IsProfileEmpty, and the registered properties
    // stay as they are.
    if (dataContainer_) {
        dataContainer_->ClearProfileData(profileIdentifier, std::move(callback));
        return;
    }
    if (callback)
        callback(false);
}

} // namespace Velmora::Data
