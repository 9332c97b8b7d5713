#pragma once

#include "core/base/Event.h"
#include "data/controllers/DataContainerControllers.h"
#include "data/properties/Properties.h"
#include "data/saving/DataSaveController.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Velmora::Data {

// Saves containers without being asked, by their saving mode: `Minimal` and `Aggresive` ones as a
// whole when the application enters pause and when it quits, `Aggresive` ones also property by
// property when a property is created or changes value. All saves are immediate: serialized inside
// the handler.
//
// A pause or quit handler of the game that runs after this one (its last online time) must not be
// lost to the process going away: once every subscriber of the pause or quit has run (the frame
// loop raises its own notification after the host's), whatever is still pending is written before
// control returns: batched requests, serializations still in flight on the worker, then one save
// of the preferences store. Main thread only.
class AutomaticSaveController {
public:
    AutomaticSaveController(Properties* properties, DataContainerControllers* dataContainerControllers,
                            DataSaveController* dataSaveController);
    ~AutomaticSaveController();
    AutomaticSaveController(const AutomaticSaveController&) = delete;
    AutomaticSaveController& operator=(const AutomaticSaveController&) = delete;

    void Initialize() { AttachSaveEvents(); }
    void Deinitialize() { DetachSaveEvents(); }
    void AttachSaveEvents();
    void DetachSaveEvents();
    // Re-attaches when the configured modes no longer match the attached lists (also a change
    // from `Aggresive` to `Minimal`, which would otherwise keep saving on every change).
    void UpdateConfigSettings();

    // Every container of the minimal list, immediately.
    void SaveContainer();
    // Writes what is pending: batched requests, serializations in flight, then the store.
    void FlushPendingSaves();

    // Where the store's pending changes are written (the preferences store when it is open).
    std::function<void()> StoreFlush;

    [[nodiscard]] const std::vector<DataContainerController*>& MinimalDataContainerControllers() const {
        return minimalDataContainerControllers_;
    }

private:
    void OnBehaviourHostApplicationPause(bool pause);
    void OnBehaviourHostApplicationQuit();
    void OnPropertyCreated(PropertyData& propertyData);
    void OnPropertyRemoved(PropertyData& propertyData);
    void PropertyDataOnPropertyUpdated(PropertyData& propertyData);
    void SavePropertyForAggressiveMode(const PropertyData& propertyData);
    void Listen(PropertyData& propertyData);
    [[nodiscard]] bool IsAggressive(const PropertyData& propertyData) const;

    Properties* properties_;
    DataContainerControllers* dataContainerControllers_;
    DataSaveController* dataSaveController_;
    std::vector<DataContainerController*> minimalDataContainerControllers_;
    std::map<std::string, DataContainerController*, std::less<>> aggressiveDataContainerControllers_;

    std::vector<ScopedConnection> hostConnections_;
    std::vector<ScopedConnection> registryConnections_;
    std::map<const PropertyData*, ScopedConnection> propertyConnections_;
};

} // namespace Velmora::Data
