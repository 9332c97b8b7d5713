/*
 * Turns a save request into writes by container controllers. The request methods look up the
 * target and choose between the batcher and the explicit saves, depending on the container's
 * configuration and the counters of running saves. Explicit saves raise events, start the
 * controller and finish in a completion callback that reports to the caller and, on most paths,
 * flushes what the batcher gathered meanwhile. When properties changed container, the explicit
 * saves detour through a sequence that writes all affected containers in dependency order.
 * Completions can arrive frames later, so they carry a weak lifetime token and test it before
 * touching the controller. Initialize must run first for batching to exist.
 */
#include "data/saving/DataSaveController.h"

#include "core/Core.h"
#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/utility/ExtensionMethods.h"

#include <algorithm>

namespace Velmora::Data {
namespace {

// Callers may pass no callback, and invoking an empty std::function throws std::bad_function_call,
// so the methods below report through these helpers.
void Report(const DataSaveController::KeyCallback& callback, const std::string& key, bool success) {
    if (callback)
        callback(key, success);
}

void Report(const DataSaveController::DoneCallback& callback, bool success) {
    if (callback)
        callback(success);
}

} // namespace

// `self_` is the one strong reference behind the tokens from Lifetime(). It is the last member
// declared and so the first destroyed, which means completions already see the token expired while
// the batcher and the save states are being torn down.
DataSaveController::DataSaveController(Properties* properties,
                                       DataContainerControllers* dataContainerControllers)
    : properties_(properties), dataContainerControllers_(dataContainerControllers),
      self_(std::make_shared<DataSaveController*>(this)) {}

// Expires the lifetime tokens but requests no flush itself; call Deinitialize first when batched
// requests still have to be written.
DataSaveController::~DataSaveController() = default;

bool DataSaveController::Initialize(std::string containerKey, const std::string& batcherTypeName) {
    internalContainerKey_ = std::move(containerKey);
    // A null batcher is a working state: every request then takes the explicit path and
    // FlushContainer does nothing. The internal key is already stored at this point, so SaveAll
    // leaves that container out even if this step fails.
    saveRequestBatcher_ = CreateSaveRequestBatcher(batcherTypeName);
    if (!saveRequestBatcher_)
        return false;
    saveRequestBatcher_->Initialize();
    return true;
}

void DataSaveController::Deinitialize() {
    // The batcher stays in place after the flush, so completions that arrive later can still reach
    // it through FlushContainer.
    if (saveRequestBatcher_)
        saveRequestBatcher_->SaveAllBatchedRequests();
}

Engine::IBehaviourHostService* DataSaveController::BehaviourHost() const {
    // An installed locator decides alone: if it returns null, that null is passed on without
    // falling back to the framework's host.
    return BehaviourHostLocator ? BehaviourHostLocator() : Core::BehaviourHost();
}

std::unique_ptr<SaveRequestBatcher>
DataSaveController::CreateSaveRequestBatcher(const std::string& batcherTypeName) {
    // The match is exact and case sensitive, with or without the prefix: both
    // "TaskSaveRequestBatcher" and "Velmora.Data.TaskSaveRequestBatcher" select the task batcher.
    const auto named = [&batcherTypeName](std::string_view simpleName) {
        return batcherTypeName == simpleName || batcherTypeName == "Velmora.Data." + std::string(simpleName);
    };
    if (named(TaskSaveRequestBatcher::TypeName))
        return std::make_unique<TaskSaveRequestBatcher>(dataContainerControllers_, this);
    if (named(RoutineSaveRequestBatcher::TypeName))
        return std::make_unique<RoutineSaveRequestBatcher>(dataContainerControllers_, this);
    Exceptions::Throw(InvalidOperationException("Could not find type '" + batcherTypeName + "'."));
    // Reached when the exceptions policy lets Throw return; the null makes Initialize answer
    // false.
    return nullptr;
}

// Called when a save has finished. Requests that came in during that save went to the batcher even
// if the container does not batch by configuration, and this sends them on instead of leaving them
// to wait for another trigger.
void DataSaveController::FlushContainer(const std::string& containerKey, bool isImmediate) {
    if (saveRequestBatcher_)
        saveRequestBatcher_->SaveBatchedRequestsForContainer(containerKey, isImmediate);
}

// --- Requests ---------------------------------------------------------------------------------

bool DataSaveController::CheckBatchSaveCondition(const DataContainerController& controller) const {
    // Batching applies by configuration, or because a save touching this container is still
    // running. The second case keeps a new explicit save from starting on top of the running one:
    // with batching disabled and one property of the container in flight, the count is 1 and the
    // request is batched.
    return controller.Configuration().enableSaveBatching || IsSavingContainer(controller.Key()) ||
           IsSavingPropertyInContainer(controller.Key());
}

bool DataSaveController::CheckBatchSaveCondition(const PropertyData& propertyData,
                                                 const DataContainerController& controller) const {
    // The property's own counter is found by object identity, not by container, so a property that
    // changed container after its save began still counts as being saved.
    return CheckBatchSaveCondition(controller) || IsSavingProperty(propertyData);
}

void DataSaveController::SaveContainer(const std::string& containerKey, bool isImmediate,
                                       KeyCallback callback) {
    Log::InfoFormat("Save Data Container '{0}'", containerKey);
    DataContainerController* controller = dataContainerControllers_->Find(containerKey);
    // An unknown key still reports, with false, so a caller that counts completions is not left
    // waiting.
    if (controller == nullptr) {
        Log::ErrorFormat("Unknown Data Container '{0}'", containerKey);
        Report(callback, containerKey, false);
        return;
    }
    // An immediate request also goes through the batcher when the condition holds, because
    // requests for the same container may already be pending there.
    if (!saveRequestBatcher_ || !CheckBatchSaveCondition(*controller))
        SaveContainerExplicit(*controller, isImmediate, std::move(callback));
    else if (isImmediate)
        saveRequestBatcher_->SaveContainerImmediate(*controller, std::move(callback));
    else
        saveRequestBatcher_->BatchContainerSave(*controller, std::move(callback));
}

void DataSaveController::SaveProperty(const std::string& propertyKey, bool isImmediate,
                                      KeyCallback callback) {
    Log::InfoFormat("Save Data Property '{0}'", propertyKey);
    const std::shared_ptr<PropertyData> propertyData = properties_->GetPropertyData(propertyKey);
    if (!propertyData) {
        Log::WarningFormat("Property '{0}' not found.", propertyKey);
        Report(callback, propertyKey, false);
        return;
    }
    // Stays a valid reference for the rest of the method because `propertyData` is held by a
    // shared pointer. An empty key marks a property that belongs to no container.
    const std::string& containerKey = propertyData->CurrentDataContainerKey();
    if (containerKey.empty()) {
        Log::WarningFormat("Property '{0}' is a temporary property and as such cannot be saved.",
                           propertyKey);
        Report(callback, propertyKey, false);
        return;
    }
    DataContainerController* controller = dataContainerControllers_->Find(containerKey);
    if (controller == nullptr) {
        Log::ErrorFormat("Cannot save property '{0}' because data container '{1}' does not exist.",
                         propertyKey, containerKey);
        Report(callback, propertyKey, false);
        return;
    }
    if (!saveRequestBatcher_ || !CheckBatchSaveCondition(*propertyData, *controller))
        SavePropertyExplicit(propertyData, *controller, isImmediate, std::move(callback));
    else if (isImmediate)
        saveRequestBatcher_->SavePropertyImmediate(propertyData, std::move(callback));
    else
        saveRequestBatcher_->BatchPropertySave(propertyData, std::move(callback));
}

void DataSaveController::SaveAll(bool isImmediate, DoneCallback callback) {
    // Shared by all completions of one SaveAll. `overall` turns false at the first failure and
    // stays so; `reported` lets the caller hear one result although both the count and a failed
    // moved-properties save can end the request.
    struct Progress {
        std::size_t saved = 0;
        std::size_t toSave = 0;
        bool overall = true;
        bool reported = false;
        DoneCallback callback;
        void Finish() {
            if (reported)
                return;
            reported = true;
            Report(callback, overall);
        }
    };
    std::vector<DataContainerController*> list;
    for (const auto& [key, controller] : dataContainerControllers_->Controllers())
        if (key != internalContainerKey_)
            list.push_back(controller.get());
    auto progress = std::make_shared<Progress>();
    // Set to the full count before any save starts, since a save may complete inside the loop
    // below. With three containers and the first done at once, `saved` is 1 of 3 and nothing is
    // reported early.
    progress->toSave = list.size();
    progress->callback = std::move(callback);
    if (list.empty()) {
        progress->Finish();
        return;
    }
    // Progress is counted even if the controller is gone, because it lives in its own shared
    // object. The token is tested after Finish, not before, since the caller's callback runs there
    // and could destroy the controller.
    const KeyCallback onDone = [this, lifetime = Lifetime(), progress, isImmediate](const std::string& key,
                                                                                    bool success) {
        progress->overall = progress->overall && success;
        if (++progress->saved == progress->toSave)
            progress->Finish();
        if (!lifetime.expired())
            FlushContainer(key, isImmediate);
    };
    // Runs backwards so that erasing shifts just the entries already visited. For A, B, C with B
    // batching: C is looked at and kept, B is erased, C slides to index 1, and the loop goes on
    // with A at index 0.
    for (auto it = list.size(); it-- > 0;) {
        DataContainerController* controller = list[it];
        if (!saveRequestBatcher_ || !CheckBatchSaveCondition(*controller))
            continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(it));
        if (isImmediate)
            saveRequestBatcher_->SaveContainerImmediate(*controller, onDone);
        else
            saveRequestBatcher_->BatchContainerSave(*controller, onDone);
    }
    // Holds a bare `this` without a token. It runs either directly below or after a
    // moved-properties save reported success, and SaveSequential reports false once the controller
    // is gone.
    const auto saveRemaining = [this, isImmediate,
                                onDone](const std::vector<DataContainerController*>& remaining) {
        if (!remaining.empty())
            Log::Info("Save all properties");
        for (DataContainerController* controller : remaining)
            SaveAllContainerProperties(*controller, isImmediate, onDone);
    };
    std::vector<DataContainerController*> moved;
    std::vector<DataContainerController*> remaining;
    // Containers involved in a move must not be saved one by one here, as their order matters;
    // they are set aside for the ordered save.
    for (DataContainerController* controller : list)
        (properties_->WasPropertyMovedToOrFromContainer(controller->Key()) ? moved : remaining)
            .push_back(controller);
    if (moved.empty()) {
        saveRemaining(remaining);
        return;
    }
    // The moved containers report as one group and not through `onDone`, so they leave the count.
    // Of five containers with two moved, `toSave` drops to 3.
    progress->toSave -= moved.size();
    PerformMovedPropertiesSave(isImmediate, [progress, remaining, saveRemaining](bool success) {
        // A failed move ends the whole request: the remaining containers are not started, and
        // batched saves that complete later find `reported` set and stay silent.
        if (!success) {
            progress->overall = false;
            progress->Finish();
            return;
        }
        // Needed when no container remains to call `onDone`. If both of two containers were moved,
        // `toSave` and `saved` are 0 and the request has to finish here; otherwise the last
        // `onDone` finishes it.
        if (progress->saved == progress->toSave)
            progress->Finish();
        saveRemaining(remaining);
    });
}

