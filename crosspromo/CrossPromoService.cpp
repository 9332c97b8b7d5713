/*
 * Ties the cross-promotion parts together: it starts and stops the waterfall source, targets,
 * filter and one controller per ad unit, and routes ad requests to those controllers. Impressions
 * and clicks each walk a chain of targets sorted by priority, passing on whenever a target answers
 * that it did not handle the event. A run holds its own snapshot of the chain plus a flag shared
 * with the service, so that targets may answer late, even after a stop. chainLock_ guards the
 * handing out and the withdrawal of chains and flag.
 */
#include "crosspromo/CrossPromoService.h"

#include "core/Core.h"
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/logging/Log.h"
#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceTypeName.h"
#include "core/text/Format.h"
#include "crosspromo/CrossPromoConfigNode.h"
#include "crosspromo/IAdFilter.h"
#include "crosspromo/IClickTarget.h"
#include "crosspromo/IImpressionTarget.h"
#include "crosspromo/IWaterfallsSource.h"
#include "crosspromo/controllers/BannerController.h"
#include "crosspromo/controllers/EmbeddedSquareController.h"
#include "crosspromo/controllers/InterstitialController.h"
#include "crosspromo/controllers/RewardedController.h"
#include "crosspromo/targets/LocalAdFilter.h"

#include <algorithm>
#include <exception>

namespace Velmora::CrossPromo {

namespace {

// Does no range check; values from callers must pass IsKnownAdUnit first, as GetAdUnitController
// does.
constexpr std::size_t IndexOf(AdUnit unit) {
    return static_cast<std::size_t>(unit);
}

// Start and stop order of the controllers.
constexpr AdUnit ControllerOrder[] = {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded};

// Yields null when the type is null, the contract is not registered or the instance does not
// derive from it. Upcast supplies the address of the contract part, which can differ from the
// object's own under multiple inheritance. The returned pointer uses that address but shares
// ownership of the whole instance.
template <typename Contract> std::shared_ptr<Contract> Create(const TypeRegistry& types, const TypeInfo* type) {
    const TypeInfo* contract = types.Find<Contract>();
    const auto instance = type != nullptr ? types.CreateInstance(type) : Instance{};
    void* object =
        instance && contract != nullptr ? TypeRegistry::Upcast(instance.object.get(), *instance.type, *contract) : nullptr;
    return object != nullptr ? std::shared_ptr<Contract>(instance.object, static_cast<Contract*>(object)) : nullptr;
}

} // namespace

// One run of a chain: the targets as they were when it started, and the service's liveness.
struct CrossPromoService::ChainRun {
    AdUnit unit = AdUnit::EmbeddedSquare;
    DisplayedAdInfo info;
    std::shared_ptr<const ImpressionChain> impressionTargets;
    std::shared_ptr<const ClickChain> clickTargets;
    // Belongs to a single start. OnInitialize makes a new flag each time, so a run from before a
    // stop stays ended after a restart.
    std::shared_ptr<std::atomic<bool>> running;
    Done done;

