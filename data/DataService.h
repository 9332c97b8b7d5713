/*
 * Gives callers one object for stored data while the work stays in member controllers. Short calls
 * are forwarded inline, and calls that need a check or several steps are defined in the source
 * file. Most events belong to the controllers and are returned by reference, so listeners
 * subscribe at the source. The members point at one another, which makes their declaration order
 * part of the design.
 */
#pragma once

#include "core/facade/IDataService.h"
#include "core/services/AsyncCoreService.h"
#include "data/config/DataConfigNode.h"
#include "data/controllers/DataContainerControllers.h"
#include "data/profiles/Profiles.h"
#include "data/properties/Properties.h"
#include "data/saving/AutomaticSaveController.h"
#include "data/saving/DataSaveController.h"

#include <memory>
#include <string>

namespace Velmora::Data {

// The persistent-data service (Core::Data). It reads the "data" node, starts the container
// controllers (the internal container first, so the stored current profile is known when the
// others open), hands out properties by key and passes save, delete, clear and profile requests
// on; automatic saving is attached at the end of its start. Saving and deleting wait for the
// service's start (refused with a warning before it), clearing for the node's `allowClear`. A
// profile switch or a clear-and-reinitialize restarts the whole framework.
class DataService final : public AsyncCoreService, public IDataService {
public:
    // Part of the stored data: the chosen profile is saved under this key. Changing it would leave
    // earlier choices unread, and the service would open the default profile.
    static constexpr const char* CurrentProfileIdentifierPropertyKey = "dataServiceCurrentProfileId";
    // The name under which RegisterDataTypes registers this class; code and configuration that
    // find the service by name depend on it.
    static constexpr const char* TypeName = "Velmora.Data.DataService";

    // The registry is kept by reference, here and in the property store's constructor argument, so
    // it must outlive the service.
    explicit DataService(TypeRegistry& types = TypeRegistry::Global());
    ~DataService() override;

    // Returned by reference from the member that raises it, so no forwarding is needed. The
    // reference is good for as long as the service exists.
    KeyEvent& WillInitializeContainer() override { return dataContainerControllers_.WillInitializeContainer; }
    KeyEvent& ContainerInitializationSucceeded() override {
        return dataContainerControllers_.ContainerInitializationSucceeded;
    }
    KeyEvent& ContainerInitializationFailed() override {
        return dataContainerControllers_.ContainerInitializationFailed;
    }
    KeyEvent& DataFormatError() override { return dataContainerControllers_.DataFormatError; }
    KeyEvent& WillSaveContainer() override { return dataSaveController_.WillSaveContainer; }
    KeyEvent& SavingContainerSucceeded() override { return dataSaveController_.SavingContainerSucceeded; }
    KeyEvent& SavingContainerFailed() override { return dataSaveController_.SavingContainerFailed; }
    // Unlike the container and save events, the property events belong to the service: the store
    // raises them with a whole record, and OnInitialize passes on just the key. They stay silent
    // while the service is stopped.
    KeyEvent& PropertyCreated() override { return propertyCreated_; }
    KeyEvent& PropertyRemoved() override { return propertyRemoved_; }
    KeyEvent& PropertyDeleted() override { return propertyDeleted_; }
    KeyEvent& WillSaveProperty() override { return dataSaveController_.WillSaveProperty; }
    KeyEvent& SavingPropertySucceeded() override { return dataSaveController_.SavingPropertySucceeded; }
    KeyEvent& SavingPropertyFailed() override { return dataSaveController_.SavingPropertyFailed; }
    KeyEvent& DataSaveError() override { return dataSaveController_.DataSaveError; }

    [[nodiscard]] std::string CurrentProfileKey() const override;
    [[nodiscard]] std::string DefaultContainerKey() const override;
    [[nodiscard]] std::string DefaultLocalContainerKey() const override;
    [[nodiscard]] std::string DefaultCloudContainerKey() const override;
    [[nodiscard]] std::string InternalContainerKey() const override;

    [[nodiscard]] bool IsContainerInitialized(std::string_view containerKey) const override;
    [[nodiscard]] bool IsContainerInitializing(std::string_view containerKey) const override;
    [[nodiscard]] bool IsContainerAvailable(std::string_view containerKey) const override;
    [[nodiscard]] bool HasContainer(std::string_view containerKey) const override;
    [[nodiscard]] bool IsDataFormatCorrect(std::string_view containerKey) const override;
    // Default arguments of a virtual function come from the static type of the call, so a call
    // through IDataService uses the default written there and not this one.
    void InitializeDataContainer(const std::string& containerKey, Callback callback = {}) override;
    void DeinitializeDataContainer(const std::string& containerKey, Callback callback = {}) override;

