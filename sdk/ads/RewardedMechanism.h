#pragma once

#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "runtime/ui/UiBehaviour.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/ads/MechanismSupport.h"

#include <string>
#include <vector>

namespace Tarnwick::Oxbrel {

// Decides for every rewarded request whether the mediation provider's video or a cross-promotion
// rewarded advert is shown, and reports either through one set of events. "VuxoRewardedInterval"
// N > 0: every N-th request tries cross-promotion first; 0: cross-promotion only when the
// provider has no video; < 0: never. Outcomes never come inside `ShowRewarded`. A cross-promotion
// showing that stays up longer than the full-screen time-out ends as closed. Main thread.
class RewardedMechanism : public Runtime::Cloneable<RewardedMechanism> {
public:
    template <typename... Args> using Event = Runtime::UI::UiEvent<Args...>;

    Event<> VideoCachedSuccessfulEvent;
    Event<const std::string&> VideoDisplayEvent;
    Event<> VideoSuccessEvent;
    Event<const std::string&> VideoFailEvent;
    Event<> VideoCanceledEvent;
    Event<> VideoClickEvent;

    MechanismDependencies dependencies;

    RewardedMechanism() = default;
    RewardedMechanism(const RewardedMechanism& other);

    virtual void OnVideoCachedSuccessfulEvent();
    virtual void OnVideoDisplayEvent(const std::string& placement);
    virtual void OnVideoSuccessEvent();
    virtual void OnVideoFailEvent(const std::string& placement);
    virtual void OnVideoCanceledEvent();
    virtual void OnVideoClickEvent();

    // Accepted only when none is set yet.
    void SetAdsProvider(IAdsProvider* provider);
    [[nodiscard]] IAdsProvider* AdsProvider() const { return adsProvider; }

    void Initialize();
    void GetConfiguration();
    void ShowRewarded(const std::string& placement);
    [[nodiscard]] bool IsRewardedReady(const std::string& placement, bool withCP);
    [[nodiscard]] bool IsRewardedShowed();
    [[nodiscard]] bool IsCpRewardedReady();
    void DeinitializeCrossPromo();

    [[nodiscard]] int CpRewardedInterval() const { return cpRewardedInterval; }
    [[nodiscard]] int NormalAdsCounter() const { return normalAdsCounter; }
    [[nodiscard]] bool FirstNonCPFired() const { return firstNonCPFired; }

private:
    void LoadCpRewarded();
    void DestroyCpRewarded();
    void ShowCpRewarded();
    void FinishCpRewarded();
    void OnCpHidden();
    void OnCpShowFailed();
    Runtime::Routine FinishCpAtEndOfFrame();
    Runtime::Routine FailCpAtEndOfFrame();
    Runtime::Routine FailAtEndOfFrame(std::string placement);
    Runtime::Routine CpTimeout(std::uint64_t showing, float seconds);

    IAdsProvider* adsProvider = nullptr;
    CrossPromoSlot cpRewarded;
    int cpRewardedInterval = 0;
    int normalAdsCounter = 0;
    bool firstNonCPFired = false;
    std::string lastPlacement;

    std::vector<Velmora::ScopedConnection> providerConnections_;
    std::vector<Velmora::ScopedConnection> frameworkConnections_;
};

} // namespace Tarnwick::Oxbrel
