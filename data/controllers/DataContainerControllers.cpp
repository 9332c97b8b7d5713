/*
 * Keeps the controllers in a vector searched by key and turns requests that name a container into
 * calls on its controller. Creation goes from CreateController through Add, which connects the
 * events and stores the controller, to Start, which announces the container and initializes it.
 * Requests with a callback report false for an unknown key, while the plain queries return a
 * default. Work across containers waits for each answer before the next call, through Run or
 * DeleteGroups, except in ClearAll, which asks the controllers in one loop and counts their
 * answers. Answers may arrive after a method has returned, so callbacks hold copies or shared
 * state.
 */
#include "data/controllers/DataContainerControllers.h"

#include "core/diagnostics/CoreException.h"
#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"

#include <algorithm>

namespace Velmora::Data {
namespace {

// Steps 0..count-1 run one after another, each continuing from its own (possibly later) answer:
// a step passes true to go on, false to stop. `finished` learns whether every step went on.
struct Sequence {
    std::size_t count = 0;
    // A step has to call `next` exactly once: without the call `finished` never runs, and a second
    // call would walk the remaining positions again.
    std::function<void(std::size_t position, std::function<void(bool goOn)> next)> step;
    std::function<void(bool completed)> finished;
};

// The walk is a chain of calls, not a loop: each `next` captures the shared sequence, which keeps
// `step` and `finished` alive until the answer comes. With count 2, two true answers reach
// position 2 and finished(true), while false at position 0 gives finished(false) and position 1 is
// not run. Count 0 finishes with true at once. Steps that answer synchronously nest one call
// deeper each time.
void Run(const std::shared_ptr<Sequence>& sequence, std::size_t position) {
    if (position == sequence->count) {
        sequence->finished(true);
        return;
    }
    sequence->step(position, [sequence, position](bool goOn) {
        if (goOn)
            Run(sequence, position + 1);
        else
            sequence->finished(false);
    });
}

void RunOneAfterAnother(std::size_t count, decltype(Sequence::step) step,
                        decltype(Sequence::finished) finished) {
    Run(std::make_shared<Sequence>(Sequence{count, std::move(step), std::move(finished)}), 0);
}

} // namespace

// Linear search by key. The pointer does not own the controller: if Add later replaces the entry,
// the registry gives up its share and the pointer may dangle.
DataContainerController* DataContainerControllers::Find(std::string_view containerKey) const {
    const auto found = std::ranges::find(controllers_, containerKey, &Entry::first);
    return found != controllers_.end() ? found->second.get() : nullptr;
}

void DataContainerControllers::Add(std::shared_ptr<DataContainerController> controller) {
    // The key is copied because it is still needed for the lookup and the new entry when the
    // controller is moved from.
    std::string key = controller->Key();
    auto& relays = relays_[key];
    // Connections kept for an earlier controller under this key are dropped first, so that the
    // registry relays only the new one. The lambdas below capture `this`, so they must not outlive
    // the registry.
    relays.clear();
    relays.emplace_back(controller->InitializationSucceeded.Add(
        [this](DataContainerController& source) { ContainerInitializationSucceeded.Raise(source.Key()); }));
    relays.emplace_back(controller->InitializationFailed.Add(
        [this](DataContainerController& source) { ContainerInitializationFailed.Raise(source.Key()); }));
    relays.emplace_back(
        controller->DataFormatError.Add([this](const std::string& key) { DataFormatError.Raise(key); }));
    // The conflict controller is optional. It is handed the new controller here, before
    // CreateController can start it.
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
    // The reference is taken before the pointer is moved away; it stays valid because Add has
    // stored the controller in the registry.
    DataContainerController& created = *controller;
    Add(std::move(controller));
    // Starting comes after Add, so the relays are already connected if initialization finishes
    // synchronously. Without the flag the controller is only registered and waits for
    // InitializeDataContainer.
    if (configuration.initializeAutomatically)
        Start(created, nullptr);
}

// The announcement is raised before Initialize, so listeners hear of the container before any
// outcome, even one reported during the call.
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
    // An empty internal key means there is no internal container; every non-null configuration
    // then goes through the loop below.
    if (!internalContainerKey.empty() && internal != configurations.end()) {
        // The reference is to the configuration itself, not to the vector's element, so it
        // survives the erase that invalidates the iterator.
        const DataContainerConfiguration& configuration = **internal;
        configurations.erase(internal);
        CreateController(configuration, "");
    }
    // Asked once, and all the remaining controllers get the same answer. Without a function the
    // profile is empty, as it is for the internal container.
    const std::string profile = currentProfileIdentifier ? currentProfileIdentifier() : std::string();
    for (const DataContainerConfiguration* configuration : configurations)
        if (configuration != nullptr)
            CreateController(*configuration, profile);
}