// --- Explicit saves -----------------------------------------------------------------------------

void DataSaveController::SaveContainerExplicit(DataContainerController& controller, bool isImmediate,
                                               KeyCallback callback) {
    Log::InfoFormat("Save Data Container Explicit '{0}'", controller.Key());
    if (!properties_->WasPropertyMovedToOrFromContainer(controller.Key())) {
        SaveAllContainerProperties(controller, isImmediate, std::move(callback));
        return;
    }
    // Saving one container that took part in a move becomes a save of every container involved in
    // moves, because writing it alone could break the destination-first order. The key is captured
    // as a copy, since the completion may come after this call has returned.
    PerformMovedPropertiesSave(isImmediate, [this, lifetime = Lifetime(), key = controller.Key(), isImmediate,
                                             callback = std::move(callback)](bool success) {
        // Without the controller its events and batcher are gone too, so the caller's callback is
        // all that is left to serve.
        if (lifetime.expired()) {
            Report(callback, key, success);
            return;
        }
        (success ? SavingContainerSucceeded : SavingContainerFailed).Raise(key);
        Report(callback, key, success);
        FlushContainer(key, isImmediate);
    });
}

// Both the plain container save and each step of the moved-properties sequence end up here. The
// completion works from the copied key and does not touch `controller`.
void DataSaveController::SaveAllContainerProperties(DataContainerController& controller, bool isImmediate,
                                                    KeyCallback callback) {
    const std::string key = controller.Key();
    // Raised before the controller is asked to save, so handlers can still bring their values up
    // to date for this save.
    WillSaveContainer.Raise(key);
    SetContainerSaveStatus(key, isImmediate, true);
    controller.SaveAllProperties(isImmediate,
                                 [this, lifetime = Lifetime(), key, isImmediate,
                                  callback = std::move(callback)](bool success, const std::string& error) {
                                     if (lifetime.expired()) {
                                         Report(callback, key, success);
                                         return;
                                     }
                                     // Released before the events and the callback, so that a new
                                     // save requested from one of them is not batched on account
                                     // of the save that has just ended.
                                     SetContainerSaveStatus(key, isImmediate, false);
                                     if (success) {
                                         SavingContainerSucceeded.Raise(key);
                                     } else {
                                         SavingContainerFailed.Raise(key);
                                         DataSaveError.Raise("DataService failed to save data container '" +
                                                             key + "' with error:\n" + error + ".");
                                     }
                                     Report(callback, key, success);
                                     FlushContainer(key, isImmediate);
                                 });
}

