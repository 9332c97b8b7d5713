/*
 * Joins the property store, the profile list and the container, save and automatic-save
 * controllers into one service, and turns some requests away before they reach a controller. A
 * start picks the config node, subscribes to the store, starts the containers and then the saving;
 * a stop can run a last save and then takes these parts down in reverse. Results come back through
 * callbacks, and a refused request answers through the same callback, so its caller is not left
 * waiting. The current profile is itself a property stored in the internal container, which ties
 * profile switching to saving and restarting.
 */
#include "data/DataService.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/logging/Log.h"

namespace Velmora::Data {
namespace {

constexpr const char* ServiceName = "DataService";

// Callbacks are optional in much of the interface and default to an empty std::function, which
// throws when called; the test here lets callers pass none.
template <typename C, typename... A> void Report(const C& callback, A&&... arguments) {
    if (callback)
        callback(std::forward<A>(arguments)...);
}

} // namespace

// The controllers get pointers to sibling members, so the declaration order in the header matters:
// it, not this list, decides what is constructed first.
DataService::DataService(TypeRegistry& types)
    : types_(types), properties_(types),
      dataContainerControllers_(&properties_, &dataConflictController_, types),
      dataSaveController_(&properties_, &dataContainerControllers_),
      automaticSaveController_(&properties_, &dataContainerControllers_, &dataSaveController_) {
    // The key is looked up at the time of each call, so the conflict controller sees a switched
    // profile without being told. The lambda holds `this`, so the service must stay at its
    // address.
    dataConflictController_.CurrentProfileKeyLocator = [this] {
        return CurrentProfileKey();
    };
}

DataService::~DataService() = default;

// --- Start and stop -----------------------------------------------------------------------------

void DataService::OnInitialize(std::function<void(bool)> callback) {
    // Three sources in order of preference: the override, the configuration document, then a node
    // with default values. From here on the node is not null, and the rest of the start
    // dereferences it without checks.
    dataConfigNode_ = configOverride_;
    if (!dataConfigNode_)
        if (const auto config = Config::ConfigTools::LoadConfig())
            dataConfigNode_ = config->GetDeserializedPropertyTree<DataConfigNode>(DataConfigNode::ConfigKey);
    if (!dataConfigNode_)
        dataConfigNode_ = std::make_shared<DataConfigNode>();

    // Runs before the store and the containers start, so the former names are known by the time
    // stored data is read. The lookup accepts former names too, so a definition may refer to a
    // type by an older name. An unresolved type costs a warning, not the start.
    for (const auto& definition : dataConfigNode_->formerTypeNameDefinitions) {
        if (const TypeInfo* type = types_.GetTypeIncludingFormerNames(definition.typeName))
            types_.AddFormerTypeName(*type, definition.formerTypeName);
        else
            Log::WarningFormat(
                "Data Service unable to load type '{0}' from former type name definition. Check '{1}'.",
                definition.typeName, std::string("DataConfigNode"));
    }

    // Subscribed before properties_.Initialize, so records created from then on, including during
    // loading, are announced to the service's own listeners.
    connections_.emplace_back(properties_.PropertyCreated.Add(
        [this](PropertyData& record) { propertyCreated_.Raise(record.Key); }));
    // One removal raises two service events, removed first and deleted second; listeners to both
    // are called twice for the same key.
    connections_.emplace_back(properties_.PropertyRemoved.Add([this](PropertyData& record) {
        propertyRemoved_.Raise(record.Key);
        propertyDeleted_.Raise(record.Key);
    }));
    properties_.Initialize(dataConfigNode_.get());
    profiles_.Initialize(dataConfigNode_->profiles);
    connections_.emplace_back(dataConfigNode_->UpdatedExternallyEvent.Add(
        [this] { automaticSaveController_.UpdateConfigSettings(); }));

    // Two lists are needed: the conflict controller gets the containers without the internal one,
    // while the container controllers start them all. With containers "internal", "a" and "b",
    // `conflicting` ends as "a" and "b" and `configurations` keeps three entries.
    auto configurations = DataConfigNodeExtensions::GetAllDataContainers(dataConfigNode_.get());
    auto conflicting = configurations;
    std::erase_if(conflicting, [this](const DataContainerConfiguration* configuration) {
        return configuration->key == InternalContainerKey();
    });
    dataConflictController_.Initialize(std::move(conflicting));
    // The current profile is read once the internal container has loaded what it stores, so a
    // switched profile opens at the start that follows the switch.
    dataContainerControllers_.InitializeDataContainerControllers(
        configurations, InternalContainerKey(), [this] {
            // An identifier that no configured profile has, such as that of a profile since taken
            // out of the node, becomes the empty string, so the containers open on the default
            // profile and not on an unknown one.
            const std::string identifier = CurrentProfileIdentifier();
            return profiles_.ProfileExistsByIdentifier(identifier) ? identifier : std::string();
        });
    // This is the one step that can make the start fail. On failure the method returns before
    // automatic saving is attached, so no save events reach a save controller that did not start.
    if (!dataSaveController_.Initialize(InternalContainerKey(),
                                        dataConfigNode_->saveRequestBatcherTypeName)) {
        Report(callback, false);
        return;
    }
    // A reported true means that the save controller started. It says nothing about how the
    // individual containers fared; the container events and IsContainerInitialized tell that.
    automaticSaveController_.AttachSaveEvents();
    Report(callback, true);
}

// The subscriptions go first, so the final save and the teardown no longer raise the service's
// property events. Clearing them also keeps a later start of the same object from forwarding each
// event twice.
void DataService::OnDeinitialize(std::function<void()> callback) {
    connections_.clear();
    if (dataConfigNode_ && dataConfigNode_->saveAllDataOnDeinitialization) {
        // The save's result is ignored on purpose of the flow: a failed or refused save must still
        // let the shutdown finish. `mutable` allows the stored callback to be moved out, so this
        // closure is meant to run once.
        SaveAll([this, callback = std::move(callback)](bool) mutable {
            FinishDeinitialize(std::move(callback));
        });
        return;
    }
    FinishDeinitialize(std::move(callback));
}

// The order matters. Pending saves are flushed while the save controller and the containers still
// work, then the event source is detached, then the save controller stops, and the containers it
// writes to go last. The callback comes after all of these calls.
void DataService::FinishDeinitialize(std::function<void()> callback) {
    // Nothing pending may be lost to the process ending after the framework stops.
    automaticSaveController_.FlushPendingSaves();
    automaticSaveController_.DetachSaveEvents();
    dataSaveController_.Deinitialize();
    dataContainerControllers_.DeinitializeDataContainerControllers();
    Report(callback);
}

// --- Keys and containers ------------------------------------------------------------------------

std::string DataService::DefaultContainerKey() const {
    // The node is null until OnInitialize has chosen one, so this and the other key getters answer
    // with an empty string before the first start.
    return dataConfigNode_ ? dataConfigNode_->defaultDataContainerKey : std::string();
}
std::string DataService::DefaultLocalContainerKey() const {
    return dataConfigNode_ ? dataConfigNode_->defaultLocalDataContainerKey : std::string();
}
std::string DataService::DefaultCloudContainerKey() const {
    return dataConfigNode_ ? dataConfigNode_->defaultCloudDataContainerKey : std::string();
}
// Needs both the node and its internal container; without either the key is empty, and callers get
// that empty key, not an error.
std::string DataService::InternalContainerKey() const {
    return dataConfigNode_ && dataConfigNode_->internalDataContainer
               ? dataConfigNode_->internalDataContainer->key
               : std::string();
}

bool DataService::IsContainerInitialized(std::string_view containerKey) const {
    return dataContainerControllers_.IsContainerInitialized(containerKey);
}
bool DataService::IsContainerInitializing(std::string_view containerKey) const {
    return dataContainerControllers_.IsContainerInitializing(containerKey);
}
bool DataService::IsContainerAvailable(std::string_view containerKey) const {
    return dataContainerControllers_.IsContainerAvailable(containerKey);
}
bool DataService::IsDataFormatCorrect(std::string_view containerKey) const {
    return dataContainerControllers_.IsDataFormatCorrect(containerKey);
}
// Searches the configuration, not the running controllers, so a configured container counts even
// when it failed to open or was deinitialized.
bool DataService::HasContainer(std::string_view containerKey) const {
    for (const auto* configuration : DataConfigNodeExtensions::GetAllDataContainers(dataConfigNode_.get()))
        if (configuration->key == containerKey)
            return true;
    return false;
}

// The refusal calls the callback before this method returns, so callers must be ready for an
// answer during the call itself.
void DataService::InitializeDataContainer(const std::string& containerKey, Callback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot initialize data container '{0}'. Data module is not yet initialized.",
                           containerKey);
        Report(callback, false);
        return;
    }
    dataContainerControllers_.InitializeDataContainer(containerKey, std::move(callback));
}

