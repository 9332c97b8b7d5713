#pragma once

#include "core/facade/IDataConflict.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "data/config/DataConfigNode.h"
#include "data/containers/ContainerSerializer.h"
#include "data/properties/PropertyData.h"
#include "data/providers/IDataProvider.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Data {

using PropertiesDataMap = std::map<std::string, std::shared_ptr<PropertyData>>;

class DataContainer;

// The two sources of one profile's data in a conflict.
struct ConflictingDataContainers {
    std::shared_ptr<DataContainer> CurrentDataContainer;
    std::shared_ptr<DataContainer> AlternativeDataContainer;
};

// Turns the properties of one container into stored text and back, through its provider (which
// owns the formatter) in the container's serialization format. Unreadable stored text is logged
// and kept in a dump file. Main thread; with SerializeOnThread the binary text of a save is
// written on the serializer's worker and the save goes on when it comes back.
//
// Saves of one container may overlap (an asynchronous one still running when the next starts).
// Each save takes a generation number when it starts; a save whose text arrives after a newer
// save of the same entries was written does not write, so older data never replaces newer data.
//
// The provider's update and conflict notices reach the container's controller: the update notices
// and the conflict-check and resolution notices are subscribed at the provider (nothing while
// there is none); a conflict is passed on as `DataConflict` with containers over both sources.
class DataContainer : public IReadonlyDataContainer, public std::enable_shared_from_this<DataContainer> {
public:
    using Action = IDataProvider::Action;
    using ConflictingContainers = std::map<std::string, ConflictingDataContainers>;

    static constexpr const char* ProviderSaveError = "Save failed becase of provider error.";
    static constexpr const char* DumpFolder = "DataContainerDump/";
    static constexpr std::size_t MaxDumpFiles = 10;

    using SaveCallback = std::function<void(bool success, const std::string& error)>;
    using PropertySaveCallback = std::function<void(const std::shared_ptr<PropertyData>& propertyData,
                                                    bool success, const std::string& error)>;
    using Signal = std::function<void(bool)>;
    using DeserializationExceptionHandler = std::function<void(const std::string& error, Signal signal)>;
    using SerializeCallback = std::function<void(bool success, std::string text)>;

    explicit DataContainer(TypeRegistry& types = TypeRegistry::Global());
    ~DataContainer() override;
    DataContainer(const DataContainer&) = delete;
    DataContainer& operator=(const DataContainer&) = delete;

    [[nodiscard]] const std::shared_ptr<IDataProvider>& Provider() const { return provider_; }
    bool SerializeOnThread = false;
    // The container's key, carried in the names of its dump files.
    std::string Key;

    // Creates the provider of the definition by name and sets it up.
    void SetupProvider(const std::string& uniqueDataIdentifier, const std::string& profileIdentifier,
                       const DataContainerDefinition* dataContainerDefinition);
    virtual void SetupProvider(std::shared_ptr<IDataProvider> providerInstance,
                               const std::string& formatterTypeName, SerializationFormat serializationFormat);
    // Replaces the serializer of the container's format (tests).
    void SetSerializer(std::shared_ptr<IContainerSerializer> serializer) {
        serializer_ = std::move(serializer);
    }

    [[nodiscard]] bool IsInitialized() const override { return provider_ && provider_->IsInitialized(); }
    [[nodiscard]] bool IsAvailable() const { return provider_ && provider_->IsAvailable(); }
    void Initialize(IDataProvider::Callback callback) override { Initialize(true, std::move(callback)); }
    void Initialize(bool readOnly, IDataProvider::Callback callback);
    void Deinitialize();
    void IsProfileEmpty(std::string_view profileIdentifier, IDataProvider::ProfileEmptyCallback callback);
    void ClearProfileData(std::string_view profileIdentifier, IDataProvider::Callback callback);
    void CanSave(IDataProvider::Callback callback);
    void DeleteAll(IDataProvider::Callback callback);