void DataSaveController::SavePropertyExplicit(const std::shared_ptr<PropertyData>& propertyData,
                                              DataContainerController& controller, bool isImmediate,
                                              KeyCallback callback) {
    const std::string key = propertyData->Key;
    Log::InfoFormat("Save Property Explicit '{0}'", key);
    WillSaveProperty.Raise(key);
    // A single moved property cannot be written alone: its old container has to be rewritten as
    // well, so the request widens to the full moved-properties save and takes over its result.
    if (properties_->WasPropertyMovedToOrFromContainer(propertyData->CurrentDataContainerKey())) {
        PerformMovedPropertiesSave(
            isImmediate, [this, lifetime = Lifetime(), key, callback = std::move(callback)](bool success) {
                if (!lifetime.expired())
                    (success ? SavingPropertySucceeded : SavingPropertyFailed).Raise(key);
                Report(callback, key, success);
            });
        return;
    }
    controller.SaveProperty(
        propertyData, isImmediate,
        [this, lifetime = Lifetime(), key, isImmediate, callback = std::move(callback)](
            const std::shared_ptr<PropertyData>& saved, bool success, const std::string& error) {
            if (lifetime.expired()) {
                Report(callback, key, success);
                return;
            }
            (success ? SavingPropertySucceeded : SavingPropertyFailed).Raise(key);
            Report(callback, key, success);
            if (!error.empty())
                DataSaveError.Raise("DataService failed to save property '" + key + "' with error:\n" +
                                    error + ".");
            // The container is read from the saved property at completion time, so the flush goes
            // to the container it belongs to now.
            FlushContainer(saved ? saved->CurrentDataContainerKey() : std::string(), isImmediate);
        });
}

