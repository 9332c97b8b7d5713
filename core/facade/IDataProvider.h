#pragma once

#include "core/base/Event.h"
#include "core/reflection/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

// The stored text form of a data container.
enum class SerializationFormat : std::int32_t { Binary = 0, Json = 1 };

class IDataProvider;

// The two sources of one profile's data that a provider found in conflict.
class IConflictingDataProviders {
public:
    virtual ~IConflictingDataProviders() = default;
    [[nodiscard]] virtual std::shared_ptr<IDataProvider> CurrentDataProvider() const = 0;
    [[nodiscard]] virtual std::shared_ptr<IDataProvider> AlternativeDataProvider() const = 0;
};

// The lowest layer of the data service: a flat store of string values by key, seen through a
// formatter that keeps the values in memory between the store and a container. Every callback is
// called exactly once, with false when the data did not reach the disk. Main thread only.
//
// A provider whose data can change behind the application's back (another device, a server)
// tells its container through the update notices, and reports a second source of the data as a
// conflict, per profile identifier, with the actions that keep the current data, take the
// alternative or give up; it checks for conflicts between WillCheckDataConflict and
// DataConflictChecked and ends each resolution with DataConflictResolutionFinished. The
// preferences-store providers of this build never raise any of them.
class IDataProvider {
public:
    using Callback = std::function<void(bool success)>;
    using ProfileEmptyCallback = std::function<void(bool success, bool isEmpty)>;
    using Action = std::function<void()>;
    using ConflictingProviders = std::map<std::string, std::shared_ptr<IConflictingDataProviders>>;
    // The sources by profile identifier; use current, use alternative, resolution failed.
    using DataUpdateConflictEvent =
        Event<const ConflictingProviders&, const Action&, const Action&, const Action&>;
    // Whether the framework must restart; the error text, empty on success.
    using ResolutionFinishedEvent = Event<bool, const std::string&>;

    virtual ~IDataProvider() = default;

    [[nodiscard]] virtual Event<>& DataUpdated() = 0;
    [[nodiscard]] virtual Event<const std::string&>& PropertyDataUpdated() = 0;
    [[nodiscard]] virtual Event<>& WillCheckDataConflict() = 0;
    [[nodiscard]] virtual Event<>& DataConflictChecked() = 0;
    [[nodiscard]] virtual DataUpdateConflictEvent& DataUpdateConflict() = 0;
    [[nodiscard]] virtual ResolutionFinishedEvent& DataConflictResolutionFinished() = 0;

    [[nodiscard]] virtual bool IsInitialized() const = 0;
    [[nodiscard]] virtual bool IsAvailable() const = 0;
    // The formatter as a created object; one of the wrong kind is a configuration error.
    virtual void FormatterObject(const Instance& formatter) = 0;
    [[nodiscard]] virtual Instance FormatterObject() const = 0;
    [[nodiscard]] virtual const std::string& DataIdentifier() const = 0;
    virtual void DataIdentifier(std::string value) = 0;
    [[nodiscard]] virtual const std::string& ProfileIdentifier() const = 0;
    virtual void ProfileIdentifier(std::string value) = 0;
    [[nodiscard]] virtual Data::SerializationFormat SerializationFormat() const = 0;
    virtual void SerializationFormat(Data::SerializationFormat value) = 0;

    virtual void Initialize(Callback callback) = 0;
    virtual void Initialize(bool readOnly, Callback callback) = 0;
    virtual void Deinitialize() = 0;
    virtual void IsProfileEmpty(std::string_view profileIdentifier, ProfileEmptyCallback callback) = 0;
    virtual void DeleteProfileData(std::string_view profileIdentifier, Callback callback) = 0;
    virtual void LoadAll() = 0;
    virtual void Load(std::string_view key) = 0;
    virtual void CanSave(Callback callback) = 0;
    virtual void SaveAll(Callback callback) = 0;
    virtual void SaveProperties(const std::vector<std::string>& keys, Callback callback) = 0;
    virtual void SaveProperty(std::string_view key, Callback callback) = 0;
    virtual void DeleteAll(Callback callback) = 0;
};

} // namespace Velmora::Data