void DataContainerControllers::DeinitializeDataContainerControllers() {
    for (const auto& [key, controller] : controllers_) {
        // The relays go first, so whatever a controller raises while deinitializing is no longer
        // passed on under its key. The entries stay in the vector, and Find still returns their
        // controllers.
        relays_.erase(key);
        if (dataConflictController_ != nullptr)
            dataConflictController_->DeinitializeConflictResolution(*controller);
        controller->Deinitialize();
    }
}

// A controller that is still initializing is refused with false instead of being started twice.
// One that is already initialized is not refused here; it goes through Start again.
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
    // Deinitialize gives no result, so success means only that the controller was found, was not
    // initializing and the call returned. The relays stay connected, unlike in
    // DeinitializeDataContainerControllers.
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

// A controller running on its fallback provider counts as unavailable, though Find still returns
// it.
bool DataContainerControllers::IsContainerAvailable(std::string_view containerKey) const {
    const DataContainerController* controller = Find(containerKey);
    return controller != nullptr && !controller->IsFallbackProvider();
}

// An unknown key counts as correct: only a controller that reports corrupted data gives false.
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
    // A controller can exist without a container; nothing can be saved then, so the answer is
    // false without asking the controller.
    if (controller == nullptr || !controller->Container()) {
        if (callback)
            callback(containerKey, false);
        return;
    }
    // The key is copied into the lambda because the caller's string may be gone by the time the
    // answer comes.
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

// All properties are sorted into groups before anything is deleted, so one unknown container
// refuses the whole request with nothing removed. Properties a in X, b in Y and c in X become the
// groups X with a, c and Y with b, which means one call per container.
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

// Deletes the groups from `position` on, each call made from the previous one's answer. The first
// failure reports false and leaves the later groups alone; groups already deleted are not
// restored. An empty list reports true. The lambda shares ownership of `groups`, which keeps the
// key lists alive while a controller works, and captures `this`, so the registry must outlive a
// pending answer.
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
    // With no controllers no answer would ever arrive to trigger the callback, so it is called
    // here, with false.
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
    // The loop runs over a copy, so a callback that adds a controller cannot invalidate the
    // iteration. `total` is fixed beforehand for the same reason: it must match the number of
    // calls made.
    const auto controllers = controllers_;
    for (const auto& [key, controller] : controllers)
        controller->DeleteAllProperties([progress, total, key = key](bool success) {
            if (!success)
                Log::ErrorFormat("Failed to delete properties in '{0}'", key);
            // A failure sticks but does not stop the others. Answers true, false, true leave
            // `combined` false, and the callback runs once, on the third answer.
            progress->combined = progress->combined && success;
            if (++progress->answered == total && progress->callback)
                progress->callback(progress->combined);
        });
}

// --- Profiles -----------------------------------------------------------------------------------

