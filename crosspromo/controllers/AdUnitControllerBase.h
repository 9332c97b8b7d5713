#pragma once

#include "crosspromo/AdUnit.h"
#include "crosspromo/DisplayedAdInfo.h"
#include "crosspromo/IAdUnitController.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velmora::CrossPromo {

class AdData;
class AdQueue;
class CrossPromoService;

// What every unit's controller shares: the waterfall turned into one queue per placement, the
// availability test, the rotation after an impression.
//
// A waterfall arrives on the network thread while lookups run on the main thread, so the map of
// queues is swapped whole under `queuesLock_`, which is held only to read or replace the map and
// never while a queue is used (each queue guards itself).
class AdUnitControllerBase : public IAdUnitController {
public:
    explicit AdUnitControllerBase(CrossPromoService& service) : service_(service) {}

    [[nodiscard]] bool IsAvailable() const final { return isAvailable_.load(); }
    void Initialize() override {}
    void Deinitialize() override {}
    [[nodiscard]] virtual AdUnit SupportedAdUnit() const = 0;
    [[nodiscard]] std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
    [[nodiscard]] bool IsAdAvailableForPlacement(const std::string& placement) final;
    void AdvanceQueue(const std::string& placement) final;

    // The placement's queue, or null (tests and diagnostics).
    [[nodiscard]] std::shared_ptr<AdQueue> QueueOf(const std::string& placement) const;

protected:
    // The lookup with the unit's flags; null before the first waterfall or without a queue.
    [[nodiscard]] std::shared_ptr<AdData> NextReady(const std::string& placement, bool requireHostContent,
                                                    bool requireAssetContent) const;
    [[nodiscard]] static DisplayedAdInfo InfoOf(const AdData& ad, const std::string& placement);
    // A random identifier in the 36-character hyphenated form.
    [[nodiscard]] static std::string NewAdIdentifier();

    CrossPromoService& service_;

private:
    mutable std::mutex queuesLock_;
    std::map<std::string, std::shared_ptr<AdQueue>> placementQueues_;
    std::atomic<bool> isAvailable_{false};
};

// Reads an event's data as the plug-in writes a flag: "true" or "false" in any letter case,
// surrounding white space ignored; anything else is false.
[[nodiscard]] bool ParseEventFlag(const std::string& data);

} // namespace Velmora::CrossPromo