void DataSaveController::SavePropertiesExplicit(
    const std::vector<std::shared_ptr<PropertyData>>& propertiesData, bool isImmediate,
    DoneCallback callback) {
    // Splits by container, not by property: a property that stayed put still lands in `moved` if
    // its container gained or lost another one.
    std::vector<std::shared_ptr<PropertyData>> moved;
    std::vector<std::shared_ptr<PropertyData>> rest;
    for (const auto& propertyData : propertiesData)
        (properties_->WasPropertyMovedToOrFromContainer(propertyData->CurrentDataContainerKey()) ? moved
                                                                                                 : rest)
            .push_back(propertyData);

    const auto saveGroups = [this, lifetime = Lifetime(), isImmediate](
                                std::vector<std::shared_ptr<PropertyData>> list, DoneCallback done) {
        // A vector keeps containers in the order they first appear. Properties p1 in A, p2 in B
        // and p3 in A give A with p1 and p3, then B with p2: two controller calls instead of
        // three.
        std::vector<std::pair<std::string, std::vector<std::shared_ptr<PropertyData>>>> groups;
        for (const auto& propertyData : list) {
            const std::string& container = propertyData->CurrentDataContainerKey();
            auto found = std::ranges::find(groups, container, &decltype(groups)::value_type::first);
            if (found == groups.end())
                groups.emplace_back(container, std::vector<std::shared_ptr<PropertyData>>{propertyData});
            else
                found->second.push_back(propertyData);
        }
        // No completion would ever arrive for an empty list, so success is reported at once. This
        // also covers a request whose properties were all written by the moved-properties save.
        if (groups.empty()) {
            Report(done, true);
            return;
        }
        // Counts groups, not properties, and reports when the last one is in. One failed group
        // makes the combined result false without stopping the others.
        struct Progress {
            std::size_t saved = 0;
            std::size_t toSave = 0;
            bool combined = true;
            DoneCallback done;
            void Count(bool success) {
                combined = combined && success;
                if (++saved == toSave)
                    Report(done, combined);
            }
        };
        auto progress = std::make_shared<Progress>();
        progress->toSave = groups.size();
        progress->done = std::move(done);
        // All groups are marked before the first one starts, so a request raised from an event of
        // the first group already sees the later ones as being saved and is batched.
        for (const auto& propertyData : list)
            SetPropertySaveStatus(propertyData, isImmediate, true);
        for (auto& [containerKey, group] : groups) {
            DataContainerController* controller = dataContainerControllers_->Find(containerKey);
            if (controller == nullptr) {
                // Nothing will report for this group: release its states here and count it failed.
                Log::Error("Data container with key '" + containerKey + "' does not exist.");
                for (const auto& propertyData : group) {
                    SetPropertySaveStatus(propertyData, isImmediate, false);
                    SavingPropertyFailed.Raise(propertyData->Key);
                }
                progress->Count(false);
                continue;
            }
            for (const auto& propertyData : group)
                WillSaveProperty.Raise(propertyData->Key);
            Log::InfoFormat("Saving '{0}' {1} in container '{2}'", static_cast<int>(group.size()),
                            std::string(group.size() == 1 ? "property" : "properties"), containerKey);
            // `groups` ends with this call while the completion may run frames later, hence the
            // copies of the key and the group.
            controller->SaveProperties(group, isImmediate,
                                       [this, lifetime, isImmediate, containerKey = containerKey, group = group,
                                        progress](bool success, const std::string&) {
                                           if (!lifetime.expired())
                                               for (const auto& propertyData : group) {
                                                   // Each property is released before its own event is
                                                   // raised, while those later in the group still count
                                                   // as being saved.
                                                   SetPropertySaveStatus(propertyData, isImmediate, false);
                                                   (success ? SavingPropertySucceeded : SavingPropertyFailed)
                                                       .Raise(propertyData->Key);
                                               }
                                           // Counted even without the controller, so the caller
                                           // still gets its result. The token is tested again
                                           // afterwards because Count may run the caller's
                                           // callback.
                                           progress->Count(success);
                                           if (!lifetime.expired())
                                               FlushContainer(containerKey, isImmediate);
                                       });
        }
    };

    if (moved.empty()) {
        saveGroups(std::move(rest), std::move(callback));
        return;
    }
    for (const auto& propertyData : propertiesData)
        WillSaveProperty.Raise(propertyData->Key);
    // The moved containers go first; `rest` follows when they succeed. The lambda is mutable so
    // that it can move `rest` and the callback out of its captures.
    PerformMovedPropertiesSave(isImmediate, [this, lifetime = Lifetime(), all = propertiesData, moved,
                                             rest = std::move(rest), saveGroups,
                                             callback = std::move(callback)](bool success) mutable {
        if (lifetime.expired()) {
            Report(callback, success);
            return;
        }
        // The properties in `rest` were not attempted, but they belong to the same failed request
        // and were announced above, so they are raised as failed too.
        if (!success) {
            for (const auto& propertyData : all)
                SavingPropertyFailed.Raise(propertyData->Key);
            Report(callback, false);
            return;
        }
        // Their containers were written in full by the sequence, so these properties need no save
        // of their own.
        for (const auto& propertyData : moved)
            SavingPropertySucceeded.Raise(propertyData->Key);
        saveGroups(std::move(rest), std::move(callback));
    });
}

