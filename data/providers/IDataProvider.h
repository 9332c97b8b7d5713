#pragma once

#include "core/reflection/TypeInfo.h"
#include "data/config/DataConfigNode.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

// The lowest layer of the data service: a flat store of string values by key, seen through a
// formatter that keeps the values in memory between the store and a container. Every callback is
// called exactly once, with false when the data did not reach the disk. Main thread only.
//
// The update and conflict notifications of other provider kinds are not part of this contract:
// the only providers of this build (the preferences store) never raise them.
class IDataProvider {
public:
    using Callback = std::function<void(bool success)>;
    using ProfileEmptyCallback = std::function<void(bool success, bool isEmpty)>;

    virtual ~IDataProvider() = default;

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
