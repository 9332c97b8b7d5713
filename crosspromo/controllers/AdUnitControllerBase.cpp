/*
 * Turns a waterfall into one ad queue per placement and answers lookups from those queues.
 * `SetWaterfallsData` groups the entries, builds the queues aside, swaps them in under the lock,
 * starts their downloads and last marks the controller available. Lookups go through `NextReady`,
 * which returns null until that mark is set, and `AdvanceQueue` moves a placement's queue on. The
 * static helpers give the derived controllers an ad's info and identifier, and `ParseEventFlag`
 * reads the flags in plug-in events.
 */
#include "crosspromo/controllers/AdUnitControllerBase.h"

#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/text/Format.h"
#include "crosspromo/AdUnitConfiguration.h"
#include "crosspromo/CrossPromoService.h"
#include "crosspromo/data/AdData.h"
#include "crosspromo/data/AdQueue.h"
#include "runtime/random/Random.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Velmora::CrossPromo {

std::shared_ptr<IAd> AdUnitControllerBase::GetAdForPlacement(const std::string&) {
    return nullptr;
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    const std::string unit = AdUnitName(SupportedAdUnit());
    // The unit's name goes in first, which leaves "{0}" for the count.
    Log::Info(Format(Format("[CP] Received waterfalls for {0}. Entries: {{0}}", unit), entries.size()));
    std::map<std::string, std::vector<std::shared_ptr<AdData>>> byPlacement;
    // The map sorts placements by name, so their order of first appearance is kept here and later
    // decides whose downloads start first. Entries for B, A, B give the order B, A, with two ads
    // in B's queue and one in A's.
    std::vector<std::string> order;
    for (const auto& entry : entries) {
        auto [slot, created] = byPlacement.try_emplace(entry.targetPlacement);
        if (created)
            order.push_back(entry.targetPlacement);
        slot->second.push_back(std::make_shared<AdData>(entry));
    }
    std::map<std::string, std::shared_ptr<AdQueue>> queues;
    // The filter captures the service as a plain pointer, so the service must outlive every queue
    // that may still call it.
    for (const auto& placement : order)
        queues.emplace(placement, std::make_shared<AdQueue>(placement, std::move(byPlacement[placement]),
                                                            service_.AssetsDownloadManager(),
                                                            [service = &service_](const AdFilterArgs& args) {
                                                                return service->CanShowAd(args);
                                                            }));
    {
        const std::lock_guard lock(queuesLock_);
        // Replaces the whole map, so placements absent from the new waterfall lose their queue.
        // The local copy shares the same queues and is used below without the lock.
        placementQueues_ = queues;
    }
    Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", unit);
    const AdUnitConfiguration* configuration = service_.GetAdUnitConfiguration(SupportedAdUnit());
    // A unit without a configuration downloads one ad in advance.
    const int inAdvance = configuration != nullptr ? configuration->adsDownloadedInAdvance : 1;
    for (const auto& placement : order)
        queues[placement]->StartDownloadingAssets(inAdvance);
    // Set even for an empty waterfall and never cleared again. From the second waterfall on it is
    // already true, so new queues can be found as soon as they are swapped in.
    isAvailable_ = true;
}

std::shared_ptr<AdQueue> AdUnitControllerBase::QueueOf(const std::string& placement) const {
    const std::lock_guard lock(queuesLock_);
    const auto found = placementQueues_.find(placement);
    return found == placementQueues_.end() ? nullptr : found->second;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    return NextReady(placement, false, true) != nullptr;
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) {
        Exceptions::Throw(ArgumentNullException("placement"));
        return;
    }
    // The shared pointer keeps the queue alive if a new waterfall replaces the map meanwhile; the
    // old queue is then the one advanced. An unknown placement is ignored.
    if (const auto queue = QueueOf(placement))
        queue->Advance();
}

std::shared_ptr<AdData> AdUnitControllerBase::NextReady(const std::string& placement, bool requireHostContent,
                                                        bool requireAssetContent) const {
    if (!IsAvailable())
        return nullptr;
    const auto queue = QueueOf(placement);
    return queue ? queue->GetNextReadyQueueElement(requireHostContent, requireAssetContent) : nullptr;
}

DisplayedAdInfo AdUnitControllerBase::InfoOf(const AdData& ad, const std::string& placement) {
    DisplayedAdInfo info;
    info.placementIdentifier = placement;
    info.creationId = ad.creationId;
    info.promotedAppId = ad.internalIdentifier;
    info.promotedAppName = ad.name;
    info.clickTrackingUrl = ad.clickUrl;
    info.impressionTrackingUrl = ad.impressionUrl;
    info.promotedMediaType = ad.mediaType;
    info.appStoreProductPageId = ad.appStoreProductPageId;
    info.alternativeClickUrl = ad.alternativeClickUrl;
    return info;
}

std::string AdUnitControllerBase::NewAdIdentifier() {
    auto& random = Runtime::Random::Global();
    const std::uint64_t high = random.NextUInt64();
    const std::uint64_t low = random.NextUInt64();
    // Holds 32 hex digits, 4 hyphens and the terminating null. The masks leave 122 random bits; in
    // the fourth group, top bits 0xffff become 0x3fff and then 0xbfff, so that group stays within
    // 8000 to bfff.
    char text[37];
    // Version 4, variant 1, as a random GUID is written.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xffff), static_cast<unsigned>(high & 0x0fff),
                  static_cast<unsigned>(0x8000 | ((low >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

bool ParseEventFlag(const std::string& data) {
    const auto first = std::find_if_not(data.begin(), data.end(), [](unsigned char c) { return std::isspace(c); });
    const auto last = std::find_if_not(data.rbegin(), data.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    // For blank text `first` stops at the end and `last` at the beginning, a range no string can
    // be built from. Otherwise " True " is cut to "True", lowered and accepted, while "1" gives
    // false.
    if (first >= last)
        return false;
    std::string word(first, last);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return word == "true";
}

} // namespace Velmora::CrossPromo
