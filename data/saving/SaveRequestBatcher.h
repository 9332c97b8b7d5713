#pragma once

#include "data/controllers/DataContainerControllers.h"
#include "data/properties/PropertyData.h"
#include "runtime/routines/Routine.h"
#include "runtime/time/Delay.h"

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

class DataSaveController;

// Holds save requests per container and carries them out together: within a short window for a
// container with save batching, and, for any container whose save is under way, when that save
// reports (the save controller flushes the container after every save it completes). At most one
// pending container request per container and one per property exist; later callbacks are
// appended to it and run in recording order, so any number of requests costs one save.
//
// A request is recorded before its window starts, so a window that ends at once (a zero duration)
// still finds it; a window that fails clears its in-progress mark, so the next request opens a new
// one. Main thread only.
class SaveRequestBatcher {
public:
    using KeyCallback = std::function<void(const std::string& key, bool success)>;

    struct ContainerBatchInfo {
        virtual ~ContainerBatchInfo() = default;
        virtual void CancelBatch() { isBatchInProgress = false; }

        bool resolveAutomatically = false;
        float batchDuration = 0.0333f;
        bool isBatchInProgress = false;
    };

    SaveRequestBatcher(DataContainerControllers* dataContainerControllers,
                       DataSaveController* dataSaveController);
    virtual ~SaveRequestBatcher() = default;
    SaveRequestBatcher(const SaveRequestBatcher&) = delete;
    SaveRequestBatcher& operator=(const SaveRequestBatcher&) = delete;

    void Initialize();
    void Deinitialize() { SaveAllBatchedRequests(); }

    void BatchContainerSave(DataContainerController& controller, KeyCallback callback);
    void BatchPropertySave(const std::shared_ptr<PropertyData>& propertyData, KeyCallback callback);
    void SaveContainerImmediate(DataContainerController& controller, KeyCallback callback);
    void SavePropertyImmediate(const std::shared_ptr<PropertyData>& propertyData, KeyCallback callback);

    void SaveBatchedRequestsForContainer(const std::string& dataContainerKey, bool isImmediate);
    void CancelBatchAndSave(const std::string& dataContainerKey);
    void SaveAllBatchedRequests();

    [[nodiscard]] bool HasPendingRequests() const {
        return !batchedSaveContainerCalls_.empty() || !batchedSavePropertyCalls_.empty();
    }
    [[nodiscard]] const ContainerBatchInfo* BatchInfo(std::string_view dataContainerKey) const;

protected:
    virtual void BeginBatch(const std::string& dataContainerKey, ContainerBatchInfo& batchInfo) = 0;
    [[nodiscard]] virtual std::unique_ptr<ContainerBatchInfo>
    CreateBatchInfo(const DataContainerConfiguration& configuration) = 0;

    // Ends a window: flushes the container unless the window was cancelled meanwhile. A failure
    // of the flush is logged and clears the in-progress mark.
    void EndBatch(const std::string& dataContainerKey, ContainerBatchInfo& batchInfo);
    // Shared with the waits of windows so that one ending after the batcher is gone does nothing.
    [[nodiscard]] std::weak_ptr<SaveRequestBatcher*> Lifetime() const { return self_; }
    [[nodiscard]] DataSaveController& SaveController() const { return *dataSaveController_; }

private:
    struct PropertyRequest {
        std::shared_ptr<PropertyData> propertyData;
        KeyCallback callback;
    };

    static void Append(KeyCallback& pending, KeyCallback next);
    void BatchContainerSaveInternal(const std::string& dataContainerKey, KeyCallback callback);
    void BatchPropertySaveInternal(const std::shared_ptr<PropertyData>& propertyData, KeyCallback callback);
    void BeginBatchIfNotStarted(const std::string& dataContainerKey);
    void SaveBatchedContainerRequests(const std::string& dataContainerKey, bool isImmediate,
                                      KeyCallback callback);
    void SaveBatchedPropertyRequests(std::vector<PropertyRequest> requestsToSave, bool isImmediate);
    std::vector<PropertyRequest> ExtractContainerBatchedProperties(const std::string& dataContainerKey);

    DataContainerControllers* dataContainerControllers_;
    DataSaveController* dataSaveController_;
    std::map<std::string, std::unique_ptr<ContainerBatchInfo>, std::less<>> containerBatchInfos_;
    // In recording order.
    std::vector<std::pair<std::string, KeyCallback>> batchedSaveContainerCalls_;
    std::vector<PropertyRequest> batchedSavePropertyCalls_;
    std::shared_ptr<SaveRequestBatcher*> self_;
};

// Times each window with a cancellable wait of whole milliseconds that continues on the main
// thread. A negative duration waits zero milliseconds.
class TaskSaveRequestBatcher final : public SaveRequestBatcher {
public:
    static constexpr const char* TypeName = "TaskSaveRequestBatcher";
    using SaveRequestBatcher::SaveRequestBatcher;

    struct TaskContainerBatchInfo final : ContainerBatchInfo {
        void CancelBatch() override {
            cancellationTokenSource.Cancel();
            ContainerBatchInfo::CancelBatch();
        }
        Runtime::CancellationSource cancellationTokenSource;
    };

protected:
    void BeginBatch(const std::string& dataContainerKey, ContainerBatchInfo& batchInfo) override;
    [[nodiscard]] std::unique_ptr<ContainerBatchInfo>
    CreateBatchInfo(const DataContainerConfiguration& configuration) override;
};

// Times each window with a routine of the behaviour host, in real time; the flush always comes
// on a later frame.
class RoutineSaveRequestBatcher final : public SaveRequestBatcher {
public:
    static constexpr const char* TypeName = "RoutineSaveRequestBatcher";
    using SaveRequestBatcher::SaveRequestBatcher;

    struct RoutineContainerBatchInfo final : ContainerBatchInfo {
        void CancelBatch() override;
        std::function<Engine::IBehaviourHostService*()> host;
        Runtime::RoutineHandle routine;
    };

protected:
    void BeginBatch(const std::string& dataContainerKey, ContainerBatchInfo& batchInfo) override;
    [[nodiscard]] std::unique_ptr<ContainerBatchInfo>
    CreateBatchInfo(const DataContainerConfiguration& configuration) override;

private:
    static Runtime::Routine BeginBatchEnumerable(std::weak_ptr<SaveRequestBatcher*> lifetime, std::string key,
                                                 RoutineContainerBatchInfo* batchInfo);
};

} // namespace Velmora::Data
