/*
 * Collects save requests in two lists, one for whole containers and one for single properties, and
 * turns them into shared calls of the save controller. A Batch call records its request and opens
 * a window if the container batches by itself; an Immediate call records its request, cancels the
 * window and flushes. Both routes lead to SaveBatchedRequestsForContainer, where a pending
 * container request absorbs the pending properties of that container. Requests leave the lists
 * before their save starts, so callbacks may record new ones.
 */
#include "data/saving/SaveRequestBatcher.h"

#include "core/logging/Log.h"
#include "data/saving/DataSaveController.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace Velmora::Data {

// self_ holds the lasting strong reference; when it goes with the batcher, the weak references
// from Lifetime expire.
SaveRequestBatcher::SaveRequestBatcher(DataContainerControllers* dataContainerControllers,
                                       DataSaveController* dataSaveController)
    : dataContainerControllers_(dataContainerControllers), dataSaveController_(dataSaveController),
      self_(std::make_shared<SaveRequestBatcher*>(this)) {}

void SaveRequestBatcher::Initialize() {
    // Taken once: later configuration updates reach only the save controller's batch rule.
    for (const auto& [key, controller] : dataContainerControllers_->Controllers()) {
        // An open window keeps a plain pointer or reference to this object, so an entry must not
        // be replaced while its window runs.
        auto info = CreateBatchInfo(controller->Configuration());
        info->resolveAutomatically = controller->Configuration().enableSaveBatching;
        info->batchDuration = controller->Configuration().saveBatchingDuration;
        containerBatchInfos_[key] = std::move(info);
    }
}

const SaveRequestBatcher::ContainerBatchInfo*
SaveRequestBatcher::BatchInfo(std::string_view dataContainerKey) const {
    const auto found = containerBatchInfos_.find(dataContainerKey);
    return found != containerBatchInfos_.end() ? found->second.get() : nullptr;
}

// Merges two callbacks into one. An empty next changes nothing and an empty pending is replaced;
// otherwise the old one is wrapped, so adding B and then C to A gives ((A, B), C), which runs A,
// B, C with the same key and result.
void SaveRequestBatcher::Append(KeyCallback& pending, KeyCallback next) {
    if (!next)
        return;
    if (!pending) {
        pending = std::move(next);
        return;
    }
    pending = [first = std::move(pending), second = std::move(next)](const std::string& key, bool success) {
        first(key, success);
        second(key, success);
    };
}

void SaveRequestBatcher::BatchContainerSaveInternal(const std::string& dataContainerKey,
                                                    KeyCallback callback) {
    const auto found = std::ranges::find(batchedSaveContainerCalls_, dataContainerKey,
                                         &std::pair<std::string, KeyCallback>::first);
    if (found != batchedSaveContainerCalls_.end())
        Append(found->second, std::move(callback));
    else
        batchedSaveContainerCalls_.emplace_back(dataContainerKey, std::move(callback));
}

// Requests are matched by the PropertyData object, not its Key, since comparing shared pointers
// compares addresses. A request without a callback is still recorded, because the save itself is
// wanted.
void SaveRequestBatcher::BatchPropertySaveInternal(const std::shared_ptr<PropertyData>& propertyData,
                                                   KeyCallback callback) {
    const auto found =
        std::ranges::find(batchedSavePropertyCalls_, propertyData, &PropertyRequest::propertyData);
    if (found != batchedSavePropertyCalls_.end())
        Append(found->callback, std::move(callback));
    else
        batchedSavePropertyCalls_.push_back({propertyData, std::move(callback)});
}

void SaveRequestBatcher::BatchContainerSave(DataContainerController& controller, KeyCallback callback) {
    Log::InfoFormat("Batching save container request for container '{0}'", controller.Key());
    BatchContainerSaveInternal(controller.Key(), std::move(callback));
    BeginBatchIfNotStarted(controller.Key());
}

void SaveRequestBatcher::BatchPropertySave(const std::shared_ptr<PropertyData>& propertyData,
                                           KeyCallback callback) {
    Log::InfoFormat("Batching save property request for property '{0}'", propertyData->Key);
    const std::string container = propertyData->CurrentDataContainerKey();
    BatchPropertySaveInternal(propertyData, std::move(callback));
    BeginBatchIfNotStarted(container);
}

// Opens no window when the container has no batch info, does not batch by itself or has a window
// open already; the request then waits in its list for a flush. Later requests do not extend an
// open window.
void SaveRequestBatcher::BeginBatchIfNotStarted(const std::string& dataContainerKey) {
    const auto found = containerBatchInfos_.find(dataContainerKey);
    if (found == containerBatchInfos_.end())
        return;
    ContainerBatchInfo& info = *found->second;
    if (info.resolveAutomatically && !info.isBatchInProgress)
        BeginBatch(dataContainerKey, info);
}

void SaveRequestBatcher::SaveContainerImmediate(DataContainerController& controller, KeyCallback callback) {
    Log::InfoFormat("Saving all batched request immediately for container '{0}'", controller.Key());
    // Recorded like any other request first, so that one save answers the earlier callbacks and
    // then this one.
    BatchContainerSaveInternal(controller.Key(), std::move(callback));
    CancelBatchAndSave(controller.Key());
}

void SaveRequestBatcher::SavePropertyImmediate(const std::shared_ptr<PropertyData>& propertyData,
                                               KeyCallback callback) {
    Log::InfoFormat("Saving all batched request immediately for container of property '{0}'",
                    propertyData->Key);
    const std::string container = propertyData->CurrentDataContainerKey();
    BatchPropertySaveInternal(propertyData, std::move(callback));
    CancelBatchAndSave(container);
}