// --- Moved properties ---------------------------------------------------------------------------

void DataSaveController::PerformMovedPropertiesSave(bool isImmediate, DoneCallback callback) {
    // Collects each registered container that is the source or the destination of a pending move,
    // whichever request led here.
    const auto& movedProperties = properties_->MovedProperties();
    std::vector<std::string> keys;
    for (const auto& [key, controller] : dataContainerControllers_->Controllers())
        if (std::ranges::any_of(movedProperties, [&key = key](const std::shared_ptr<PropertyData>& moved) {
                return moved->LoadingDataContainerKey == key || moved->CurrentDataContainerKey() == key;
            }))
            keys.push_back(key);
    // Marks all involved containers before the first write, so requests for a container later in
    // the sequence are batched. SaveAllContainerProperties raises the same counter again for its
    // own step, which is why a counter is used and not a flag.
    for (const auto& key : keys)
        SetContainerSaveStatus(key, isImmediate, true);
    // Every destination is saved before the container its properties came from.
    auto sorted = std::make_shared<const std::vector<std::string>>(ExtensionMethods::TopologicalSort(
        keys,
        [&movedProperties](const std::string& key) {
            // A container depends on those its properties went to. If a property loaded from A now
            // belongs to B, A yields B and the order is B, A: should B fail, A has not been
            // rewritten without the value yet.
            std::vector<std::string> destinations;
            for (const auto& moved : movedProperties)
                if (moved->LoadingDataContainerKey == key && moved->CurrentDataContainerKey() != key)
                    destinations.push_back(moved->CurrentDataContainerKey());
            return destinations;
        },
        false));
    SaveSequential(
        sorted, 0, isImmediate,
        [this, lifetime = Lifetime(), sorted, isImmediate, callback = std::move(callback)](bool success) {
            if (!lifetime.expired())
                for (const auto& key : *sorted)
                    SetContainerSaveStatus(key, isImmediate, false);
            Report(callback, success);
        });
}

