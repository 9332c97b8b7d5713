#pragma once

#include "core/base/Event.h"
#include "core/utility/Semaphore.h"
#include "data/controllers/DataContainerControllers.h"
#include "data/properties/Properties.h"
#include "data/saving/SaveRequestBatcher.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Engine {
class IBehaviourHostService;
}

namespace Velmora::Data {

// Carries out every save request of the data service (a container, a property, a group of
// properties, everything): now, or through the batcher while the container batches or a save of
// it is under way; containers between which properties were moved are saved destination first.
// Keeps per-container and per-property save states as counters (never locks) that feed the batch
// rule, and raises the save events the data service exposes. Every request reports exactly once,
// and every counter raised for a save is released when that save reports, success or not.
// Main thread only; completions of saves serialized on a worker arrive frames later.
class DataSaveController {
public:
    using KeyCallback = SaveRequestBatcher::KeyCallback;
    using DoneCallback = std::function<void(bool success)>;

    struct SaveRequestInfo {
        Semaphore saveStatus;
        bool IsImmediate = false;
    };

    DataSaveController(Properties* properties, DataContainerControllers* dataContainerControllers);
    ~DataSaveController();
    DataSaveController(const DataSaveController&) = delete;
    DataSaveController& operator=(const DataSaveController&) = delete;

    // Keeps the internal container's key (left out by SaveAll; empty for none) and creates the
    // batcher by name. False when the name names no batcher (reported through the exceptions
    // policy).
    bool Initialize(std::string containerKey, const std::string& batcherTypeName);
    // Flushes every pending batched request at once.
    void Deinitialize();

    void SaveContainer(const std::string& containerKey, bool isImmediate, KeyCallback callback);
    void SaveProperty(const std::string& propertyKey, bool isImmediate, KeyCallback callback);
    // Every container but the internal one.
    void SaveAll(bool isImmediate, DoneCallback callback);

    void SaveContainerExplicit(DataContainerController& controller, bool isImmediate, KeyCallback callback);
    void SavePropertyExplicit(const std::shared_ptr<PropertyData>& propertyData,
                              DataContainerController& controller, bool isImmediate, KeyCallback callback);
    void SavePropertiesExplicit(const std::vector<std::shared_ptr<PropertyData>>& propertiesData,
                                bool isImmediate, DoneCallback callback);
    void PerformMovedPropertiesSave(bool isImmediate, DoneCallback callback);
    void SaveAllContainerProperties(DataContainerController& controller, bool isImmediate,
                                    KeyCallback callback);

    [[nodiscard]] bool IsSavingContainer(std::string_view containerKey) const;
    [[nodiscard]] bool IsSavingProperty(const PropertyData& propertyData) const;
    [[nodiscard]] bool IsSavingPropertyInContainer(std::string_view containerKey) const;
    void SetContainerSaveStatus(const std::string& containerKey, bool isImmediate, bool saveStatus);
    void SetPropertySaveStatus(const std::shared_ptr<PropertyData>& propertyData, bool isImmediate,
                               bool saveStatus);

    [[nodiscard]] bool CheckBatchSaveCondition(const DataContainerController& controller) const;
    [[nodiscard]] bool CheckBatchSaveCondition(const PropertyData& propertyData,
                                               const DataContainerController& controller) const;

    // "TaskSaveRequestBatcher" or "RoutineSaveRequestBatcher", also with the namespace; null
    // (reported through the exceptions policy) for any other name.
    [[nodiscard]] std::unique_ptr<SaveRequestBatcher>
    CreateSaveRequestBatcher(const std::string& batcherTypeName);
    [[nodiscard]] SaveRequestBatcher* Batcher() const { return saveRequestBatcher_.get(); }
    [[nodiscard]] const std::string& InternalContainerKey() const { return internalContainerKey_; }

    // Where the routine batcher finds the behaviour host (the framework's by default).
    std::function<Engine::IBehaviourHostService*()> BehaviourHostLocator;
    [[nodiscard]] Engine::IBehaviourHostService* BehaviourHost() const;

    Event<const std::string&> WillSaveContainer;
    Event<const std::string&> SavingContainerSucceeded;
    Event<const std::string&> SavingContainerFailed;
    Event<const std::string&> WillSaveProperty;
    Event<const std::string&> SavingPropertySucceeded;
    Event<const std::string&> SavingPropertyFailed;
    Event<const std::string&> DataSaveError;

private:
    using SaveInfoMap = std::map<std::string, SaveRequestInfo, std::less<>>;

    struct PropertySaveInfo {
        std::shared_ptr<PropertyData> propertyData; // kept so the identity is never reused
        SaveRequestInfo info;
    };

    static bool IsSaving(std::string_view key, const SaveInfoMap& map);
    static void SetSaveStatus(const std::string& key, bool isImmediate, bool saveStatus, SaveInfoMap& map);
    void SaveSequential(std::shared_ptr<const std::vector<std::string>> keys, std::size_t position,
                        bool isImmediate, DoneCallback callback);
    void FlushContainer(const std::string& containerKey, bool isImmediate);
    [[nodiscard]] std::weak_ptr<DataSaveController*> Lifetime() const { return self_; }

    Properties* properties_;
    DataContainerControllers* dataContainerControllers_;
    std::unique_ptr<SaveRequestBatcher> saveRequestBatcher_;
    SaveInfoMap containerSaveInfo_;
    std::map<std::string, Semaphore, std::less<>> propertiesInContainerSave_;
    std::map<const PropertyData*, PropertySaveInfo> propertiesSaveInfo_;
    std::string internalContainerKey_;
    std::shared_ptr<DataSaveController*> self_;
};

} // namespace Velmora::Data