    using IDataService::GetProperty;
    // An override hides the base's other overloads of the same name; the using-declaration above
    // keeps them callable on a DataService. The same holds for GetTemporaryProperty.
    [[nodiscard]] std::shared_ptr<ISmartProperty> GetProperty(std::string_view key, const TypeInfo& valueType,
                                                              const std::any& defaultValue,
                                                              std::string_view dataContainerKey) override;
    // The returned map is the caller's own, but its pointers share the live properties, so
    // changing a value through it changes the stored property. The container key is passed on as
    // given; an empty one is not replaced by the default as in GetProperty.
    [[nodiscard]] std::map<std::string, std::shared_ptr<ISmartProperty>>
    GetProperties(std::string_view dataContainerKey) const override {
        return properties_.GetProperties(dataContainerKey);
    }
    using IDataService::GetTemporaryProperty;
    // Takes no container key, because a temporary property is not assigned to a container by this
    // call.
    [[nodiscard]] std::shared_ptr<ISmartProperty>
    GetTemporaryProperty(std::string_view key, const TypeInfo& valueType,
                         const std::any& defaultValue) override {
        return properties_.GetTemporaryProperty(key, valueType, defaultValue);
    }
    [[nodiscard]] TypeRegistry& PropertyTypes() override { return types_; }
    [[nodiscard]] bool ContainsPropertyKey(std::string_view key) const override;
    [[nodiscard]] const TypeInfo* GetPropertyType(std::string_view key) const override {
        return properties_.GetPropertyType(key);
    }
    [[nodiscard]] const TypeInfo* GetPropertyValueType(std::string_view key) const override {
        return properties_.GetPropertyValueType(key);
    }
    bool RemoveProperty(std::string_view key) override;
    void DeleteProperty(const std::string& key, Callback callback = {}) override;
    void DeleteProperties(const std::vector<std::string>& keys, Callback callback = {}) override;

    void CanSave(const std::string& containerKey, KeyCallback callback) override;
    // The six public save methods reduce to three private ones, with the flag as the difference,
    // so the start check and the warnings are written once for each kind of save.
    void SaveAll(Callback callback = {}) override { SaveAllGated(false, std::move(callback)); }
    void SaveAllImmediately(Callback callback = {}) override { SaveAllGated(true, std::move(callback)); }
    void Save(const std::string& containerKey, KeyCallback callback = {}) override {
        SaveGated(containerKey, false, std::move(callback));
    }
    void SaveImmediately(const std::string& containerKey, KeyCallback callback = {}) override {
        SaveGated(containerKey, true, std::move(callback));
    }
    void SaveProperty(const std::string& propertyKey, KeyCallback callback = {}) override {
        SavePropertyGated(propertyKey, false, std::move(callback));
    }
    void SavePropertyImmediately(const std::string& propertyKey, KeyCallback callback = {}) override {
        SavePropertyGated(propertyKey, true, std::move(callback));
    }
    void MoveProperties(const std::string& sourceContainerKey, const std::string& targetContainerKey,
                        Callback callback = {}) override;

    void SwitchProfile(const std::string& profileKey) override;
    [[nodiscard]] std::vector<std::string> GetProfilesKeys() const override {
        return profiles_.GetProfilesKeys();
    }
    void GetProfileState(const std::string& profileKey, ProfileStateCallback callback) override;
    void GetProfileState(const std::string& profileKey, const std::string& containerKey,
                         ProfileStateCallback callback) override;
    void GetProfilesStates(ProfilesStatesCallback callback) override;
    void ClearProfileData(const std::string& profileKey, Callback callback = {}) override;
    void ClearProfileData(const std::string& profileKey, const std::string& containerKey,
                          Callback callback = {}) override;
    // The stored identifier of the current profile ("" for the default one).
    [[nodiscard]] std::string CurrentProfileIdentifier();

    void ClearAll(Callback callback = {}) override;
    void Clear(const std::string& containerKey, Callback callback = {}) override;
    void ClearAllAndReinitialize(Callback callback = {}) override;
    void ClearAndReinitialize(const std::string& containerKey, Callback callback = {}) override;