void DataContainerControllers::GetProfileState(const ProfileDefinition& profile,
                                               ProfileStateCallback callback) {
    struct Answer {
        bool success = true;
    };
    auto answer = std::make_shared<Answer>();
    const auto controllers = std::make_shared<const std::vector<Entry>>(controllers_);
    RunOneAfterAnother(
        controllers->size(),
        [controllers, answer, identifier = profile.uniqueIdentifier](std::size_t position, auto next) {
            (*controllers)[position].second->IsProfileEmpty(
                identifier, [answer, next = std::move(next)](bool success, bool isEmpty) {
                    // Each answer overwrites the last, so the flag belongs to the container that
                    // ended the walk. If the first container fails but says empty and the second
                    // succeeds with data, the result is success and not empty. When all say empty,
                    // the flag is ignored and success is reported.
                    answer->success = success;
                    next(isEmpty);
                });
        },
        [answer, key = profile.key, callback = std::move(callback)](bool allEmpty) {
            if (callback)
                callback(allEmpty || answer->success, ProfileState{key, allEmpty});
        });
}

void DataContainerControllers::GetProfileState(const ProfileDefinition& profile,
                                               const std::string& containerKey,
                                               ProfileStateCallback callback) {
    DataContainerController* controller = Find(containerKey);
    if (controller == nullptr) {
        Log::WarningFormat("Data Container '{0}' does not exist.", containerKey);
        // The state says empty here, but success is false, so the state alone must not be taken as
        // an answer.
        if (callback)
            callback(false, ProfileState{profile.key, true});
        return;
    }
    controller->IsProfileEmpty(profile.uniqueIdentifier, [key = profile.key, callback = std::move(callback)](
                                                             bool success, bool isEmpty) {
        if (callback)
            callback(success, ProfileState{key, isEmpty});
    });
}

void DataContainerControllers::CheckProfilesStatesSequential(const std::vector<ProfileDefinition>& profiles,
                                                             std::vector<ProfileState> profileStates,
                                                             ProfilesStatesCallback callback) {
    if (!callback) {
        Exceptions::Throw(ArgumentNullException("callback"));
        return;
    }
    // Both lists live in shared storage because the walk may outlast this call and the caller's
    // vector.
    const auto walked = std::make_shared<const std::vector<ProfileDefinition>>(profiles);
    auto states = std::make_shared<std::vector<ProfileState>>(std::move(profileStates));
    RunOneAfterAnother(
        walked->size(),
        [this, walked, states](std::size_t position, auto next) {
            GetProfileState((*walked)[position],
                            [states, next = std::move(next)](bool success, const ProfileState& state) {
                                if (success)
                                    states->push_back(state);
                                next(success);
                            });
        },
        [states, callback = std::move(callback)](bool completed) {
            // On failure the states passed in are dropped too: with two given and three profiles
            // to check, the callback gets five states or none.
            callback(completed, completed ? *states : std::vector<ProfileState>());
        });
}

void DataContainerControllers::ClearProfileData(const ProfileDefinition& profile, Callback callback) {
    const auto controllers = std::make_shared<const std::vector<Entry>>(controllers_);
    RunOneAfterAnother(
        controllers->size(),
        [controllers, identifier = profile.uniqueIdentifier](std::size_t position, auto next) {
            (*controllers)[position].second->ClearProfileData(identifier, std::move(next));
        },
        [callback = std::move(callback)](bool completed) {
            if (callback)
                callback(completed);
        });
}

void DataContainerControllers::ClearProfileData(const ProfileDefinition& profile,
                                                const std::string& containerKey, Callback callback) {
    const DataContainerController* controller = Find(containerKey);
    if (controller == nullptr || !controller->Container()) {
        // Only an unknown key is logged; a controller without a container reports false silently.
        if (controller == nullptr)
            Log::WarningFormat("Data Container '{0}' does not exist.", containerKey);
        if (callback)
            callback(false);
        return;
    }
    controller->Container()->ClearProfileData(profile.uniqueIdentifier, std::move(callback));
}

} // namespace Velmora::Data
