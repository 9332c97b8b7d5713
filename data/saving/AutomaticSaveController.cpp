/*
 * Turns application and property events into saves, according to the saving mode of each
 * container. Pause and quit save the listed containers, minimal and aggressive alike, and a later
 * handler of the application loop pushes pending work through to the store. In aggressive
 * containers, creating or changing a property also saves that property. AttachSaveEvents sorts the
 * containers and subscribes, and UpdateConfigSettings repeats this when a mode no longer matches.
 */
#include "data/saving/AutomaticSaveController.h"

#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "core/serialization/BinarySerializer.h"
#include "core/utility/ThreadUtility.h"
#include "runtime/loop/App.h"
#include "runtime/prefs/PreferencesStore.h"

namespace Velmora::Data {

// The three pointers are not owned and must stay valid while events are attached.
AutomaticSaveController::AutomaticSaveController(Properties* properties,
                                                 DataContainerControllers* dataContainerControllers,
                                                 DataSaveController* dataSaveController)
    : properties_(properties), dataContainerControllers_(dataContainerControllers),
      dataSaveController_(dataSaveController) {}

AutomaticSaveController::~AutomaticSaveController() {
    // The handlers capture `this`, so they must be gone before the object is.
    DetachSaveEvents();
}

// Adds to the host and registry connections without clearing them: call DetachSaveEvents before
// attaching again, or pause and quit are handled twice.
void AutomaticSaveController::AttachSaveEvents() {
    Log::Info("Attaching automatic save events..");
    minimalDataContainerControllers_.clear();
    aggressiveDataContainerControllers_.clear();
    for (const auto& [key, controller] : dataContainerControllers_->Controllers()) {
        const SavingMode mode = controller->Configuration().savingMode;
        // An aggressive container is put in both collections, so it is saved on pause and quit as
        // well as on changes.
        if (mode == SavingMode::Minimal || mode == SavingMode::Aggresive)
            minimalDataContainerControllers_.push_back(controller.get());
        if (mode == SavingMode::Aggresive)
            aggressiveDataContainerControllers_[key] = controller.get();
    }
    // With manual containers only, nothing is subscribed, not even the flush at pause and quit.
    if (minimalDataContainerControllers_.empty() && aggressiveDataContainerControllers_.empty())
        return;
    Log::InfoFormat("Attaching automatic save events for '{0}' minimal containers.",
                    static_cast<int>(minimalDataContainerControllers_.size()));
    // A missing host costs only the container saves at pause and quit; the flush and the property
    // events below are still attached.
    if (Engine::IBehaviourHostService* host = dataSaveController_->BehaviourHost(); host != nullptr) {
        hostConnections_.emplace_back(
            host->ApplicationPause().Add([this](bool pause) { OnBehaviourHostApplicationPause(pause); }));
        hostConnections_.emplace_back(
            host->ApplicationQuit().Add([this] { OnBehaviourHostApplicationQuit(); }));
    } else {
        Log::Error("Automatic saving has no behaviour host: containers are not saved on pause and quit.");
    }
    // The loop raises these after every component, so after every subscriber of the host.
    if (Runtime::App* app = Runtime::App::Current(); app != nullptr) {
        // By now the host's handlers have requested their saves, so this flush takes them along.
        // Resuming, with `pause` false, needs none.
        hostConnections_.emplace_back(app->applicationPause.Add([this](bool pause) {
            if (pause)
                FlushPendingSaves();
        }));
        hostConnections_.emplace_back(app->applicationQuit.Add([this] { FlushPendingSaves(); }));
    }
    if (aggressiveDataContainerControllers_.empty())
        return;
    Log::InfoFormat("Attaching automatic save events for '{0}' aggressive containers.",
                    static_cast<int>(aggressiveDataContainerControllers_.size()));
    // These cover properties created or removed from now on; the loop below covers those already
    // there, which are listened to but not saved.
    registryConnections_.emplace_back(properties_->PropertyCreated.Add(
        [this](PropertyData& propertyData) { OnPropertyCreated(propertyData); }));
    registryConnections_.emplace_back(properties_->PropertyRemoved.Add(
        [this](PropertyData& propertyData) { OnPropertyRemoved(propertyData); }));
    for (const auto& [key, controller] : aggressiveDataContainerControllers_)
        for (const auto& [propertyKey, propertyData] : controller->GetContainerProperties())
            Listen(*propertyData);
}

// The container collections stay as they are until the next attach refills them.
void AutomaticSaveController::DetachSaveEvents() {
    hostConnections_.clear();
    registryConnections_.clear();
    propertyConnections_.clear();
}

// Compares the mode of each container with the collections it was sorted into. One mismatch
// rebuilds everything, so the loop can stop there.
void AutomaticSaveController::UpdateConfigSettings() {
    const auto inMinimal = [this](const DataContainerController* controller) {
        return std::ranges::find(minimalDataContainerControllers_, controller) !=
               minimalDataContainerControllers_.end();
    };
    for (const auto& [key, controller] : dataContainerControllers_->Controllers()) {
        const SavingMode mode = controller->Configuration().savingMode;
        const bool listed = inMinimal(controller.get());
        const bool mapped = aggressiveDataContainerControllers_.contains(key);
        // Manual means in neither collection, minimal in the list only, aggressive in both. A
        // container switched from minimal to aggressive is listed but not mapped, so it does not
        // match.
        const bool matches = mode == SavingMode::ManualOnly ? !listed && !mapped
                             : mode == SavingMode::Minimal  ? listed && !mapped
                                                            : listed && mapped;
        if (!matches) {
            DetachSaveEvents();
            AttachSaveEvents();
            return;
        }
    }
}

void AutomaticSaveController::OnBehaviourHostApplicationPause(bool pause) {
    if (pause)
        SaveContainer();
}

void AutomaticSaveController::OnBehaviourHostApplicationQuit() {
    SaveContainer();
}

void AutomaticSaveController::SaveContainer() {
    // No callback is passed, so the outcome of these saves is not seen here.
    for (DataContainerController* controller : minimalDataContainerControllers_)
        dataSaveController_->SaveContainer(controller->Key(), true, nullptr);
}

// Blocks until queued writes are done, since the process may not run on after a pause or quit. If
// a completion in round 0 batches a new request, round 1 sends it; the limit of four rounds keeps
// saves that trigger further saves from holding up the application forever.
void AutomaticSaveController::FlushPendingSaves() {
    // Completions of saves in flight may flush batches of their containers: go round until quiet.
    for (int round = 0; round < 4; ++round) {
        if (SaveRequestBatcher* batcher = dataSaveController_->Batcher(); batcher != nullptr)
            batcher->SaveAllBatchedRequests();
        // The wait comes before the callbacks, so that completions of the writes just finished can
        // run in this same round.
        Serialization::BinarySerializer::Shared().WaitForQueuedWrites();
        Utility::ThreadUtility::InvokeAwaitingCallbacks();
        const SaveRequestBatcher* batcher = dataSaveController_->Batcher();
        if (batcher == nullptr || !batcher->HasPendingRequests())
            break;
    }
    // A set StoreFlush takes the place of the preferences write below.
    if (StoreFlush) {
        StoreFlush();
        return;
    }
    // Skips a store that is closed or has no changes. Changes left by an earlier failed write get
    // another attempt here.
    if (auto& store = Runtime::PreferencesStore::Instance(); store.IsOpen() && store.HasUnsavedChanges())
        if (const auto result = store.Save(); !result)
            Log::ErrorFormat("Unable to write the preferences store at pause or quit: {0}", result.message);
}

bool AutomaticSaveController::IsAggressive(const PropertyData& propertyData) const {
    return aggressiveDataContainerControllers_.contains(propertyData.CurrentDataContainerKey());
}

// Connections are keyed by the property's address. Listening again replaces the old connection, so
// an update is not handled twice.
void AutomaticSaveController::Listen(PropertyData& propertyData) {
    propertyConnections_[&propertyData] = ScopedConnection(propertyData.PropertyUpdated(
        [this](PropertyData& updated) { PropertyDataOnPropertyUpdated(updated); }));
}

void AutomaticSaveController::OnPropertyCreated(PropertyData& propertyData) {
    if (!IsAggressive(propertyData))
        return;
    Log::InfoFormat("Saving property '{0}' in container '{1}' because it was just created.", propertyData.Key,
                    propertyData.CurrentDataContainerKey());
    // Saved directly, because creation happens before this class listens to the property's
    // updates.
    SavePropertyForAggressiveMode(propertyData);
    Listen(propertyData);
}

void AutomaticSaveController::OnPropertyRemoved(PropertyData& propertyData) {
    if (IsAggressive(propertyData))
        propertyConnections_.erase(&propertyData);
}

// The mode is not checked here: Listen is called only for properties that are in an aggressive
// container at that moment.
void AutomaticSaveController::PropertyDataOnPropertyUpdated(PropertyData& propertyData) {
    Log::InfoFormat("Saving property '{0}' in container '{1}' because its value changed.", propertyData.Key,
                    propertyData.CurrentDataContainerKey());
    SavePropertyForAggressiveMode(propertyData);
}

void AutomaticSaveController::SavePropertyForAggressiveMode(const PropertyData& propertyData) {
    // Saves the one property by its key rather than its whole container, and does not wait for or
    // examine the result.
    dataSaveController_->SaveProperty(propertyData.Key, true, nullptr);
}

} // namespace Velmora::Data
