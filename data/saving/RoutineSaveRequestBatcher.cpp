/*
 * Runs a save window as a routine on the behaviour host. BeginBatch starts the routine and keeps
 * its handle in the container's batch info; after the wait the routine calls EndBatch, which
 * flushes the container, while CancelBatch stops it through that handle.
 */
#include "core/facade/IBehaviourHostService.h"
#include "core/logging/Log.h"
#include "data/saving/DataSaveController.h"
#include "data/saving/SaveRequestBatcher.h"

namespace Velmora::Data {

void RoutineSaveRequestBatcher::RoutineContainerBatchInfo::CancelBatch() {
    if (Engine::IBehaviourHostService* service = host ? host() : nullptr; service != nullptr && routine)
        service->StopRoutine(routine);
    // Dropped even when there was no host to stop the routine, so a later cancel does not act on
    // an old handle.
    routine = {};
    ContainerBatchInfo::CancelBatch();
}

std::unique_ptr<SaveRequestBatcher::ContainerBatchInfo>
RoutineSaveRequestBatcher::CreateBatchInfo(const DataContainerConfiguration&) {
    auto info = std::make_unique<RoutineContainerBatchInfo>();
    // The host is looked up at each call, not stored, so a window uses the one the save controller
    // has at that moment.
    info->host = [controller = &SaveController()] {
        return controller->BehaviourHost();
    };
    return info;
}

void RoutineSaveRequestBatcher::BeginBatch(const std::string& dataContainerKey,
                                           ContainerBatchInfo& batchInfo) {
    auto& info = static_cast<RoutineContainerBatchInfo&>(batchInfo);
    Engine::IBehaviourHostService* host = info.host();
    if (host == nullptr) {
        // Nothing would ever end the window: save now rather than strand the request.
        Log::ErrorFormat(
            "Cannot batch saves of data container '{0}' without a behaviour host. Saving at once.",
            dataContainerKey);
        EndBatch(dataContainerKey, info);
        return;
    }
    info.isBatchInProgress = true;
    info.routine = host->StartRoutine(BeginBatchEnumerable(Lifetime(), dataContainerKey, &info));
}

Runtime::Routine RoutineSaveRequestBatcher::BeginBatchEnumerable(std::weak_ptr<SaveRequestBatcher*> lifetime,
                                                                 std::string key,
                                                                 RoutineContainerBatchInfo* batchInfo) {
    if (batchInfo->batchDuration > 0.0f)
        co_await Runtime::WaitForSecondsRealtime{batchInfo->batchDuration};
    else
        co_await Runtime::NextFrame{};
    const auto self = lifetime.lock();
    // The lock is tested first because batchInfo belongs to the batcher and dangles once that is
    // gone.
    if (self && batchInfo->isBatchInProgress) {
        // Cleared before the flush: a save callback may open a new window, whose handle a later
        // clear would wipe out.
        batchInfo->routine = {};
        static_cast<RoutineSaveRequestBatcher*>(*self)->EndBatch(key, *batchInfo);
    }
}

} // namespace Velmora::Data