void DataService::DeinitializeDataContainer(const std::string& containerKey, Callback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot deinitialize data container '{0}'. Data module is not initialized.",
                           containerKey);
        Report(callback, false);
        return;
    }
    dataContainerControllers_.DeinitializeDataContainer(containerKey, std::move(callback));
}

// --- Properties ---------------------------------------------------------------------------------

std::shared_ptr<ISmartProperty> DataService::GetProperty(std::string_view key, const TypeInfo& valueType,
                                                         const std::any& defaultValue,
                                                         std::string_view dataContainerKey) {
    // An empty container key selects the default container: with a default of "main", a request
    // with "" goes to "main" and one with "other" stays as it is. There is no start check here,
    // and before the start the default is itself empty.
    const std::string container =
        dataContainerKey.empty() ? DefaultContainerKey() : std::string(dataContainerKey);
    return properties_.GetProperty(key, valueType, defaultValue, container);
}

bool DataService::ContainsPropertyKey(std::string_view key) const {
    return properties_.ContainsPropertyKey(key);
}

// Works on the property store alone and returns its result directly, whereas DeleteProperty goes
// through the container controllers and answers by callback.
bool DataService::RemoveProperty(std::string_view key) {
    return properties_.RemoveProperty(key);
}

void DataService::DeleteProperty(const std::string& key, Callback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot delete property '{0}' until '{1}' is initialized.", key,
                           std::string(ServiceName));
        Report(callback, false);
        return;
    }
    // The controllers work on the record, not on the key, so the key is resolved here, and an
    // unknown one is answered with false.
    const auto record = properties_.GetPropertyData(key);
    if (!record) {
        Log::WarningFormat("Unable to remove property '{0}'.Properties does not exist.", key);
        Report(callback, false);
        return;
    }
    dataContainerControllers_.DeleteProperty(*record, false, std::move(callback));
}

