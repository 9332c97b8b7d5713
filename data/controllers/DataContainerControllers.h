#pragma once

#include "core/base/Event.h"
#include "core/facade/IDataService.h"
#include "core/reflection/TypeRegistry.h"
#include "data/conflicts/DataConflictController.h"
#include "data/controllers/DataContainerController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::Data {

// The registry of the data service's container controllers, in insertion order (the internal
// container first). It creates and starts them, relays their initialization events under the
// container key, answers questions by container key and runs the operations that span several
// containers one after another. Entries are never removed; a second controller under a key
// replaces the first in its place. Main thread only.
class DataContainerControllers {
public:
    using Entry = std::pair<std::string, std::shared_ptr<DataContainerController>>;
    using Callback = std::function<void(bool success)>;
    using ProfileStateCallback = IDataService::ProfileStateCallback;
    using ProfilesStatesCallback = IDataService::ProfilesStatesCallback;

    explicit DataContainerControllers(Properties* properties = nullptr,
                                      DataConflictController* dataConflictController = nullptr,
                                      TypeRegistry& types = TypeRegistry::Global())
        : properties_(properties), dataConflictController_(dataConflictController), types_(types) {}
    DataContainerControllers(const DataContainerControllers&) = delete;
    DataContainerControllers& operator=(const DataContainerControllers&) = delete;

    [[nodiscard]] const std::vector<Entry>& Controllers() const { return controllers_; }
    [[nodiscard]] DataContainerController* Find(std::string_view containerKey) const;
    // Stores the controller under its key and relays its events.
    void Add(std::shared_ptr<DataContainerController> controller);

    // The internal container's configuration is taken out of `configurations`; its controller is
    // made (with no profile) and started first, so that what it stores, the current profile among
    // it, is loaded when `currentProfileIdentifier` is asked for the other controllers' profile.
    void InitializeDataContainerControllers(std::vector<const DataContainerConfiguration*>& configurations,
                                            const std::string& internalContainerKey,
                                            const std::function<std::string()>& currentProfileIdentifier);
    void DeinitializeDataContainerControllers();

    void InitializeDataContainer(const std::string& containerKey, Callback callback);
    void DeinitializeDataContainer(const std::string& containerKey, Callback callback);

    [[nodiscard]] bool IsContainerInitialized(std::string_view containerKey) const;
    [[nodiscard]] bool IsContainerInitializing(std::string_view containerKey) const;
    [[nodiscard]] bool IsContainerAvailable(std::string_view containerKey) const;
    [[nodiscard]] bool IsDataFormatCorrect(std::string_view containerKey) const;
    [[nodiscard]] std::shared_ptr<IDataProvider> GetDataProvider(std::string_view containerKey) const;
    void CanSave(const std::string& containerKey, std::function<void(const std::string&, bool)> callback);

    void DeleteProperty(const PropertyData& propertyData, bool isImmediate, Callback callback);
    void DeleteProperties(const std::vector<std::shared_ptr<PropertyData>>& propertiesData, bool isImmediate,
                          Callback callback);
    void Clear(const std::string& containerKey, Callback callback);
    void ClearAll(Callback callback);

    // Profile questions, asked of the controllers one after another in map order (a container
    // without profile support counts as empty). The first container holding data of the profile
    // ends the walk with IsEmpty false; a failed answer of empty goes on.
    void GetProfileState(const ProfileDefinition& profile, ProfileStateCallback callback);
    void GetProfileState(const ProfileDefinition& profile, const std::string& containerKey,
                         ProfileStateCallback callback);
    // The states of `profiles` in order, appended to `profileStates`; the first failure reports an
    // empty list. A missing callback is a missing-argument error.
    void CheckProfilesStatesSequential(const std::vector<ProfileDefinition>& profiles,
                                       std::vector<ProfileState> profileStates,
                                       ProfilesStatesCallback callback);
    // Every container deletes the profile's data, stopping at the first failure.
    void ClearProfileData(const ProfileDefinition& profile, Callback callback);
    void ClearProfileData(const ProfileDefinition& profile, const std::string& containerKey,
                          Callback callback);

    Event<const std::string&> WillInitializeContainer;
    Event<const std::string&> ContainerInitializationSucceeded;
    Event<const std::string&> ContainerInitializationFailed;
    Event<const std::string&> DataFormatError;

private:
    void CreateController(const DataContainerConfiguration& configuration,
                          const std::string& profileIdentifier);
    void Start(DataContainerController& controller, Callback callback);
    void DeleteGroups(
        std::shared_ptr<std::vector<std::pair<DataContainerController*, std::vector<std::string>>>> groups,
        std::size_t position, bool isImmediate, Callback callback);

    Properties* properties_;
    DataConflictController* dataConflictController_;
    TypeRegistry& types_;
    std::vector<Entry> controllers_;
    std::map<std::string, std::vector<ScopedConnection>, std::less<>> relays_;
};

} // namespace Velmora::Data
