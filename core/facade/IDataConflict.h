#pragma once

#include "core/base/Event.h"
#include "core/facade/IDataProvider.h"
#include "core/logging/Log.h"
#include "core/values/SmartProperty.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

// One source of a container's data, for reading only: what the application inspects to choose a
// side of a conflict.
class IReadonlyDataContainer {
public:
    virtual ~IReadonlyDataContainer() = default;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void Initialize(IDataProvider::Callback callback) = 0;
    // The stored cell of a key; null when it is missing or unreadable.
    [[nodiscard]] virtual std::shared_ptr<ISmartProperty> LoadPropertyValue(std::string_view key) = 0;

    // The stored value of a key; the default (logged) when it is missing or of another type.
    template <typename T>
    [[nodiscard]] T GetPropertyValue(std::string_view key, const T& defaultValue = T{}) {
        if (const auto cell = std::dynamic_pointer_cast<SmartProperty<T>>(LoadPropertyValue(key)))
            return cell->Value();
        Log::Error("Property not found: " + std::string(key));
        return defaultValue;
    }
};

// One container's conflict: both sources per profile. Only the first choice counts; the getters
// without a profile key read the default profile.
class IDataContainerConflict {
public:
    virtual ~IDataContainerConflict() = default;
    [[nodiscard]] virtual bool IsResolved() const = 0;
    virtual void UseCurrentData() = 0;
    virtual void UseAlternativeData() = 0;
    virtual void ConflictResolutionFailed() = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer> GetCurrentReadOnlyDataContainer() const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetCurrentReadOnlyDataContainer(const std::string& profileKey) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer() const = 0;
    [[nodiscard]] virtual std::shared_ptr<IReadonlyDataContainer>
    GetAlternativeReadOnlyDataContainer(const std::string& profileKey) const = 0;
    [[nodiscard]] virtual bool ProfileConflictExists(const std::string& profileKey) const = 0;
};

// One conflict over several containers, handed to the application at once; its choices apply to
// every container conflict not yet resolved.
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

// How the resolution of a conflict ended, over all its containers.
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

// The single-profile form of a conflict, one call per container: the container key, both sources
// of the current profile's data, and the actions that keep the current or take the alternative.
using DataConflictDelegate = std::function<void(
    const std::string& dataContainerKey, const std::shared_ptr<IReadonlyDataContainer>& currentContainer,
    const std::shared_ptr<IReadonlyDataContainer>& alternativeContainer,
    const std::function<void()>& useCurrentContainer, const std::function<void()>& useAlternativeContainer)>;
using DataConflictLegacyEvent = Event<const std::string&, const std::shared_ptr<IReadonlyDataContainer>&,
                                      const std::shared_ptr<IReadonlyDataContainer>&,
                                      const std::function<void()>&, const std::function<void()>&>;

} // namespace Velmora::Data