    // The service stopped after the run began (a run of a service that never started goes on).
    [[nodiscard]] bool Ended() const { return running && !running->load(); }
};

CrossPromoService::CrossPromoService() : CrossPromoService(TypeRegistry::Global()) {}

CrossPromoService::CrossPromoService(const TypeRegistry& types, AssetsDownloadManager::AssetsServiceLookup assetsService)
    : types_(types), downloads_(AssetsDownloadManager::Create(std::move(assetsService))),
      adFilter_(std::make_shared<LocalAdFilter>()) {
    // The controllers exist from construction on, so GetAdUnitController finds them before the
    // start and after the stop; OnInitialize and OnDeinitialize only switch their work on and off.
    controllers_[IndexOf(AdUnit::EmbeddedSquare)] = std::make_unique<EmbeddedSquareController>(*this);
    controllers_[IndexOf(AdUnit::Interstitial)] = std::make_unique<InterstitialController>(*this);
    controllers_[IndexOf(AdUnit::Banner)] = std::make_unique<BannerController>(*this);
    controllers_[IndexOf(AdUnit::Rewarded)] = std::make_unique<RewardedController>(*this);
}

CrossPromoService::~CrossPromoService() {
    // Targets may still hold callbacks that captured this service. Their runs share the flag, so a
    // late answer ends its run instead of asking the next target.
    if (running_)
        *running_ = false;
}

// --- Start and stop -----------------------------------------------------------------------------

template <typename T> std::vector<std::shared_ptr<T>> CrossPromoService::CreateTargets() const {
    std::vector<std::shared_ptr<T>> targets;
    const TypeInfo* contract = types_.Find<T>();
    if (contract == nullptr)
        return targets;
    for (const TypeInfo* type : types_.GetInheritingTypes(*contract))
        if (auto target = Create<T>(types_, type)) {
            // Targets are initialized in registry order; priority decides only the order in which
            // the chain asks them.
            target->Initialize();
            targets.push_back(std::move(target));
        }
    // Highest priority first, and equal ones keep their registry order: A 5, B 10, C 5 becomes B,
    // A, C.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    return targets;
}

void CrossPromoService::OnInitialize() {
    const auto config = Core::Config() ? Core::Config() : Config::ConfigTools::LoadConfig();
    configNode_ = config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigKey)
                         : nullptr;
    // A missing node is replaced by the defaults, whose waterfall source is empty, so the start
    // ends at the check below with a logged error, after the download limit has been applied.
    if (!configNode_)
        configNode_ = std::make_shared<CrossPromoConfigNode>();
    downloads_->SetMaximumActiveDownloads(configNode_->maximumConcurrentDownloads);
    if (configNode_->waterfallsSource.empty()) {
        Log::Error("Could not initialize Cross-Promotion service. The waterfall source is not set!");
        return;
    }
    waterfallsSource_ =
        Create<IWaterfallsSource>(types_, types_.GetTypeIncludingFormerNames(configNode_->waterfallsSource));
    if (!waterfallsSource_) {
        Log::Error("Could not initialize Cross-Promotion service. The waterfall source instance type is not assignable "
                   "to IWaterfallsSource!");
        return;
    }
    // Set only once the source exists. A start that gave up earlier leaves it null, which tells
    // OnDeinitialize that there are no targets or controllers to stop.
    running_ = std::make_shared<std::atomic<bool>>(true);
    // Targets are created and initialized before the lock is taken, so their code never runs under
    // it; the lock covers only the swap.
    auto impressionTargets = std::make_shared<const ImpressionChain>(CreateTargets<IImpressionTarget>());
    auto clickTargets = std::make_shared<const ClickChain>(CreateTargets<IClickTarget>());
    {
        const std::lock_guard lock(chainLock_);
        impressionTargets_ = std::move(impressionTargets);
        clickTargets_ = std::move(clickTargets);
    }
    adFilter_->Initialize();
    for (const AdUnit unit : ControllerOrder)
        controllers_[IndexOf(unit)]->Initialize();
    // Comes last because the source receives a lookup for the controllers, which have to be
    // initialized before it can use them.
    waterfallsSource_->Initialize([this](AdUnit unit) { return GetAdUnitController(unit); });
}

void CrossPromoService::OnDeinitialize() {
    if (waterfallsSource_)
        waterfallsSource_->Deinitialize();
    if (!running_) {
        configNode_.reset();
        return;
    }
    *running_ = false;
    // The flag is already false here, so runs under way stop at their next check. The chains are
    // moved into locals under the lock, and the targets are then deinitialized without it, leaving
    // them free to call back into ImpressionTargets or ClickTargets.
    std::shared_ptr<const ImpressionChain> impressionTargets;
    std::shared_ptr<const ClickChain> clickTargets;
    {
        const std::lock_guard lock(chainLock_);
        impressionTargets = std::exchange(impressionTargets_, nullptr);
        clickTargets = std::exchange(clickTargets_, nullptr);
        running_.reset();
    }
    // Neither chain can be null here: OnInitialize stores both after setting running_, and the
    // early return above covers a service without that flag.
    for (const auto& target : *impressionTargets)
        target->Deinitialize();
    for (const auto& target : *clickTargets)
        target->Deinitialize();
    for (const AdUnit unit : ControllerOrder)
        controllers_[IndexOf(unit)]->Deinitialize();
    adFilter_->Deinitialize();
    downloads_->StopAllDownloads();
    configNode_.reset();
}

// --- Ads ----------------------------------------------------------------------------------------

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit) {
    const AdUnitConfiguration* configuration = GetAdUnitConfiguration(adUnit);
    return configuration != nullptr ? GetAd(adUnit, configuration->defaultPlacementIdentifier) : nullptr;
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit, const std::string& placement) {
    IAdUnitController* controller = GetAdUnitController(adUnit);
    return controller != nullptr ? controller->GetAdForPlacement(placement) : nullptr;
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit) {
    const AdUnitConfiguration* configuration = GetAdUnitConfiguration(adUnit);
    return configuration != nullptr && IsAdAvailable(adUnit, configuration->defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit, const std::string& placement) {
    // Answered without asking a controller; a unit whose default placement is configured as empty
    // therefore reports no ad.
    if (placement.empty())
        return false;
    IAdUnitController* controller = GetAdUnitController(adUnit);
    return controller != nullptr && controller->IsAdAvailableForPlacement(placement);
}

bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
    return adFilter_ != nullptr && adFilter_->CanShowAd(args);
}

const AdUnitConfiguration* CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) {
    if (!IsKnownAdUnit(adUnit)) {
        Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Specified argument was out of the range of valid values."));
        return nullptr;
    }
    // Before the start (or after the stop) the node's defaults answer.
    static const CrossPromoConfigNode defaults;
    // The returned pointer leads into this node, so it must not be kept beyond OnDeinitialize,
    // which lets go of the node.
    const CrossPromoConfigNode& node = configNode_ ? *configNode_ : defaults;
    return node.ConfigurationOf(adUnit);
}