// All or nothing: the records are gathered first and nothing is deleted unless their number equals
// that of the keys. For keys a, b and x with x unknown, 2 records against 3 keys means refusal. A
// key listed twice matches one record, so a list of a and a is refused as well. An empty list
// passes the check and is handed on with no records.
void DataService::DeleteProperties(const std::vector<std::string>& keys, Callback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot delete properties until '{0}' is initialized.", std::string(ServiceName));
        Report(callback, false);
        return;
    }
    std::vector<std::shared_ptr<PropertyData>> records;
    for (const auto& [key, record] : properties_.AllPropertyData())
        if (std::ranges::find(keys, key) != keys.end())
            records.push_back(record);
    if (records.size() != keys.size()) {
        Log::Warning("Unable to remove all properties. Trying to remove properties that do not exist.");
        Report(callback, false);
        return;
    }
    dataContainerControllers_.DeleteProperties(records, false, std::move(callback));
}

// --- Saving -------------------------------------------------------------------------------------

void DataService::CanSave(const std::string& containerKey, KeyCallback callback) {
    // The container key is handed back with the answer, so one callback can serve requests for
    // several containers.
    if (!IsInitialized()) {
        Log::WarningFormat(
            "Cannot save data of data container '{0}' until all data containers are initialized",
            containerKey);
        Report(callback, containerKey, false);
        return;
    }
    dataContainerControllers_.CanSave(containerKey, std::move(callback));
}

// Shared by SaveAll and SaveAllImmediately, which differ in the flag alone. OnDeinitialize also
// passes through here and depends on the callback being called on refusal too.
void DataService::SaveAllGated(bool isImmediate, Callback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot save all data until '{0}' is initialized.", std::string(ServiceName));
        Report(callback, false);
        return;
    }
    dataSaveController_.SaveAll(isImmediate, std::move(callback));
}

