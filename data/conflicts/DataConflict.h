/*
 * Holds the data passed between a conflicting container, the conflict controller and the
 * application. A container's report is turned into a DataContainerConflict, several of these are
 * gathered in one DataConflict, and the application makes its choice on either level. The choice
 * runs an action supplied by the container, whose later resolution report is counted in
 * DataConflictResolutionStatus. The status is complete when there are as many reports as
 * conflicting keys.
 */
#pragma once

#include "core/facade/IDataConflict.h"
#include "data/containers/DataContainer.h"
#include "data/profiles/Profiles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Data {

// What a container reports of a conflict: both sources per profile identifier and the actions that
// settle it; and later the end of its resolution.
struct DataContainerControllerConflict {
    std::string dataContainerKey;
    // Keyed by the profile's unique identifier, not by the profile key that applications use.
    std::map<std::string, ConflictingDataContainers> conflictingDataContainers;
    // This action and the two below may be empty; choosing one then settles the conflict without
    // running anything.
    std::function<void()> useCurrentDataContainer;
    std::function<void()> useAlternativeDataContainer;
    std::function<void()> conflictResolutionFailed;
};

// The container's answer after an action has finished; its members become the arguments of
// DataConflictResolutionStatus::Report.
struct DataContainerControllerConflictResolution {
    std::string dataContainerKey;
    bool requiresCoreRestart = false;
    // Empty means success.
    std::string error;
};

// One container's conflict: both sources per profile identifier and the reporting container's
// actions. Only the first choice counts.
class DataContainerConflict final : public IDataContainerConflict {
public:
    using Action = std::function<void()>;

    DataContainerConflict(const Profiles* profiles, Action useCurrentContainer,
                          Action useAlternativeContainer, Action conflictResolutionFailed,
                          std::map<std::string, ConflictingDataContainers> conflictingDataContainers);

    [[nodiscard]] bool IsResolved() const override { return isResolved_; }
    // All three ways to settle the conflict go through Choose, so they share one flag: after
    // UseCurrentData, a call to UseAlternativeData or ConflictResolutionFailed does nothing.
    void UseCurrentData() override { Choose(useCurrentContainer_); }
    void UseAlternativeData() override { Choose(useAlternativeContainer_); }
    void ConflictResolutionFailed() override { Choose(conflictResolutionFailed_); }
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer> GetCurrentReadOnlyDataContainer() const override;
    // Takes the profile key, which is translated to the unique identifier through Profiles before
    // the lookup.
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& profileKey) const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer() const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const override;
    [[nodiscard]] bool ProfileConflictExists(const std::string& profileKey) const override;

    // Gives access to all profiles at once, which the interface does not offer; the controller
    // uses it to find containers that still need initializing.
    [[nodiscard]] const std::map<std::string, ConflictingDataContainers>& Containers() const {
        return conflictingDataContainers_;
    }

private:
    void Choose(const Action& action);
    [[nodiscard]] const ConflictingDataContainers* ForIdentifier(const std::string& identifier) const;
    [[nodiscard]] const ConflictingDataContainers* ForProfile(const std::string& profileKey,
                                                              bool& profileExists) const;

    // Not owned, so it has to outlive this conflict, including any copy of the shared pointer an
    // application keeps. Null makes the lookups by profile key fail, while those without one still
    // work.
    const Profiles* profiles_;
    Action useCurrentContainer_;
    Action useAlternativeContainer_;
    Action conflictResolutionFailed_;
    std::map<std::string, ConflictingDataContainers> conflictingDataContainers_;
    // Goes from false to true once and is never set back.
    bool isResolved_ = false;
};

// One conflict over several containers, handed to the application at once.
class DataConflict final : public IDataConflict {
public:
    [[nodiscard]] bool IsResolved() const override;
    [[nodiscard]] const std::map<std::string, std::shared_ptr<IDataContainerConflict>>&
    DataContainersConflicts() const override {
        return dataContainersConflicts_;
    }
    void UseCurrentData() override;
    void UseAlternativeData() override;
    void ConflictResolutionFailed() override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& dataContainerKey) const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& dataContainerKey,
                                    const std::string& profileKey) const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& dataContainerKey) const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& dataContainerKey,
                                        const std::string& profileKey) const override;

    // A second conflict for the same key replaces the first. The pointer must not be null, because
    // the loops over the map use it unchecked. The parameter is the concrete class although the
    // map stores the interface: the controller casts entries back to DataContainerConflict and
    // depends on nothing else being stored.
    void Set(const std::string& dataContainerKey, std::shared_ptr<DataContainerConflict> conflict) {
        dataContainersConflicts_[dataContainerKey] = std::move(conflict);
    }

private:
    [[nodiscard]] const IDataContainerConflict* Find(const std::string& dataContainerKey) const;
    // Takes a pointer to an interface method, so the three choices share one loop and the call is
    // still virtual.
    void ForEachOpen(void (IDataContainerConflict::*operation)());

    std::map<std::string, std::shared_ptr<IDataContainerConflict>> dataContainersConflicts_;
};

// The running result of one conflict, made with the keys of the containers whose reports are
// awaited.
class DataConflictResolutionStatus final : public IDataConflictResolutionStatus {
public:
    explicit DataConflictResolutionStatus(std::vector<std::string> conflictingDataContainersKeys)
        : conflictingDataContainersKeys_(std::move(conflictingDataContainersKeys)) {}

    [[nodiscard]] bool IsCoreRestartRequired() const override { return isCoreRestartRequired_; }
    // False until the last report is in. With two keys, one report without error gives 1 against 2
    // and so false; the second makes it true, unless either report carried an error.
    [[nodiscard]] bool IsSuccessful() const override {
        return conflictResolutionErrors_.empty() &&
               ResolvedConflictsCount == static_cast<int>(conflictingDataContainersKeys_.size());
    }
    [[nodiscard]] const std::vector<std::string>& ConflictingDataContainersKeys() const override {
        return conflictingDataContainersKeys_;
    }
    // Tells only that no error was recorded, so it is also true for a container that has not
    // reported yet or is not part of the conflict.
    [[nodiscard]] bool
    IsDataContainerConflictResolutionSuccessful(const std::string& dataContainerKey) const override {
        return !conflictResolutionErrors_.contains(dataContainerKey);
    }
    [[nodiscard]] std::string
    GetDataContainerConflictResolutionError(const std::string& dataContainerKey) const override;

    // One container's end of resolution.
    void Report(const std::string& dataContainerKey, bool requiresCoreRestart, const std::string& error);

    // Raised by Report and compared by the controller with the number of conflicting keys to
    // detect the end.
    int ResolvedConflictsCount = 0;

private:
    // Has entries only for containers that reported an error; IsSuccessful relies on it being
    // empty otherwise.
    std::map<std::string, std::string> conflictResolutionErrors_;
    bool isCoreRestartRequired_ = false;
    std::vector<std::string> conflictingDataContainersKeys_;
};

} // namespace Velmora::Data