IAdUnitController* CrossPromoService::GetAdUnitController(AdUnit adUnit) {
    if (!IsKnownAdUnit(adUnit)) {
        Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Specified argument was out of the range of valid values."));
        return nullptr;
    }
    return controllers_[IndexOf(adUnit)].get();
}

void CrossPromoService::ReportUnsupportedAdType(const std::type_info& type) {
    Exceptions::Throw(ArgumentException(Format("Unsupported ad type: {0}", ServiceTypeName(type))));
}

std::vector<std::shared_ptr<IImpressionTarget>> CrossPromoService::ImpressionTargets() const {
    // The list is copied under the lock, so a caller can walk it while the service stops; the
    // targets stay alive but may already be deinitialized.
    const std::lock_guard lock(chainLock_);
    return impressionTargets_ ? *impressionTargets_ : ImpressionChain{};
}

std::vector<std::shared_ptr<IClickTarget>> CrossPromoService::ClickTargets() const {
    const std::lock_guard lock(chainLock_);
    return clickTargets_ ? *clickTargets_ : ClickChain{};
}

// --- Chains -------------------------------------------------------------------------------------

void CrossPromoService::ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info) {
    auto run = std::make_shared<ChainRun>();
    run->unit = adUnit;
    run->info = info;
    {
        // Chain and flag are taken under one lock, so both come from the same start even when a
        // stop happens on another thread.
        const std::lock_guard lock(chainLock_);
        run->impressionTargets = impressionTargets_;
        run->running = running_;
    }
    try {
        // The queue moves on before any target is asked, so the impression uses up its place
        // whether or not a target handles it. An exception here ends the impression before the
        // chain begins.
        if (IAdUnitController* controller = GetAdUnitController(adUnit))
            controller->AdvanceQueue(info.placementIdentifier);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", std::string(error.what()));
        return;
    }
    // Without a start there is no chain; an empty one leads RunImpression directly to its warning.
    if (!run->impressionTargets)
        run->impressionTargets = std::make_shared<const ImpressionChain>();
    RunImpression(std::move(run), 0);
}

// Walks the chain one index per call. With two targets that both answer false it is called with 0,
// 1 and 2, and index 2 logs the warning. Each false answer starts the next target, so a target
// should answer only once. An exception from a target ends the chain here, whereas RunClick goes
// on to the next one.
void CrossPromoService::RunImpression(std::shared_ptr<ChainRun> run, std::size_t index) {
    if (run->Ended())
        return;
    const ImpressionChain& targets = *run->impressionTargets;
    if (index >= targets.size()) {
        Log::Warning("[cp] Could not find suitable target for impression!");
        return;
    }
    try {
        targets[index]->ExecuteImpression(run->unit, run->info, [run, index](bool handled) {
            if (run->Ended())
                return;
            if (!handled)
                RunImpression(run, index + 1);
        });
    } catch (const std::exception& error) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", std::string(error.what()));
    }
}

void CrossPromoService::ExecuteClickAsync(AdUnit adUnit, const DisplayedAdInfo& info, Done done) {
    auto run = std::make_shared<ChainRun>();
    run->unit = adUnit;
    run->info = info;
    // Kept in the run, so the callback survives until the last target has answered, however late
    // that is.
    run->done = std::move(done);
    {
        const std::lock_guard lock(chainLock_);
        run->clickTargets = clickTargets_;
        run->running = running_;
    }
    if (!run->clickTargets)
        run->clickTargets = std::make_shared<const ClickChain>();
    RunClick(std::move(run), 0);
}

void CrossPromoService::RunClick(std::shared_ptr<ChainRun> run, std::size_t index) {
    // Emptying done before calling it makes it run at most once, even if a target answers twice or
    // done leads back here. The lambda refers to the local run and must not outlive this call; the
    // target's callback below therefore holds its own copy.
    const auto finish = [&run] {
        if (auto done = std::exchange(run->done, nullptr))
            done();
    };
    try {
        const ClickChain& targets = *run->clickTargets;
        // A stopped service still calls done, so whoever waits for the click is released.
        if (run->Ended()) {
            finish();
            return;
        }
        if (index >= targets.size()) {
            Log::Warning("[cp] Could not find suitable target for invoking click!");
            finish();
            return;
        }
        // Becomes true when the target returns without throwing, even if its answer is still to
        // come. Only a throw leaves it false, and then the next target is tried outside the
        // handler.
        bool answered = false;
        try {
            targets[index]->ExecuteClick(run->unit, run->info, [run, index](bool handled) {
                if (handled) {
                    if (auto done = std::exchange(run->done, nullptr))
                        done();
                    return;
                }
                RunClick(run, index + 1);
            });
            answered = true;
        } catch (const std::exception& error) {
            Log::WarningFormat("[cp] Error when processing click.\n{0}", std::string(error.what()));
        }
        if (!answered)
            RunClick(run, index + 1);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[cp] Unexpected error while processing click.\n {0}.", std::string(error.what()));
        // Completes the click even after an unexpected error, unless done has already been taken.
        finish();
    }
}

} // namespace Velmora::CrossPromo