void DataService::SaveGated(const std::string& containerKey, bool isImmediate, KeyCallback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot save data container '{0}' until '{1}' is initialized.", containerKey,
                           std::string(ServiceName));
        Report(callback, containerKey, false);
        return;
    }
    dataSaveController_.SaveContainer(containerKey, isImmediate, std::move(callback));
}

// Same gate for a single property, but the key given back to the callback is the property's, not
// its container's. SwitchProfile stores the new profile through this path.
void DataService::SavePropertyGated(const std::string& propertyKey, bool isImmediate, KeyCallback callback) {
    if (!IsInitialized()) {
        Log::WarningFormat("Cannot save property '{0}' until '{1}' is initialized.", propertyKey,
                           std::string(ServiceName));
        Report(callback, propertyKey, false);
        return;
    }
    dataSaveController_.SaveProperty(propertyKey, isImmediate, std::move(callback));
}

void DataService::MoveProperties(const std::string& sourceContainerKey, const std::string& targetContainerKey,
                                 Callback callback) {
    // The move comes first so that the save of the target container includes the moved properties.
    properties_.MoveProperties(sourceContainerKey, targetContainerKey);
    // The save controller answers with a key and a result, while this method's callback takes the
    // result alone, so the lambda drops the key.
    dataSaveController_.SaveContainer(
        targetContainerKey, false,
        [callback = std::move(callback)](const std::string&, bool success) { Report(callback, success); });
}

// --- Profiles -----------------------------------------------------------------------------------

std::string DataService::CurrentProfileIdentifier() {
    // The property is requested on first use and then kept, so reads and the write in
    // SwitchProfile share one object. The start calls this method through the lambda given to the
    // container controllers, which is usually its first use.
    if (!currentProfileIdentifierProperty_)
        currentProfileIdentifierProperty_ = properties_.GetProperty<std::string>(
            CurrentProfileIdentifierPropertyKey, "", InternalContainerKey());
    return currentProfileIdentifierProperty_ ? currentProfileIdentifierProperty_->Value() : std::string();
}

// Reads the record without creating the property, which keeps the method const. A missing record,
// or a property that does not hold a string, counts as the empty identifier, which stands for the
// default profile. If no profile matches, the key is empty.
std::string DataService::CurrentProfileKey() const {
    const auto record = properties_.GetPropertyData(CurrentProfileIdentifierPropertyKey);
    const auto* cell =
        record ? dynamic_cast<const SmartProperty<std::string>*>(record->property.get()) : nullptr;
    const ProfileDefinition* profile = profiles_.GetProfileByIdentifier(cell != nullptr ? cell->Value() : "");
    return profile != nullptr ? profile->key : std::string();
}

// The first call is made for its side effect: it creates the identifier property, which is
// dereferenced further down and which CurrentProfileKey looks up.
void DataService::SwitchProfile(const std::string& profileKey) {
    (void)CurrentProfileIdentifier();
    if (CurrentProfileKey() == profileKey) {
        Log::WarningFormat("Profile already set to '{0}'", profileKey);
        return;
    }
    const ProfileDefinition* profile = FindProfile(profileKey);
    if (profile == nullptr)
        return;
    // From this write on CurrentProfileKey names the new profile, although the containers still
    // hold the old one's values. Switching to a profile whose identifier is "p2" sets the property
    // to "p2".
    currentProfileIdentifierProperty_->Value(profile->uniqueIdentifier);
    // Immediate: the restart below must find the new profile stored.
    SavePropertyImmediately(CurrentProfileIdentifierPropertyKey);
    // Without this option the switch is stored and nothing restarts. The restart waits for the
    // shutdown to finish, and its lambda captures nothing, so it does not depend on this service
    // object.
    if (dataConfigNode_ && dataConfigNode_->reinitializeCoreOnProfileSwitch)
        Core::Deinitialize([] { Core::Initialize(); });
}

const ProfileDefinition* DataService::FindProfile(const std::string& profileKey) const {
    const ProfileDefinition* profile = profiles_.GetProfile(profileKey);
    if (profile == nullptr)
        Log::WarningFormat("Profile does not exist '{0}'", profileKey);
    return profile;
}

