#pragma once

#include "data/containers/DataContainer.h"
#include "data/profiles/Profiles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Data {

// The two sources of one profile's data in a conflict.
struct ConflictingDataContainers {
    std::shared_ptr<DataContainer> CurrentDataContainer;
    std::shared_ptr<DataContainer> AlternativeDataContainer;
};

// What a container reports of a conflict: both sources per profile identifier and the actions that
// settle it; and later the end of its resolution.
struct DataContainerControllerConflict {
    std::string dataContainerKey;
    std::map<std::string, ConflictingDataContainers> conflictingDataContainers;
    std::function<void()> useCurrentDataContainer;
    std::function<void()> useAlternativeDataContainer;
    std::function<void()> conflictResolutionFailed;
};

struct DataContainerControllerConflictResolution {
    std::string dataContainerKey;
    bool requiresCoreRestart = false;
    std::string error;
};

// The single-profile form of a conflict, one call per container: the container key, both sources
// of the current profile's data, and the actions that keep the current or take the alternative.
using DataConflictDelegate = std::function<void(
    const std::string& dataContainerKey, const std::shared_ptr<IReadonlyDataContainer>& currentContainer,
    const std::shared_ptr<IReadonlyDataContainer>& alternativeContainer,
    const std::function<void()>& useCurrentContainer, const std::function<void()>& useAlternativeContainer)>;

class IDataContainerConflict {
public:
    virtual ~IDataContainerConflict() = default;
    [[nodiscard]] virtual bool IsResolved() const = 0;
    virtual void UseCurrentData() = 0;
    virtual void UseAlternativeData() = 0;
    virtual void ConflictResolutionFailed() = 0;
    // Without a profile key: the default profile.
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer> GetCurrentReadOnlyDataContainer() const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& profileKey) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer() const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const = 0;
    [[nodiscard]] virtual bool ProfileConflictExists(const std::string& profileKey) const = 0;
};

class IDataConflict {
public:
    virtual ~IDataConflict() = default;
    [[nodiscard]] virtual bool IsResolved() const = 0;
    [[nodiscard]] virtual const std::map<std::string, std::shared_ptr<IDataContainerConflict>>&
    DataContainersConflicts() const = 0;
    virtual void UseCurrentData() = 0;
    virtual void UseAlternativeData() = 0;
    virtual void ConflictResolutionFailed() = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& dataContainerKey) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& dataContainerKey,
                                    const std::string& profileKey) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& dataContainerKey) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& dataContainerKey,
                                        const std::string& profileKey) const = 0;
};

class IDataConflictResolutionStatus {
public:
    virtual ~IDataConflictResolutionStatus() = default;
    [[nodiscard]] virtual bool IsCoreRestartRequired() const = 0;
    [[nodiscard]] virtual bool IsSuccessful() const = 0;
    [[nodiscard]] virtual const std::vector<std::string>& ConflictingDataContainersKeys() const = 0;
    [[nodiscard]] virtual bool
    IsDataContainerConflictResolutionSuccessful(const std::string& dataContainerKey) const = 0;
    // Empty when none was reported.
    [[nodiscard]] virtual std::string
    GetDataContainerConflictResolutionError(const std::string& dataContainerKey) const = 0;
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
    void UseCurrentData() override { Choose(useCurrentContainer_); }
    void UseAlternativeData() override { Choose(useAlternativeContainer_); }
    void ConflictResolutionFailed() override { Choose(conflictResolutionFailed_); }
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer> GetCurrentReadOnlyDataContainer() const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& profileKey) const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer() const override;
    [[nodiscard]] std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const override;
    [[nodiscard]] bool ProfileConflictExists(const std::string& profileKey) const override;

    [[nodiscard]] const std::map<std::string, ConflictingDataContainers>& Containers() const {
        return conflictingDataContainers_;
    }

private:
    void Choose(const Action& action);
    [[nodiscard]] const ConflictingDataContainers* ForIdentifier(const std::string& identifier) const;
    [[nodiscard]] const ConflictingDataContainers* ForProfile(const std::string& profileKey,
                                                              bool& profileExists) const;

    const Profiles* profiles_;
    Action useCurrentContainer_;
    Action useAlternativeContainer_;
    Action conflictResolutionFailed_;
    std::map<std::string, ConflictingDataContainers> conflictingDataContainers_;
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

    void Set(const std::string& dataContainerKey, std::shared_ptr<DataContainerConflict> conflict) {
        dataContainersConflicts_[dataContainerKey] = std::move(conflict);
    }

private:
    [[nodiscard]] const IDataContainerConflict* Find(const std::string& dataContainerKey) const;
    void ForEachOpen(void (IDataContainerConflict::*operation)());

    std::map<std::string, std::shared_ptr<IDataContainerConflict>> dataContainersConflicts_;
};

class DataConflictResolutionStatus final : public IDataConflictResolutionStatus {
public:
    explicit DataConflictResolutionStatus(std::vector<std::string> conflictingDataContainersKeys)
        : conflictingDataContainersKeys_(std::move(conflictingDataContainersKeys)) {}

    [[nodiscard]] bool IsCoreRestartRequired() const override { return isCoreRestartRequired_; }
    [[nodiscard]] bool IsSuccessful() const override {
        return conflictResolutionErrors_.empty() &&
               ResolvedConflictsCount == static_cast<int>(conflictingDataContainersKeys_.size());
    }
    [[nodiscard]] const std::vector<std::string>& ConflictingDataContainersKeys() const override {
        return conflictingDataContainersKeys_;
    }
    [[nodiscard]] bool
    IsDataContainerConflictResolutionSuccessful(const std::string& dataContainerKey) const override {
        return !conflictResolutionErrors_.contains(dataContainerKey);
    }
    [[nodiscard]] std::string
    GetDataContainerConflictResolutionError(const std::string& dataContainerKey) const override;

    // One container's end of resolution.
    void Report(const std::string& dataContainerKey, bool requiresCoreRestart, const std::string& error);

    int ResolvedConflictsCount = 0;

private:
    std::map<std::string, std::string> conflictResolutionErrors_;
    bool isCoreRestartRequired_ = false;
    std::vector<std::string> conflictingDataContainersKeys_;
};

} // namespace Velmora::Data
