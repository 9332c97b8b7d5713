#pragma once

#include "core/services/CoreService.h"
#include "crosspromo/AdFilterArgs.h"
#include "crosspromo/AdUnit.h"
#include "crosspromo/DisplayedAdInfo.h"
#include "crosspromo/IAd.h"
#include "crosspromo/data/AssetsDownloadManager.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Velmora {
class TypeRegistry;
}

namespace Velmora::CrossPromo {

class AdUnitConfiguration;
class Banner;
class CrossPromoConfigNode;
class EmbeddedSquare;
class IAdFilter;
class IAdUnitController;
class IClickTarget;
class IImpressionTarget;
class Interstitial;
class IWaterfallsSource;
class Rewarded;

// The framework's cross-promotion service: ads for the maker's other apps in four units. A
// waterfall source fills one controller per unit; each controller keeps a queue per placement and
// hands out ready creatives as ad objects. Impressions and clicks run through chains of targets,
// found in the type registry at start and ordered by priority, highest first.
//
// Start, stop, `GetAd` and `IsAdAvailable` run on the main thread. The chains run wherever their
// targets call back; the target lists are swapped only at start and stop, under `chainLock_`, and
// a chain still running after the stop touches nothing more.
class CrossPromoService final : public CoreService, public std::enable_shared_from_this<CrossPromoService> {
public:
    using Done = std::function<void()>;

    // Targets, filter and source come from the process's type registry.
    CrossPromoService();
    explicit CrossPromoService(const TypeRegistry& types,
                               AssetsDownloadManager::AssetsServiceLookup assetsService = {});
    ~CrossPromoService() override;

    [[nodiscard]] std::shared_ptr<IAd> GetAd(AdUnit adUnit);
    [[nodiscard]] std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement);
    // The unit taken from T (`Banner`, `EmbeddedSquare`, `Interstitial`, `Rewarded`); any other T
    // is an argument error. Null when there is no ad or it is of another type.
    template <typename T> [[nodiscard]] std::shared_ptr<T> GetAd();
    template <typename T> [[nodiscard]] std::shared_ptr<T> GetAd(const std::string& placement);

    [[nodiscard]] bool IsAdAvailable(AdUnit adUnit);
    [[nodiscard]] bool IsAdAvailable(AdUnit adUnit, const std::string& placement);
    template <typename T> [[nodiscard]] bool IsAdAvailable();
    template <typename T> [[nodiscard]] bool IsAdAvailable(const std::string& placement);

    [[nodiscard]] bool CanShowAd(const AdFilterArgs& args);
    // Advances the placement's queue, then asks the impression targets in turn; returns at once.
    void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info);
    // Asks the click targets in turn; `done` is called once when the chain is over, whatever
    // happened on the way.
    void ExecuteClickAsync(AdUnit adUnit, const DisplayedAdInfo& info, Done done = {});

    // Null for a value outside the enumeration (reported as an argument error).
    [[nodiscard]] const AdUnitConfiguration* GetAdUnitConfiguration(AdUnit adUnit);
    [[nodiscard]] IAdUnitController* GetAdUnitController(AdUnit adUnit);

    [[nodiscard]] IWaterfallsSource* WaterfallsSource() const { return waterfallsSource_.get(); }
    [[nodiscard]] const std::shared_ptr<CrossPromo::AssetsDownloadManager>& AssetsDownloadManager() const {
        return downloads_;
    }
    [[nodiscard]] IAdFilter* AdFilter() const { return adFilter_.get(); }
    [[nodiscard]] std::shared_ptr<const CrossPromoConfigNode> ConfigNode() const { return configNode_; }
    // The targets in chain order (tests and diagnostics).
    [[nodiscard]] std::vector<std::shared_ptr<IImpressionTarget>> ImpressionTargets() const;
    [[nodiscard]] std::vector<std::shared_ptr<IClickTarget>> ClickTargets() const;

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    using ImpressionChain = std::vector<std::shared_ptr<IImpressionTarget>>;
    using ClickChain = std::vector<std::shared_ptr<IClickTarget>>;
    struct ChainRun;

    static void ReportUnsupportedAdType(const std::type_info& type);
    template <typename T> static std::optional<AdUnit> UnitOf();
    template <typename T> [[nodiscard]] std::vector<std::shared_ptr<T>> CreateTargets() const;
    static void RunImpression(std::shared_ptr<ChainRun> run, std::size_t index);
    static void RunClick(std::shared_ptr<ChainRun> run, std::size_t index);

    const TypeRegistry& types_;
    std::shared_ptr<CrossPromo::AssetsDownloadManager> downloads_;
    std::shared_ptr<IAdFilter> adFilter_;
    std::array<std::unique_ptr<IAdUnitController>, 4> controllers_;
    std::shared_ptr<CrossPromoConfigNode> configNode_;
    std::shared_ptr<IWaterfallsSource> waterfallsSource_;

    mutable std::mutex chainLock_; // guards the two lists and `running_`, read by the chains' threads
    std::shared_ptr<const ImpressionChain> impressionTargets_;
    std::shared_ptr<const ClickChain> clickTargets_;
    // Cleared at the stop; a chain that finds it cleared ends without a word.
    std::shared_ptr<std::atomic<bool>> running_;
};

template <typename T> std::optional<AdUnit> CrossPromoService::UnitOf() {
    if constexpr (std::is_same_v<T, Banner>)
        return AdUnit::Banner;
    else if constexpr (std::is_same_v<T, EmbeddedSquare>)
        return AdUnit::EmbeddedSquare;
    else if constexpr (std::is_same_v<T, Interstitial>)
        return AdUnit::Interstitial;
    else if constexpr (std::is_same_v<T, Rewarded>)
        return AdUnit::Rewarded;
    else {
        ReportUnsupportedAdType(typeid(T));
        return std::nullopt;
    }
}

template <typename T> std::shared_ptr<T> CrossPromoService::GetAd() {
    const auto unit = UnitOf<T>();
    return unit ? std::dynamic_pointer_cast<T>(GetAd(*unit)) : nullptr;
}

template <typename T> std::shared_ptr<T> CrossPromoService::GetAd(const std::string& placement) {
    const auto unit = UnitOf<T>();
    return unit ? std::dynamic_pointer_cast<T>(GetAd(*unit, placement)) : nullptr;
}

template <typename T> bool CrossPromoService::IsAdAvailable() {
    const auto unit = UnitOf<T>();
    return unit && IsAdAvailable(*unit);
}

template <typename T> bool CrossPromoService::IsAdAvailable(const std::string& placement) {
    const auto unit = UnitOf<T>();
    return unit && IsAdAvailable(*unit, placement);
}

} // namespace Velmora::CrossPromo