// Saves one container and continues with the next from its completion, so a container starts after
// the one before it has succeeded. All steps share one key list because the chain may span several
// frames.
void DataSaveController::SaveSequential(std::shared_ptr<const std::vector<std::string>> keys,
                                        std::size_t position, bool isImmediate, DoneCallback callback) {
    // An empty key comes from a property moved out of every container; there is nothing to write
    // for it.
    while (position < keys->size() && (*keys)[position].empty())
        ++position;
    if (position >= keys->size()) {
        // Reached when every step succeeded. After a failure the moves stay recorded, so the next
        // save touching one of these containers runs the whole sequence again.
        properties_->ClearMovedProperties();
        Report(callback, true);
        return;
    }
    DataContainerController* controller = dataContainerControllers_->Find((*keys)[position]);
    if (controller == nullptr) {
        // A destination without a controller can never be saved; the move stays pending.
        Log::ErrorFormat("Unknown Data Container '{0}'", (*keys)[position]);
        Report(callback, false);
        return;
    }
    controller->CanSave([this, lifetime = Lifetime(), keys, position, isImmediate, controller,
                         callback = std::move(callback)](bool canSave) mutable {
        if (!canSave || lifetime.expired()) {
            Report(callback, false);
            return;
        }
        SaveAllContainerProperties(
            *controller, isImmediate,
            [this, lifetime, keys, position, isImmediate,
             callback = std::move(callback)](const std::string&, bool success) mutable {
                // If the controller is gone the result is false even when this write succeeded,
                // because the rest of the sequence can no longer run.
                if (!success || lifetime.expired()) {
                    Report(callback, success && !lifetime.expired());
                    return;
                }
                SaveSequential(keys, position + 1, isImmediate, std::move(callback));
            });
    });
}

