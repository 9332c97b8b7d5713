#pragma once

#include "core/base/Event.h"
#include "core/utility/Semaphore.h"
#include "data/conflicts/DataConflict.h"
#include "data/controllers/DataContainerController.h"
#include "data/profiles/Profiles.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Data {

// Gathers the conflicts the containers report while they check for them, prepares the containers
// needed to inspect both sides, and hands one conflict over every affected container to the
// application (`DataConflict`); then collects the containers' ends of resolution into one status
// (`DataConflictResolutionFinished`). `DataConflictLegacy` hands the same conflict out container
// by container for the current profile only, just before `DataConflict`. Main thread only.
class DataConflictController {
public:
    explicit DataConflictController(const Profiles* profiles) : profiles_(profiles) {}

    void Initialize(std::vector<const DataContainerConfiguration*> configurations) {
        dataContainerConfigurations_ = std::move(configurations);
    }
    [[nodiscard]] bool IsResolvingConflict() const { return pendingDataConflictResolutionStatus_ != nullptr; }

    void InitializeConflictResolution(DataContainerController& controller);
    void DeinitializeConflictResolution(DataContainerController& controller);

    Event<IDataConflict&> DataConflict;
    Event<IDataConflictResolutionStatus&> DataConflictResolutionFinished;
    DataConflictLegacyEvent DataConflictLegacy;
    // The data service's current profile key, which the legacy form is given the containers of.
    std::function<std::string()> CurrentProfileKeyLocator;

private:
    void OnWillCheckDataConflict();
    void OnDataConflictChecked();
    void OnDataConflict(const DataContainerControllerConflict& conflict);
    void OnDataConflictResolutionFinished(const DataContainerControllerConflictResolution& resolution);
    void SignalPendingDataConflict();
    void InitializeConflictingContainers(std::function<void(bool)> callback);
    void SignalDataConflictLegacy(const std::shared_ptr<Data::DataConflict>& conflict);

    const Profiles* profiles_;
    Semaphore dataConflictCheck_;
    std::vector<const DataContainerConfiguration*> dataContainerConfigurations_;
    std::shared_ptr<Data::DataConflict> pendingDataConflict_;
    std::shared_ptr<DataConflictResolutionStatus> pendingDataConflictResolutionStatus_;
    // The conflict handed out, kept while its resolution is pending: the application settles it
    // later through the reference it was given.
    std::shared_ptr<Data::DataConflict> resolvingDataConflict_;
    std::map<std::string, std::vector<ScopedConnection>, std::less<>> connections_;
};

} // namespace Velmora::Data
