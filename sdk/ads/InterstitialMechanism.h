#pragma once

#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "runtime/ui/UiBehaviour.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/ads/MechanismSupport.h"

#include <string>
#include <vector>

namespace Tarnwick::Oxbrel {

// The rewarded mechanism's twin for interstitials ("VuxoInterstitialInterval" as its interval),
// which also hides a visible banner while a cross-promotion interstitial is up and brings it back
// after. Nothing to show fails a frame later, never inside `ShowInterstitial`. Main thread.
class InterstitialMechanism : public Runtime::Cloneable<InterstitialMechanism> {
public:
    template <typename... Args> using Event = Runtime::UI::UiEvent<Args...>;

    Event<> InterstitialCloseEvent;
    Event<const std::string&> InterstitialDisplayEvent;
    Event<> InterstitialClickEvent;
    Event<> InterstitialFailEvent;

    MechanismDependencies dependencies;

    InterstitialMechanism() = default;
    InterstitialMechanism(const InterstitialMechanism& other);

    // Accepted only when none is set yet.
    void SetAdsProvider(IAdsProvider* provider);
    [[nodiscard]] IAdsProvider* AdsProvider() const { return adsProvider; }

    void Initialize();
    void GetConfiguration();
    void ShowInterstitial(const std::string& placement);
    [[nodiscard]] bool IsInterstitialReady(const std::string& placement);
    void StartCachingInterstitial();
    [[nodiscard]] bool IsCpInterstitalReady();
    void DeinitializeCrossPromo();

    [[nodiscard]] int CpInterstitialInterval() const { return cpInterstitialInterval; }
    [[nodiscard]] int NormalAdsCounter() const { return normalAdsCounter; }
    [[nodiscard]] bool FirstNonCPFired() const { return firstNonCPFired; }

private:
    void LoadCpInterstitial();
    void DestroyCpInterstitial();
    void ShowCpInterstitial();
    void OnProviderClosed();
    void OnCpShown();
    void OnCpHidden();
    void OnCpShowFailed();
    void CloseCpInterstitial();
    Runtime::Routine CloseCpAtEndOfFrame();
    Runtime::Routine FailCpAtEndOfFrame();
    Runtime::Routine FailAtEndOfFrame();
    Runtime::Routine CpTimeout(std::uint64_t showing, float seconds);

    IAdsProvider* adsProvider = nullptr;
    CrossPromoSlot cpInterstitial;
    int cpInterstitialInterval = 0;
    int normalAdsCounter = 0;
    bool firstNonCPFired = false;
    bool showBannerAgain = false;
    std::string lastPlacement;

    std::vector<Velmora::ScopedConnection> providerConnections_;
    std::vector<Velmora::ScopedConnection> frameworkConnections_;
};

} // namespace Tarnwick::Oxbrel
