/*
 * Times a save window with a delay instead of a routine. BeginBatch marks the window open and
 * starts the wait, whose callback calls EndBatch unless the window was cancelled.
 */
#include "core/logging/Log.h"
#include "data/saving/SaveRequestBatcher.h"

#include <algorithm>
#include <cstdint>

namespace Velmora::Data {

std::unique_ptr<SaveRequestBatcher::ContainerBatchInfo>
TaskSaveRequestBatcher::CreateBatchInfo(const DataContainerConfiguration&) {
    return std::make_unique<TaskContainerBatchInfo>();
}

void TaskSaveRequestBatcher::BeginBatch(const std::string& dataContainerKey, ContainerBatchInfo& batchInfo) {
    auto& info = static_cast<TaskContainerBatchInfo&>(batchInfo);
    info.isBatchInProgress = true;
    // Each window gets its own source, so the cancel of an earlier window does not count against
    // this one.
    info.cancellationTokenSource = Runtime::CancellationSource{};
    // The cast drops the fraction: 0.0333 seconds gives 33.3 and waits 33 milliseconds, while -1
    // is raised to 0.
    const auto milliseconds =
        static_cast<std::int64_t>(std::max(0.0, static_cast<double>(info.batchDuration) * 1000.0));
    Runtime::Delay::Start(
        milliseconds, info.cancellationTokenSource,
        [lifetime = Lifetime(), dataContainerKey, &info](bool cancelled) {
            // info belongs to the batcher, so it is touched only after the lock shows that the
            // batcher still exists.
            const auto self = lifetime.lock();
            if (!self)
                return;
            if (cancelled)
                Log::WarningFormat("The batching task cancellation exception occured: '{0}'",
                                   std::string("A task was canceled."));
            // The source stored now: a newer window may have replaced this one.
            if (!info.cancellationTokenSource.IsCancellationRequested() && info.isBatchInProgress)
                static_cast<TaskSaveRequestBatcher*>(*self)->EndBatch(dataContainerKey, info);
        });
}

} // namespace Velmora::Data