// --- Save states --------------------------------------------------------------------------------

bool DataSaveController::IsSaving(std::string_view key, const SaveInfoMap& map) {
    const auto found = map.find(key);
    // Entries remain in the map after their save ends, so the count decides and not the presence
    // of the key.
    return found != map.end() && found->second.saveStatus.Value() > 0;
}

void DataSaveController::SetSaveStatus(const std::string& key, bool isImmediate, bool saveStatus,
                                       SaveInfoMap& map) {
    SaveRequestInfo& info = map[key];
    // Reflects the latest call for this key, not each of the overlapping saves.
    info.IsImmediate = isImmediate;
    // Computes the total the change will lead to, as the counter is updated afterwards: raising
    // from 1 logs 2.
    Log::InfoFormat("Set save status of '{0}' to '{1}'. Total '{2}'.", key, saveStatus,
                    info.saveStatus.Value() + (saveStatus ? 1 : -1));
    if (saveStatus)
        info.saveStatus.Raise();
    else
        info.saveStatus.Release();
}

bool DataSaveController::IsSavingContainer(std::string_view containerKey) const {
    return IsSaving(containerKey, containerSaveInfo_);
}

bool DataSaveController::IsSavingProperty(const PropertyData& propertyData) const {
    const auto found = propertiesSaveInfo_.find(&propertyData);
    return found != propertiesSaveInfo_.end() && found->second.info.saveStatus.Value() > 0;
}

bool DataSaveController::IsSavingPropertyInContainer(std::string_view containerKey) const {
    const auto found = propertiesInContainerSave_.find(containerKey);
    return found != propertiesInContainerSave_.end() && found->second.Value() > 0;
}

void DataSaveController::SetContainerSaveStatus(const std::string& containerKey, bool isImmediate,
                                                bool saveStatus) {
    SetSaveStatus(containerKey, isImmediate, saveStatus, containerSaveInfo_);
}

void DataSaveController::SetPropertySaveStatus(const std::shared_ptr<PropertyData>& propertyData,
                                               bool isImmediate, bool saveStatus) {
    PropertySaveInfo& entry = propertiesSaveInfo_[propertyData.get()];
    entry.propertyData = propertyData;
    entry.info.IsImmediate = isImmediate;
    Log::InfoFormat("Set save status of '{0}' to '{1}'. Total '{2}'.", propertyData->Key, saveStatus,
                    entry.info.saveStatus.Value() + (saveStatus ? 1 : -1));
    // A second count per container lets the batch rule answer without going through the
    // properties. With two properties of one container in flight it is 2, and the container still
    // counts as busy after the first finishes.
    Semaphore& inContainer = propertiesInContainerSave_[propertyData->CurrentDataContainerKey()];
    if (saveStatus) {
        entry.info.saveStatus.Raise();
        inContainer.Raise();
    } else {
        entry.info.saveStatus.Release();
        inContainer.Release();
    }
}

} // namespace Velmora::Data