    // The sources by profile identifier; use current, use alternative, resolution failed.
    Event<const ConflictingContainers&, const Action&, const Action&, const Action&> DataConflict;
    [[nodiscard]] Connection AddDataUpdated(std::function<void()> handler) {
        return AtProvider(&IDataProvider::DataUpdated, std::move(handler));
    }
    [[nodiscard]] Connection AddPropertyDataUpdated(std::function<void(const std::string&)> handler) {
        return AtProvider(&IDataProvider::PropertyDataUpdated, std::move(handler));
    }
    [[nodiscard]] Connection AddWillCheckDataConflict(std::function<void()> handler) {
        return AtProvider(&IDataProvider::WillCheckDataConflict, std::move(handler));
    }
    [[nodiscard]] Connection AddDataConflictChecked(std::function<void()> handler) {
        return AtProvider(&IDataProvider::DataConflictChecked, std::move(handler));
    }
    [[nodiscard]] Connection
    AddDataConflictResolutionFinished(std::function<void(bool, const std::string&)> handler) {
        return AtProvider(&IDataProvider::DataConflictResolutionFinished, std::move(handler));
    }
    // A new container of this class over another provider, with this one's formatter type and
    // format; null (logged) when it cannot be made.
    [[nodiscard]] std::shared_ptr<DataContainer>
    CreateDataContainer(std::shared_ptr<IDataProvider> dataProvider);

    [[nodiscard]] virtual bool TryLoad(std::string_view key, std::shared_ptr<PropertyData>& propertyData) = 0;
    [[nodiscard]] std::shared_ptr<ISmartProperty> LoadPropertyValue(std::string_view key) override;

    virtual bool TryLoadAll(PropertiesDataMap& propertiesData,
                            const DeserializationExceptionHandler& handler) = 0;
    virtual void SaveAll(const PropertiesDataMap& propertiesData, bool forceSynchronousSerialization,
                         SaveCallback callback) = 0;
    virtual void SaveProperties(const PropertiesDataMap& propertiesData, bool forceSynchronousSerialization,
                                SaveCallback callback) = 0;
    virtual void SaveProperty(const std::shared_ptr<PropertyData>& propertyData,
                              bool forceSynchronousSerialization, PropertySaveCallback callback) = 0;
    virtual void DeleteProperty(std::string_view key, bool forceSynchronousSerialization,
                                IDataProvider::Callback callback) = 0;
    virtual void DeleteProperties(const std::vector<std::string>& keys, bool forceSynchronousSerialization,
                                  IDataProvider::Callback callback) = 0;

    // The text of `value` (a `type`), now or, for a binary save on a thread, later on the main
    // thread; the callback runs once, with false and the error's text on failure.
    void TrySerialize(const void* value, const TypeInfo& type, bool forceSynchronousSerialization,
                      SerializeCallback callback);
    // A new `type` read from the text; empty for empty text (silently) and for unreadable text
    // (logged and dumped, at once or when the handler signals true).
    Instance TryDeserialize(std::string_view serializedData, const TypeInfo& type,
                            const DeserializationExceptionHandler& handler);
    // Stored data that cannot be read: logged and dumped, at once or when the handler signals true.
    void ReportUnreadable(const std::string& error, std::string_view storedData,
                          const DeserializationExceptionHandler& handler);
    void SignalSerialziationError(const std::string& error, std::string_view serializedData);
    void DumpInvalidData(std::string_view data);

protected:
    [[nodiscard]] virtual const char* ClassName() const = 0;
    virtual void SetupFormatter(const std::string& formatterTypeName) = 0;
    // A new, unset container of this class.
    [[nodiscard]] virtual std::shared_ptr<DataContainer> MakeEmpty() const = 0;

    TypeRegistry& types_;
    // Shared with asynchronous work so that a result arriving after the container is gone is
    // dropped (and reported as a failure).
    std::shared_ptr<DataContainer*> self_;
    std::uint64_t NewGeneration() { return ++lastGeneration_; }
    // Whether a save of generation `generation` may write `entry`; records it as written if so.
    bool ClaimWrite(const std::string& entry, std::uint64_t generation);

private:
    template <typename... Args>
    Connection AtProvider(Event<Args...>& (IDataProvider::*event)(), std::function<void(Args...)> handler) {
        return provider_ ? ((*provider_).*event)().Add(std::move(handler)) : Connection{};
    }
    void OnDataUpdateConflict(const IDataProvider::ConflictingProviders& providers, const Action& useCurrent,
                              const Action& useAlternative, const Action& resolutionFailed);

    std::shared_ptr<IDataProvider> provider_;
    std::string formatterTypeName_;
    ScopedConnection providerConflict_;
    std::shared_ptr<IContainerSerializer> serializer_;
    std::uint64_t lastGeneration_ = 0;
    std::map<std::string, std::uint64_t> writtenGenerations_;
};

} // namespace Velmora::Data