void SaveRequestBatcher::CancelBatchAndSave(const std::string& dataContainerKey) {
    // Cancelled before the flush, or the window would end later and flush again. The flush runs
    // even with no window open, which serves containers that do not batch by themselves.
    if (const auto found = containerBatchInfos_.find(dataContainerKey);
        found != containerBatchInfos_.end() && found->second->isBatchInProgress)
        found->second->CancelBatch();
    SaveBatchedRequestsForContainer(dataContainerKey, true);
}

void SaveRequestBatcher::SaveBatchedRequestsForContainer(const std::string& dataContainerKey,
                                                         bool isImmediate) {
    const auto found = std::ranges::find(batchedSaveContainerCalls_, dataContainerKey,
                                         &std::pair<std::string, KeyCallback>::first);
    if (found != batchedSaveContainerCalls_.end()) {
        // Taken out before the save: a callback can record new requests, which could invalidate
        // found and must not join a save already started.
        KeyCallback callback = std::move(found->second);
        batchedSaveContainerCalls_.erase(found);
        SaveBatchedContainerRequests(dataContainerKey, isImmediate, std::move(callback));
        return;
    }
    auto requests = ExtractContainerBatchedProperties(dataContainerKey);
    if (!requests.empty())
        SaveBatchedPropertyRequests(std::move(requests), isImmediate);
}

void SaveRequestBatcher::SaveBatchedContainerRequests(const std::string& dataContainerKey, bool isImmediate,
                                                      KeyCallback callback) {
    Log::InfoFormat("Executing batched save call for container '{0}'", dataContainerKey);
    // One container save also answers its pending properties. With properties a and b and a
    // request for container C, the save controller gets one call, and its report runs the
    // callbacks as a, b, C, each property callback with its own key.
    auto covered = ExtractContainerBatchedProperties(dataContainerKey);
    DataContainerController* controller = dataContainerControllers_->Find(dataContainerKey);
    const auto report = [covered = std::move(covered), callback = std::move(callback)](const std::string& key,
                                                                                       bool success) {
        for (const auto& request : covered)
            if (request.callback)
                request.callback(request.propertyData->Key, success);
        if (callback)
            callback(key, success);
    };
    // An unknown container reports failure at once, so its requesters are not left without an
    // answer.
    if (controller == nullptr) {
        report(dataContainerKey, false);
        return;
    }
    dataSaveController_->SaveContainerExplicit(*controller, isImmediate, report);
}

std::vector<SaveRequestBatcher::PropertyRequest>
SaveRequestBatcher::ExtractContainerBatchedProperties(const std::string& dataContainerKey) {
    const auto inContainer = [&dataContainerKey](const PropertyRequest& request) {
        return request.propertyData->CurrentDataContainerKey() == dataContainerKey;
    };
    // Moves the matching requests to the back, both groups keeping their order. For container A,
    // [a1, b1, a2] becomes [b1, a1, a2] with split at index 1, so a1 and a2 are extracted and b1
    // stays.
    const auto split =
        std::stable_partition(batchedSavePropertyCalls_.begin(), batchedSavePropertyCalls_.end(),
                              [&](const PropertyRequest& request) { return !inContainer(request); });
    std::vector<PropertyRequest> extracted(std::make_move_iterator(split),
                                           std::make_move_iterator(batchedSavePropertyCalls_.end()));
    batchedSavePropertyCalls_.erase(split, batchedSavePropertyCalls_.end());
    return extracted;
}

void SaveRequestBatcher::SaveBatchedPropertyRequests(std::vector<PropertyRequest> requestsToSave,
                                                     bool isImmediate) {
    // Filled before the requests move into the callback below, which passes the one shared result
    // to each of them.
    std::vector<std::shared_ptr<PropertyData>> propertiesData;
    propertiesData.reserve(requestsToSave.size());
    for (const auto& request : requestsToSave)
        propertiesData.push_back(request.propertyData);
    dataSaveController_->SavePropertiesExplicit(
        propertiesData, isImmediate, [requests = std::move(requestsToSave)](bool success) {
            for (const auto& request : requests)
                if (request.callback)
                    request.callback(request.propertyData->Key, success);
        });
}

void SaveRequestBatcher::SaveAllBatchedRequests() {
    // The loop walks a local list because callbacks may add to the member. Container requests go
    // first so that they absorb their properties; the properties left over are saved in one call,
    // whatever their container.
    auto containerCalls = std::move(batchedSaveContainerCalls_);
    batchedSaveContainerCalls_.clear();
    for (auto& [key, callback] : containerCalls)
        SaveBatchedContainerRequests(key, true, std::move(callback));
    auto propertyCalls = std::move(batchedSavePropertyCalls_);
    batchedSavePropertyCalls_.clear();
    if (!propertyCalls.empty())
        SaveBatchedPropertyRequests(std::move(propertyCalls), true);
}

void SaveRequestBatcher::EndBatch(const std::string& dataContainerKey, ContainerBatchInfo& batchInfo) {
    // Cleared before the flush, so a request made during it can open a new window and an exception
    // cannot leave the container marked as busy.
    batchInfo.isBatchInProgress = false;
    try {
        SaveBatchedRequestsForContainer(dataContainerKey, false);
    } catch (const std::exception& exception) {
        Log::ErrorFormat("Exception while starting data save batch:\n{0}", std::string(exception.what()));
    }
}

} // namespace Velmora::Data