// The running containers hold the current profile's values and would write them back at the next
// save, so clearing its stored data would report a success that the next pause undoes. ClearAll is
// the way to empty the current profile.
const ProfileDefinition* DataService::FindClearableProfile(const std::string& profileKey) const {
    // Compared before the lookup, so the current profile gets its own message; an unknown key
    // falls through to FindProfile and its warning.
    if (profileKey == CurrentProfileKey()) {
        Log::ErrorFormat("Cannot clear the data of the current profile '{0}'. Use ClearAll instead.",
                         profileKey);
        return nullptr;
    }
    return FindProfile(profileKey);
}

void DataService::GetProfileState(const std::string& profileKey, ProfileStateCallback callback) {
    // The callback is moved in the found branch alone, so it is still usable for the answer below.
    // An unknown profile is reported as false with a state that carries the requested key.
    if (const ProfileDefinition* profile = FindProfile(profileKey))
        dataContainerControllers_.GetProfileState(*profile, std::move(callback));
    else
        Report(callback, false, ProfileState{profileKey, false});
}

void DataService::GetProfileState(const std::string& profileKey, const std::string& containerKey,
                                  ProfileStateCallback callback) {
    if (const ProfileDefinition* profile = FindProfile(profileKey))
        dataContainerControllers_.GetProfileState(*profile, containerKey, std::move(callback));
    else
        Report(callback, false, ProfileState{profileKey, true});
}

void DataService::GetProfilesStates(ProfilesStatesCallback callback) {
    dataContainerControllers_.CheckProfilesStatesSequential(profiles_.GetProfiles(), {}, std::move(callback));
}

void DataService::ClearProfileData(const std::string& profileKey, Callback callback) {
    // Null covers both an unknown profile and the current one; the log tells them apart, the
    // callback gets false in either case.
    if (const ProfileDefinition* profile = FindClearableProfile(profileKey))
        dataContainerControllers_.ClearProfileData(*profile, std::move(callback));
    else
        Report(callback, false);
}

void DataService::ClearProfileData(const std::string& profileKey, const std::string& containerKey,
                                   Callback callback) {
    if (const ProfileDefinition* profile = FindClearableProfile(profileKey))
        dataContainerControllers_.ClearProfileData(*profile, containerKey, std::move(callback));
    else
        Report(callback, false);
}

// --- Clearing -----------------------------------------------------------------------------------

bool DataService::CanClear(const Callback& callback) const {
    // Clearing is allowed while no node is loaded. On refusal this method has already answered the
    // callback, so callers must just return. Taking it by reference leaves the caller free to move
    // it afterwards.
    if (!dataConfigNode_ || dataConfigNode_->allowClear)
        return true;
    Log::WarningFormat("'{0}' clearing properties is disabled in '{1}'. Check remote config to change this.",
                       std::string(ServiceName), std::string("DataConfigNode"));
    Report(callback, false);
    return false;
}

void DataService::ClearAll(Callback callback) {
    if (CanClear(callback))
        dataContainerControllers_.ClearAll(std::move(callback));
}

void DataService::Clear(const std::string& containerKey, Callback callback) {
    if (CanClear(callback))
        dataContainerControllers_.Clear(containerKey, std::move(callback));
}

// The callback runs after the restart but receives the result of the clearing; the restart's own
// result is ignored. Both lambdas hold copies and not `this`, since the service is shut down
// between them.
void DataService::Reinitialize(bool clearResult, Callback callback) {
    Core::Deinitialize([clearResult, callback = std::move(callback)] {
        Core::Initialize([clearResult, callback](bool) { Report(callback, clearResult); });
    });
}

// The restart follows whatever the clearing answered. With `allowClear` off, CanClear answers
// false at once, the framework still restarts, and the callback then gets false.
void DataService::ClearAllAndReinitialize(Callback callback) {
    ClearAll([this, callback = std::move(callback)](bool success) { Reinitialize(success, callback); });
}

void DataService::ClearAndReinitialize(const std::string& containerKey, Callback callback) {
    Clear(containerKey,
          [this, callback = std::move(callback)](bool success) { Reinitialize(success, callback); });
}

} // namespace Velmora::Data
