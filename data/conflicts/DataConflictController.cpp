/*
 * Gathers the conflicts that containers report while they check their data and hands them to the
 * application as one. Check events move a counter up and down, and conflicts reported meanwhile
 * collect in a pending object. When the counter is back at zero, that object becomes the resolving
 * one, a status is made for it, and the legacy and the current event are raised. Each container's
 * end of resolution is then counted in the status, and the last one raises the finished event.
 */
#include "data/conflicts/DataConflictController.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "data/containers/DataContainerUtility.h"

#include <algorithm>

namespace Velmora::Data {
namespace {

// Only logs; the callers go on and raise the event all the same.
void LogNotSubscribed(const char* where, const char* event) {
    Log::ErrorFormat(
        "{0} {1} Data Conflict occured, but {2} event is not subscribed to. This will cause unexpected "
        "behaviour of data. Make sure you subscribe to {2} event at initialization.",
        std::string("DataService"), std::string(where), std::string(event));
}

} // namespace

// The entry for this key is emptied first, so calling this again for the same container leaves one
// set of connections instead of handling each event twice. The handlers capture this object, so it
// must outlive the connections.
void DataConflictController::InitializeConflictResolution(DataContainerController& controller) {
    auto& connections = connections_[controller.Key()];
    connections.clear();
    connections.emplace_back(controller.WillCheckDataConflict.Add([this] { OnWillCheckDataConflict(); }));
    connections.emplace_back(controller.DataConflictChecked.Add([this] { OnDataConflictChecked(); }));
    connections.emplace_back(controller.DataConflict.Add(
        [this](const DataContainerControllerConflict& conflict) { OnDataConflict(conflict); }));
    connections.emplace_back(controller.DataConflictResolutionFinished.Add(
        [this](const DataContainerControllerConflictResolution& resolution) {
            OnDataConflictResolutionFinished(resolution);
        }));
}

// Removes only the connections held under this key; without an entry it does nothing.
void DataConflictController::DeinitializeConflictResolution(DataContainerController& controller) {
    connections_.erase(controller.Key());
}

void DataConflictController::OnWillCheckDataConflict() {
    dataConflictCheck_.Raise();
}

// Two containers that both announce a check bring the counter to 2. The first finished check
// lowers it to 1 and nothing is signaled; the second reaches 0 and signals whatever both have
// reported. A container therefore has to report its conflict before it reports its check as
// finished.
void DataConflictController::OnDataConflictChecked() {
    if (dataConflictCheck_.Value() == 0)
        return; // a check that never started: nothing to count down
    dataConflictCheck_.Release();
    if (dataConflictCheck_.Value() == 0)
        SignalPendingDataConflict();
}

// The first report creates the pending object and later ones join it; a further report for the
// same container replaces its earlier entry. Nothing is signaled from here.
void DataConflictController::OnDataConflict(const DataContainerControllerConflict& conflict) {
    if (!pendingDataConflict_)
        pendingDataConflict_ = std::make_shared<Data::DataConflict>();
    pendingDataConflict_->Set(conflict.dataContainerKey,
                              std::make_shared<DataContainerConflict>(
                                  profiles_, conflict.useCurrentDataContainer,
                                  conflict.useAlternativeDataContainer, conflict.conflictResolutionFailed,
                                  conflict.conflictingDataContainers));
}

void DataConflictController::SignalPendingDataConflict() {
    if (!pendingDataConflict_)
        return;
    InitializeConflictingContainers([this](bool success) {
        if (!success) {
            Log::Error("Failed to initialize container during conflict resolution.");
            pendingDataConflict_->ConflictResolutionFailed();
            return;
        }
        // The keys have to be collected before the move below, which leaves the pending pointer
        // null.
        std::vector<std::string> keys;
        for (const auto& [key, conflict] : pendingDataConflict_->DataContainersConflicts())
            keys.push_back(key);
        // From here on a newly reported conflict starts a fresh pending object instead of changing
        // the one being resolved.
        resolvingDataConflict_ = std::move(pendingDataConflict_);
        pendingDataConflict_.reset();
        // This local pointer keeps the conflict alive for both events: a handler that settles the
        // last container at once can lead to OnDataConflictResolutionFinished, which releases the
        // member.
        const auto conflict = resolvingDataConflict_;
        pendingDataConflictResolutionStatus_ =
            std::make_shared<DataConflictResolutionStatus>(std::move(keys));
        // The legacy form goes first, with the status already waiting: a choice made inside its
        // handler (the only place it has the actions) must count towards the end of resolution.
        SignalDataConflictLegacy(conflict);
        if (DataConflict.Empty())
            LogNotSubscribed("SignalPendingDataConflict", "DataConflict");
        DataConflict.Raise(*conflict);
    });
}

// Picks the containers to initialize before the conflict is shown, limited to configurations that
// ask for it and have a pending conflict. The configurations set the order, not the conflict map.
void DataConflictController::InitializeConflictingContainers(std::function<void(bool)> callback) {
    std::vector<std::shared_ptr<DataContainer>> containers;
    const auto& conflicts = pendingDataConflict_->DataContainersConflicts();
    for (const DataContainerConfiguration* configuration : dataContainerConfigurations_) {
        if (!configuration->initializeConflictingContainers)
            continue;
        const auto found = conflicts.find(configuration->key);
        if (found == conflicts.end())
            continue;
        for (auto& container : DataContainerUtility::SelectUninitializedDataContainers(
                 static_cast<const DataContainerConflict&>(*found->second).Containers()))
            containers.push_back(std::move(container));
    }
    DataContainerUtility::InitializeContainersSequentially(std::move(containers), true, std::move(callback));
}

// Raises the older event once per container, for the current profile only. Without a subscriber it
// returns before initializing anything.
void DataConflictController::SignalDataConflictLegacy(const std::shared_ptr<Data::DataConflict>& conflict) {
    if (DataConflictLegacy.Empty())
        return;
    Log::Info("SignalDataConflictLegacy");
    std::string profileKey;
    // A locator that has been set takes precedence over the data service. With neither, the key
    // stays empty.
    if (CurrentProfileKeyLocator)
        profileKey = CurrentProfileKeyLocator();
    else if (const IDataService* data = Core::Data())
        profileKey = data->CurrentProfileKey();
    const auto& conflicts = conflict->DataContainersConflicts();
    // Each container in the conflict must have an entry for this profile. If one lacks it, no
    // container is signaled here, but the caller still raises DataConflict.
    if (!std::ranges::all_of(
            conflicts, [&](const auto& entry) { return entry.second->ProfileConflictExists(profileKey); })) {
        Log::Error("Unable to resolve conflict. DataConflictLegacy does not support projects with multiple "
                   "profiles. Use DataConflict instead.");
        return;
    }
    // Unlike InitializeConflictingContainers, this ignores the initializeConflictingContainers
    // switch and takes the uninitialized containers of each conflict.
    std::vector<std::shared_ptr<DataContainer>> containers;
    for (const auto& entry : conflicts)
        for (auto& container : DataContainerUtility::SelectUninitializedDataContainers(
                 static_cast<const DataContainerConflict&>(*entry.second).Containers()))
            containers.push_back(std::move(container));
    Log::InfoFormat("{0} initialize '{1}' before signaling DataConflictLegacy.", "SignalDataConflictLegacy",
                    containers.size());
    // The callback holds the conflict by shared pointer and the profile key by copy, so both are
    // still valid whenever it runs.
    DataContainerUtility::InitializeContainersSequentially(
        std::move(containers), true, [this, conflict, profileKey](bool success) {
            Log::InfoFormat("{0} initialize result is '{1}'.", "SignalDataConflictLegacy",
                            success ? "True" : "False");
            if (!success)
                conflict->ConflictResolutionFailed();
            // The two actions hold their own shared pointer to the container conflict, so a
            // handler may store them and choose later, after this loop has ended.
            for (const auto& [key, containerConflict] : conflict->DataContainersConflicts())
                DataConflictLegacy.Raise(
                    key, containerConflict->GetCurrentReadOnlyDataContainer(profileKey),
                    containerConflict->GetAlternativeReadOnlyDataContainer(profileKey),
                    [current = containerConflict] { current->UseCurrentData(); },
                    [current = containerConflict] { current->UseAlternativeData(); });
        });
}

void DataConflictController::OnDataConflictResolutionFinished(
    const DataContainerControllerConflictResolution& resolution) {
    // A report with no resolution pending has nothing to count towards.
    if (!pendingDataConflictResolutionStatus_) {
        Log::WarningFormat("Data conflict resolution of '{0}' finished while no resolution was pending.",
                           resolution.dataContainerKey);
        return;
    }
    // The local copy keeps the status alive after the member is reset, as it is still needed for
    // the event.
    auto status = pendingDataConflictResolutionStatus_;
    status->Report(resolution.dataContainerKey, resolution.requiresCoreRestart, resolution.error);
    // A container that ended with an error counts too. With three containers in conflict, the
    // first two reports return here and the third goes on.
    if (status->ResolvedConflictsCount != static_cast<int>(status->ConflictingDataContainersKeys().size()))
        return;
    // Both members are cleared before the event is raised, so a handler already finds no
    // resolution pending and cannot disturb a status that is finished.
    pendingDataConflictResolutionStatus_.reset();
    resolvingDataConflict_.reset();
    if (DataConflictResolutionFinished.Empty())
        LogNotSubscribed("DataContainerControllerOnDataConflictResolutionFinished",
                         "DataConflictResolutionFinished");
    DataConflictResolutionFinished.Raise(*status);
}

} // namespace Velmora::Data
