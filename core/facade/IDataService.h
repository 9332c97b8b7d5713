#pragma once

#include "core/base/Event.h"
#include "core/facade/IDataConflict.h"
#include "core/facade/IDataProvider.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ICoreServiceBase.h"
#include "core/values/SmartProperty.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

// What the data service finds of one profile: whether no container holds data of it.
struct ProfileState {
    std::string Key;
    bool IsEmpty = false;
};

// Persistent data: the data layer's service, published as Core::Data, and the only door to it.
// Values are shared cells by property key, kept in containers; saving, deleting and clearing
// report through callbacks (every callback may be absent) and never throw for expected failures.
// Main thread only.
class IDataService : public virtual ICoreService {
public:
    using Callback = std::function<void(bool success)>;
    using KeyCallback = std::function<void(const std::string& key, bool success)>;
    using KeyEvent = Event<const std::string&>;
    using ProfileStateCallback = std::function<void(bool success, const ProfileState& state)>;
    using ProfilesStatesCallback = std::function<void(bool success, const std::vector<ProfileState>& states)>;

    // Container events, with the container key.
    [[nodiscard]] virtual KeyEvent& WillInitializeContainer() = 0;
    [[nodiscard]] virtual KeyEvent& ContainerInitializationSucceeded() = 0;
    [[nodiscard]] virtual KeyEvent& ContainerInitializationFailed() = 0;
    [[nodiscard]] virtual KeyEvent& DataFormatError() = 0;
    [[nodiscard]] virtual KeyEvent& WillSaveContainer() = 0;
    [[nodiscard]] virtual KeyEvent& SavingContainerSucceeded() = 0;
    [[nodiscard]] virtual KeyEvent& SavingContainerFailed() = 0;
    // Property events, with the property key; DataSaveError with its message text.
    [[nodiscard]] virtual KeyEvent& PropertyCreated() = 0;
    [[nodiscard]] virtual KeyEvent& PropertyRemoved() = 0;
    [[nodiscard]] virtual KeyEvent& PropertyDeleted() = 0;
    [[nodiscard]] virtual KeyEvent& WillSaveProperty() = 0;
    [[nodiscard]] virtual KeyEvent& SavingPropertySucceeded() = 0;
    [[nodiscard]] virtual KeyEvent& SavingPropertyFailed() = 0;
    [[nodiscard]] virtual KeyEvent& DataSaveError() = 0;
    // Conflicts that providers report: the whole conflict, the end of its resolution, and the
    // older per-container form for the current profile (raised just before the whole conflict).
    [[nodiscard]] virtual Event<IDataConflict&>& DataConflict() = 0;
    [[nodiscard]] virtual Event<IDataConflictResolutionStatus&>& DataConflictResolutionFinished() = 0;
    [[nodiscard]] virtual DataConflictLegacyEvent& DataConflictLegacy() = 0;

    // Empty before the first initialization (and for a key that is not configured).
    [[nodiscard]] virtual std::string CurrentProfileKey() const = 0;
    [[nodiscard]] virtual std::string DefaultContainerKey() const = 0;
    [[nodiscard]] virtual std::string DefaultLocalContainerKey() const = 0;
    [[nodiscard]] virtual std::string DefaultCloudContainerKey() const = 0;
    [[nodiscard]] virtual std::string InternalContainerKey() const = 0;
    // A conflict was handed out and not every container has ended its resolution yet.
    [[nodiscard]] virtual bool IsResolvingConflict() const = 0;

    [[nodiscard]] virtual bool IsContainerInitialized(std::string_view containerKey) const = 0;
    [[nodiscard]] virtual bool IsContainerInitializing(std::string_view containerKey) const = 0;
    [[nodiscard]] virtual bool IsContainerAvailable(std::string_view containerKey) const = 0;
    // Deprecated: the same answer as IsContainerAvailable.
    [[nodiscard]] bool IsPersistanceSupported(std::string_view persistence) const {
        return IsContainerAvailable(persistence);
    }
    [[nodiscard]] virtual bool HasContainer(std::string_view containerKey) const = 0;
    [[nodiscard]] virtual bool IsDataFormatCorrect(std::string_view containerKey) const = 0;
    virtual void InitializeDataContainer(const std::string& containerKey, Callback callback = {}) = 0;
    virtual void DeinitializeDataContainer(const std::string& containerKey, Callback callback = {}) = 0;

