#include "data/controllers/DataContainerControllers.h"

#include "core/logging/Log.h"

#include <algorithm>

namespace Velmora::Data {

DataContainerController* DataContainerControllers::Find(std::string_view containerKey) const {
    const auto found = std::ranges::find(controllers_, containerKey, &Entry::first);
    return found != controllers_.end() ? found->second.get() : nullptr;
}

void DataContainerControllers::Add(std::shared_ptr<DataContainerController> controller) {
    std::string key = controller->Key();
    auto& relays = relays_[key];
    relays.clear();
    relays.emplace_back(controller->InitializationSucceeded.Add(
        [this](DataContainerController& source) { ContainerInitializationSucceeded.Raise(source.Key()); }));
    relays.emplace_back(controller->InitializationFailed.Add(
        [this](DataContainerController& source) { ContainerInitializationFailed.Raise(source.Key()); }));
    relays.emplace_back(
        controller->DataFormatError.Add([this](const std::string& key) { DataFormatError.Raise(key); }));
    if (dataConflictController_ != nullptr)
        dataConflictController_->InitializeConflictResolution(*controller);
    const auto found = std::ranges::find(controllers_, key, &Entry::first);
    if (found != controllers_.end())
        found->second = std::move(controller);
    else
        controllers_.emplace_back(std::move(key), std::move(controller));
}

void DataContainerControllers::CreateController(const DataContainerConfiguration& configuration,
                                                const std::string& profileIdentifier) {
    auto controller =
        std::make_shared<DataContainerController>(&configuration, profileIdentifier, properties_, types_);
    DataContainerController& created = *controller;
    Add(std::move(controller));
    if (configuration.initializeAutomatically)
        Start(created, nullptr);
}

void DataContainerControllers::Start(DataContainerController& controller, Callback callback) {
    WillInitializeContainer.Raise(controller.Key());
    controller.Initialize(std::move(callback));
}

void DataContainerControllers::InitializeDataContainerControllers(
    std::vector<const DataContainerConfiguration*>& configurations, const std::string& internalContainerKey,
    const std::function<std::string()>& currentProfileIdentifier) {
    const auto internal =
        std::ranges::find_if(configurations, [&](const DataContainerConfiguration* configuration) {
            return configuration != nullptr && configuration->key == internalContainerKey;
        });
    if (!internalContainerKey.empty() && internal != configurations.end()) {
        const DataContainerConfiguration& configuration = **internal;
        configurations.erase(internal);
        CreateController(configuration, "");
    }
    const std::string profile = currentProfileIdentifier ? currentProfileIdentifier() : std::string();
    for (const DataContainerConfiguration* configuration : configurations)
        if (configuration != nullptr)
            CreateController(*configuration, profile);
}

void DataContainerControllers::DeinitializeDataContainerControllers() {
    for (const auto& [key, controller] : controllers_) {
        relays_.erase(key);
        if (dataConflictController_ != nullptr)
            dataConflictController_->DeinitializeConflictResolution(*controller);
        controller->Deinitialize();
    }
}

void DataContainerControllers::InitializeDataContainer(const std::string& containerKey, Callback callback) {
    DataContainerController* controller = Find(containerKey);
    if (controller == nullptr || controller->IsInitializing()) {
        if (controller == nullptr)
            Log::WarningFormat("Cannot initialize data container '{0}'. Container with this key not found.",
                               containerKey);
        else
            Log::WarningFormat("Cannot initialize data container '{0}' while it's being initialized.",
                               containerKey);
        if (callback)
            callback(false);
        return;
    }
    Start(*controller, std::move(callback));
}

void DataContainerControllers::DeinitializeDataContainer(const std::string& containerKey, Callback callback) {
    DataContainerController* controller = Find(containerKey);
    if (controller == nullptr || controller->IsInitializing()) {
        if (controller == nullptr)
            Log::WarningFormat("Cannot deinitialize data container '{0}'. Container with this key not found.",
                               containerKey);
        else
            Log::WarningFormat("Cannot deinitialize data container '{0}' while it's being initialized.",
                               containerKey);
        if (callback)
            callback(false);
        return;
    }
    controller->Deinitialize();
    if (callback)
        callback(true);
}

bool DataContainerControllers::IsContainerInitialized(std::string_view containerKey) const {
    const DataContainerController* controller = Find(containerKey);
    return controller != nullptr && controller->IsInitialized();
}

bool DataContainerControllers::IsContainerInitializing(std::string_view containerKey) const {
    const DataContainerController* controller = Find(containerKey);
    return controller != nullptr && controller->IsInitializing();
}

bool DataContainerControllers::IsContainerAvailable(std::string_view containerKey) const {
    const DataContainerController* controller = Find(containerKey);
    return controller != nullptr && !controller->IsFallbackProvider();
}

bool DataContainerControllers::IsDataFormatCorrect(std::string_view containerKey) const {
    const DataContainerController* controller = Find(containerKey);
    return controller == nullptr || !controller->IsDataCorrupted();
}

std::shared_ptr<IDataProvider>
DataContainerControllers::GetDataProvider(std::string_view containerKey) const {
    const DataContainerController* controller = Find(containerKey);
    return controller != nullptr ? controller->DataProvider() : nullptr;
}

void DataContainerControllers::CanSave(const std::string& containerKey,
                                       std::function<void(const std::string&, bool)> callback) {
    DataContainerController* controller = Find(containerKey);
    if (controller == nullptr || !controller->Container()) {
        if (callback)
            callback(containerKey, false);
        return;
    }
    controller->CanSave([containerKey, callback = std::move(callback)](bool canSave) {
        if (callback)
            callback(containerKey, canSave);
    });
}

void DataContainerControllers::DeleteProperty(const PropertyData& propertyData, bool isImmediate,
                                              Callback callback) {
    DataContainerController* controller = Find(propertyData.CurrentDataContainerKey());
    if (controller == nullptr) {
        if (callback)
            callback(false);
        return;
    }
    controller->DeleteProperty(propertyData.Key, isImmediate, std::move(callback));
}

void DataContainerControllers::DeleteProperties(
    const std::vector<std::shared_ptr<PropertyData>>& propertiesData, bool isImmediate, Callback callback) {
    auto groups =
        std::make_shared<std::vector<std::pair<DataContainerController*, std::vector<std::string>>>>();
    for (const auto& propertyData : propertiesData) {
        DataContainerController* controller = Find(propertyData->CurrentDataContainerKey());
        if (controller == nullptr) {
            Log::Warning(
                "Unable to remove all properties. Trying to remove properties from non existing containers.");
            if (callback)
                callback(false);
            return;
        }
        const auto found = std::ranges::find(
            *groups, controller, &std::pair<DataContainerController*, std::vector<std::string>>::first);
        if (found == groups->end())
            groups->emplace_back(controller, std::vector<std::string>{propertyData->Key});
        else
            found->second.push_back(propertyData->Key);
    }
    DeleteGroups(std::move(groups), 0, isImmediate, std::move(callback));
}

void DataContainerControllers::DeleteGroups(
    std::shared_ptr<std::vector<std::pair<DataContainerController*, std::vector<std::string>>>> groups,
    std::size_t position, bool isImmediate, Callback callback) {
    if (position == groups->size()) {
        if (callback)
            callback(true);
        return;
    }
    auto& [controller, keys] = (*groups)[position];
    controller->DeleteProperties(
        keys, isImmediate,
        [this, groups, position, isImmediate, callback = std::move(callback)](bool success) {
            if (!success) {
                if (callback)
                    callback(false);
                return;
            }
            DeleteGroups(groups, position + 1, isImmediate, callback);
        });
}

void DataContainerControllers::Clear(const std::string& containerKey, Callback callback) {
    DataContainerController* controller = Find(containerKey);
    if (controller == nullptr) {
        Log::WarningFormat("'{0}' clear failed. Data Container '{1}' not found.", std::string("DataService"),
                           containerKey);
        if (callback)
            callback(false);
        return;
    }
    controller->DeleteAllProperties(std::move(callback));
}

void DataContainerControllers::ClearAll(Callback callback) {
    if (controllers_.empty()) {
        if (callback)
            callback(false);
        return;
    }
    struct Progress {
        std::size_t answered = 0;
        bool combined = true;
        Callback callback;
    };
    auto progress = std::make_shared<Progress>();
    progress->callback = std::move(callback);
    const std::size_t total = controllers_.size();
    const auto controllers = controllers_;
    for (const auto& [key, controller] : controllers)
        controller->DeleteAllProperties([progress, total, key](bool success) {
            if (!success)
                Log::ErrorFormat("Failed to delete properties in '{0}'", key);
            progress->combined = progress->combined && success;
            if (++progress->answered == total && progress->callback)
                progress->callback(progress->combined);
        });
}

} // namespace Velmora::Data