    // Shares ownership of the provider, so a pointer kept by the caller can outlast the
    // container's deinitialization.
    [[nodiscard]] std::shared_ptr<IDataProvider>
    GetDataProvider(std::string_view containerKey) const override {
        return dataContainerControllers_.GetDataProvider(containerKey);
    }
    // Null until the first start. The reference follows the member, so it shows the new node after
    // a restart of this object; copy the pointer to hold on to one node.
    [[nodiscard]] const std::shared_ptr<DataConfigNode>& ConfigNode() const { return dataConfigNode_; }
    [[nodiscard]] DataSaveController& SaveController() { return dataSaveController_; }
    [[nodiscard]] AutomaticSaveController& AutomaticSaving() { return automaticSaveController_; }
    // Conflicts that providers report, whole, in the legacy per-container form, and the end of
    // their resolution.
    [[nodiscard]] DataConflictController& Conflicts() { return dataConflictController_; }
    // This event and the two conflict members after it come from the same controller that
    // Conflicts() returns, so subscribing through either route is equivalent.
    [[nodiscard]] Event<IDataConflict&>& DataConflict() override {
        return dataConflictController_.DataConflict;
    }
    [[nodiscard]] DataConflictLegacyEvent& DataConflictLegacy() override {
        return dataConflictController_.DataConflictLegacy;
    }
    [[nodiscard]] Event<IDataConflictResolutionStatus&>& DataConflictResolutionFinished() override {
        return dataConflictController_.DataConflictResolutionFinished;
    }
    [[nodiscard]] bool IsResolvingConflict() const override {
        return dataConflictController_.IsResolvingConflict();
    }
    // The node to use instead of the configuration document's (tests).
    void UseConfigNode(std::shared_ptr<DataConfigNode> node) { configOverride_ = std::move(node); }

protected:
    // Answers the callback before returning, with false when the save controller cannot start.
    void OnInitialize(std::function<void(bool)> callback) override;
    // May answer later, when a final save is configured and has finished; the service must stay
    // alive until then because the save's callback uses it.
    void OnDeinitialize(std::function<void()> callback) override;

private:
    // These three answer with false and a warning before the start. After it they hand the
    // callback to the save controller, which then owes the answer.
    void SaveAllGated(bool isImmediate, Callback callback);
    void SaveGated(const std::string& containerKey, bool isImmediate, KeyCallback callback);
    void SavePropertyGated(const std::string& propertyKey, bool isImmediate, KeyCallback callback);
    // On false the callback has already been called; calling it again would answer the caller
    // twice.
    [[nodiscard]] bool CanClear(const Callback& callback) const;
    // The configured profile of the key; null, with the warning, when there is none.
    [[nodiscard]] const ProfileDefinition* FindProfile(const std::string& profileKey) const;
    [[nodiscard]] const ProfileDefinition* FindClearableProfile(const std::string& profileKey) const;
    // clearResult is carried through the restart unchanged and becomes the callback's argument.
    void Reinitialize(bool clearResult, Callback callback);
    // The common end of both shutdown paths, called directly or from the callback of the final
    // save.
    void FinishDeinitialize(std::function<void()> callback);

    TypeRegistry& types_;
    // Members are built from top to bottom and destroyed from bottom to top. The store comes
    // before the controllers that point to it, and so outlives them; keep a member above the ones
    // that receive its address.
    Properties properties_;
    Profiles profiles_;
    // Gets the address of profiles_ at construction, when the list is not yet filled; OnInitialize
    // fills it before this controller is initialized.
    DataConflictController dataConflictController_{&profiles_};
    DataContainerControllers dataContainerControllers_;
    DataSaveController dataSaveController_;
    // Last of the controllers because it points to the store, the containers and the save
    // controller; it is therefore the first of them to be destroyed.
    AutomaticSaveController automaticSaveController_;
    // Empty until CurrentProfileIdentifier is first called; code that writes through it must make
    // that call beforehand, as SwitchProfile does.
    std::shared_ptr<SmartProperty<std::string>> currentProfileIdentifierProperty_;
    std::shared_ptr<DataConfigNode> dataConfigNode_;
    // Read in OnInitialize, so it takes effect at the next start, and it is not cleared, so later
    // starts use it again. A null value brings back the configuration document.
    std::shared_ptr<DataConfigNode> configOverride_;
    KeyEvent propertyCreated_;
    KeyEvent propertyRemoved_;
    KeyEvent propertyDeleted_;
    // Declared last and so destroyed first: the subscriptions, whose lambdas use `this` and the
    // events above, are gone before the members they reach.
    std::vector<ScopedConnection> connections_;
};

} // namespace Velmora::Data
