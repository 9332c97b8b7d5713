/*
 * Lets an application look at the two sources of a data conflict and settle it, for one container
 * or for several at once. DataConflict forwards a choice to each container conflict that is still
 * open, and DataContainerConflict runs the matching action of the reporting container once.
 * Lookups go from container key to profile identifier and give null when either has no entry.
 * DataConflictResolutionStatus then gathers how each container's resolution ended.
 */
#include "data/conflicts/DataConflict.h"

#include "core/logging/Log.h"

namespace Velmora::Data {

DataContainerConflict::DataContainerConflict(
    const Profiles* profiles, Action useCurrentContainer, Action useAlternativeContainer,
    Action conflictResolutionFailed,
    std::map<std::string, ConflictingDataContainers> conflictingDataContainers)
    : profiles_(profiles), useCurrentContainer_(std::move(useCurrentContainer)),
      useAlternativeContainer_(std::move(useAlternativeContainer)),
      conflictResolutionFailed_(std::move(conflictResolutionFailed)),
      conflictingDataContainers_(std::move(conflictingDataContainers)) {}

// The flag is set before the action runs, so a second choice made from inside the action is
// ignored. An empty action still settles the conflict; nothing is run for it.
void DataContainerConflict::Choose(const Action& action) {
    if (isResolved_)
        return;
    isResolved_ = true;
    if (action)
        action();
}

// The result points into the map held by this object and must not be kept beyond it.
const ConflictingDataContainers* DataContainerConflict::ForIdentifier(const std::string& identifier) const {
    const auto found = conflictingDataContainers_.find(identifier);
    return found != conflictingDataContainers_.end() ? &found->second : nullptr;
}

// Null has two causes, which profileExists tells apart: false means the key names no profile, true
// with null means the profile has no conflict. Only the first is logged as an error. Without a
// Profiles object, each key counts as not found.
const ConflictingDataContainers* DataContainerConflict::ForProfile(const std::string& profileKey,
                                                                   bool& profileExists) const {
    const ProfileDefinition* profile = profiles_ != nullptr ? profiles_->GetProfile(profileKey) : nullptr;
    profileExists = profile != nullptr;
    if (!profileExists) {
        Log::ErrorFormat("Profile with id '{0}' not found. Unable to get container.", profileKey);
        return nullptr;
    }
    return ForIdentifier(profile->uniqueIdentifier);
}

// Without a profile key the first profile's identifier is used directly, so no profile lookup
// takes place and nothing is logged when there is no entry.
std::shared_ptr<IReadonlyDataContainer> DataContainerConflict::GetCurrentReadOnlyDataContainer() const {
    const auto* containers = ForIdentifier(Profiles::FirstProfileUniqueId);
    return containers != nullptr ? containers->CurrentDataContainer : nullptr;
}

std::shared_ptr<IReadonlyDataContainer>
DataContainerConflict::GetCurrentReadOnlyDataContainer(const std::string& profileKey) const {
    bool exists = false;
    const auto* containers = ForProfile(profileKey, exists);
    return containers != nullptr ? containers->CurrentDataContainer : nullptr;
}

std::shared_ptr<IReadonlyDataContainer> DataContainerConflict::GetAlternativeReadOnlyDataContainer() const {
    const auto* containers = ForIdentifier(Profiles::FirstProfileUniqueId);
    return containers != nullptr ? containers->AlternativeDataContainer : nullptr;
}

std::shared_ptr<IReadonlyDataContainer>
DataContainerConflict::GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const {
    bool exists = false;
    const auto* containers = ForProfile(profileKey, exists);
    return containers != nullptr ? containers->AlternativeDataContainer : nullptr;
}

// Asking about an unknown profile returns false but also logs an error through ForProfile.
bool DataContainerConflict::ProfileConflictExists(const std::string& profileKey) const {
    bool exists = false;
    return ForProfile(profileKey, exists) != nullptr;
}

// True as well when there are no container conflicts at all.
bool DataConflict::IsResolved() const {
    for (const auto& [key, conflict] : dataContainersConflicts_)
        if (!conflict->IsResolved())
            return false;
    return true;
}

// Conflicts already settled are skipped, so a choice for the whole fills in only what is left.
// With three containers, one of them already set to its alternative data, UseCurrentData acts on
// the other two.
void DataConflict::ForEachOpen(void (IDataContainerConflict::*operation)()) {
    for (const auto& [key, conflict] : dataContainersConflicts_)
        if (!conflict->IsResolved())
            (conflict.get()->*operation)();
}

void DataConflict::UseCurrentData() {
    ForEachOpen(&IDataContainerConflict::UseCurrentData);
}
void DataConflict::UseAlternativeData() {
    ForEachOpen(&IDataContainerConflict::UseAlternativeData);
}
void DataConflict::ConflictResolutionFailed() {
    ForEachOpen(&IDataContainerConflict::ConflictResolutionFailed);
}

// The map keeps ownership; the plain pointer is only for use during the call.
const IDataContainerConflict* DataConflict::Find(const std::string& dataContainerKey) const {
    const auto found = dataContainersConflicts_.find(dataContainerKey);
    return found != dataContainersConflicts_.end() ? found->second.get() : nullptr;
}

// An unknown container key gives null without a log entry, whereas an unknown profile in the
// overload below is logged by the container conflict.
std::shared_ptr<IReadonlyDataContainer>
DataConflict::GetCurrentReadOnlyDataContainer(const std::string& key) const {
    const auto* conflict = Find(key);
    return conflict != nullptr ? conflict->GetCurrentReadOnlyDataContainer() : nullptr;
}
std::shared_ptr<IReadonlyDataContainer>
DataConflict::GetCurrentReadOnlyDataContainer(const std::string& key, const std::string& profile) const {
    const auto* conflict = Find(key);
    return conflict != nullptr ? conflict->GetCurrentReadOnlyDataContainer(profile) : nullptr;
}
std::shared_ptr<IReadonlyDataContainer>
DataConflict::GetAlternativeReadOnlyDataContainer(const std::string& key) const {
    const auto* conflict = Find(key);
    return conflict != nullptr ? conflict->GetAlternativeReadOnlyDataContainer() : nullptr;
}
std::shared_ptr<IReadonlyDataContainer>
DataConflict::GetAlternativeReadOnlyDataContainer(const std::string& key, const std::string& profile) const {
    const auto* conflict = Find(key);
    return conflict != nullptr ? conflict->GetAlternativeReadOnlyDataContainer(profile) : nullptr;
}

// An empty text means that no error was recorded, which is unambiguous because Report never stores
// an empty one.
std::string
DataConflictResolutionStatus::GetDataContainerConflictResolutionError(const std::string& key) const {
    const auto found = conflictResolutionErrors_.find(key);
    return found != conflictResolutionErrors_.end() ? found->second : std::string();
}

// The count rises with each call, whatever the key, so a container must report its end just once.
// A failed container counts as well, otherwise the end of resolution would never be reached. The
// restart flag stays true once one container has asked for it.
void DataConflictResolutionStatus::Report(const std::string& dataContainerKey, bool requiresCoreRestart,
                                          const std::string& error) {
    ++ResolvedConflictsCount;
    if (!error.empty())
        conflictResolutionErrors_[dataContainerKey] = error;
    isCoreRestartRequired_ = isCoreRestartRequired_ || requiresCoreRestart;
}

} // namespace Velmora::Data