    // The one shared cell of the key; `defaultValue` is used only when this call creates it. An
    // empty container key means the default container. Null for a key registered with another
    // value type, or a value type without a registered cell.
    [[nodiscard]] virtual std::shared_ptr<ISmartProperty> GetProperty(std::string_view key,
                                                                      const TypeInfo& valueType,
                                                                      const std::any& defaultValue,
                                                                      std::string_view dataContainerKey) = 0;
    template <typename T>
    [[nodiscard]] std::shared_ptr<SmartProperty<T>>
    GetProperty(std::string_view key, const T& defaultValue = T{}, std::string_view dataContainerKey = {}) {
        return std::dynamic_pointer_cast<SmartProperty<T>>(
            GetProperty(key, PropertyTypes().Of<T>(), std::any(defaultValue), dataContainerKey));
    }
    // Key and cell of every property whose current container is this one.
    [[nodiscard]] virtual std::map<std::string, std::shared_ptr<ISmartProperty>>
    GetProperties(std::string_view dataContainerKey) const = 0;
    // A property of no container, never saved, until some GetProperty names one; the registered
    // cell when the key is known (null when its value type differs).
    [[nodiscard]] virtual std::shared_ptr<ISmartProperty>
    GetTemporaryProperty(std::string_view key, const TypeInfo& valueType, const std::any& defaultValue) = 0;
    template <typename T>
    [[nodiscard]] std::shared_ptr<SmartProperty<T>> GetTemporaryProperty(std::string_view key,
                                                                         const T& defaultValue = T{}) {
        return std::dynamic_pointer_cast<SmartProperty<T>>(
            GetTemporaryProperty(key, PropertyTypes().Of<T>(), std::any(defaultValue)));
    }
    // The registry the service's value types are registered in.
    [[nodiscard]] virtual TypeRegistry& PropertyTypes() = 0;
    [[nodiscard]] virtual bool ContainsPropertyKey(std::string_view key) const = 0;
    // The registered cell type of the key (deprecated in favour of the next) and its value type;
    // null for an unknown key.
    [[nodiscard]] virtual const TypeInfo* GetPropertyType(std::string_view key) const = 0;
    [[nodiscard]] virtual const TypeInfo* GetPropertyValueType(std::string_view key) const = 0;
    // Deprecated: sets the value of GetProperty<T>(key, T{}, dataContainerKey).
    template <typename T>
    void SetPropertyValue(std::string_view key, const T& value, std::string_view dataContainerKey) {
        if (const auto property = GetProperty<T>(key, T{}, dataContainerKey))
            property->Value(value);
    }
    // Deprecated: takes the key out of the registry without deleting stored data.
    virtual bool RemoveProperty(std::string_view key) = 0;
    virtual void DeleteProperty(const std::string& key, Callback callback = {}) = 0;
    virtual void DeleteProperties(const std::vector<std::string>& keys, Callback callback = {}) = 0;

    virtual void CanSave(const std::string& containerKey, KeyCallback callback) = 0;
    // Every container but the internal one.
    virtual void SaveAll(Callback callback = {}) = 0;
    virtual void SaveAllImmediately(Callback callback = {}) = 0;
    virtual void Save(const std::string& containerKey, KeyCallback callback = {}) = 0;
    virtual void SaveImmediately(const std::string& containerKey, KeyCallback callback = {}) = 0;
    virtual void SaveProperty(const std::string& propertyKey, KeyCallback callback = {}) = 0;
    virtual void SavePropertyImmediately(const std::string& propertyKey, KeyCallback callback = {}) = 0;
    virtual void MoveProperties(const std::string& sourceContainerKey, const std::string& targetContainerKey,
                                Callback callback = {}) = 0;

    // Stores the profile as current; the containers open it at the next start of the framework
    // (which follows at once unless the configuration says otherwise).
    virtual void SwitchProfile(const std::string& profileKey) = 0;
    [[nodiscard]] virtual std::vector<std::string> GetProfilesKeys() const = 0;
    // Whether the profile has data in any container (the first container holding some ends the
    // question), or in one container. An unknown profile key reports failure.
    virtual void GetProfileState(const std::string& profileKey, ProfileStateCallback callback) = 0;
    virtual void GetProfileState(const std::string& profileKey, const std::string& containerKey,
                                 ProfileStateCallback callback) = 0;
    // The states of every configured profile in order; on the first failure an empty list. The
    // callback must be given.
    virtual void GetProfilesStates(ProfilesStatesCallback callback) = 0;
    // Deletes the profile's stored data in every container one after another (stopping at the
    // first failure), or in one container; reports once the deletion is written.
    virtual void ClearProfileData(const std::string& profileKey, Callback callback = {}) = 0;
    virtual void ClearProfileData(const std::string& profileKey, const std::string& containerKey,
                                  Callback callback = {}) = 0;

    virtual void ClearAll(Callback callback = {}) = 0;
    virtual void Clear(const std::string& containerKey, Callback callback = {}) = 0;
    // The clear, then a restart of the framework whatever its result, then the clear's result.
    virtual void ClearAllAndReinitialize(Callback callback = {}) = 0;
    virtual void ClearAndReinitialize(const std::string& containerKey, Callback callback = {}) = 0;
    // Deprecated: despite the names they do not quit the application; they are the two above
    // without a callback.
    void ClearAllAndQuit() { ClearAllAndReinitialize(); }
    void ClearAndQuit(const std::string& containerKey) { ClearAndReinitialize(containerKey); }

    // The provider of the container, or null.
    [[nodiscard]] virtual std::shared_ptr<IDataProvider>
    GetDataProvider(std::string_view containerKey) const = 0;
};

// Former name.
class IDataModule : public IDataService {};

} // namespace Velmora::Data
