/*
 * Answers a request for an interstitial with a cross-promotion one when its turn has come, else
 * with the provider's, else with a cross-promotion one as a fallback, else with a failure event.
 * normalAdsCounter counts the provider's adverts since the last cross-promotion one and so sets
 * the turn. Both sources end in the same events, so a listener need not know which was up. A
 * cross-promotion showing ends by close, failure or time-out, and the first of these to end it
 * decides the outcome.
 */
#include "sdk/ads/InterstitialMechanism.h"

#include "core/text/Format.h"
#include "runtime/base/Log.h"

namespace Tarnwick::Oxbrel {

using Velmora::CrossPromo::AdUnit;

InterstitialMechanism::InterstitialMechanism(const InterstitialMechanism& other)
    : Runtime::Cloneable<InterstitialMechanism>(other), dependencies(other.dependencies) {}

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
    // Subscribing to the same provider again would relay each of its events twice.
    if (adsProvider != nullptr || provider == nullptr)
        return;
    adsProvider = provider;
    providerConnections_.emplace_back(provider->EndOfAdEvent().Add([this] { OnProviderClosed(); }));
    providerConnections_.emplace_back(provider->InterstitialClickedEvent().Add([this] { InterstitialClickEvent.Raise(); }));
    providerConnections_.emplace_back(provider->InterstitialDisplayEvent().Add(
        [this](const std::string& placement) { InterstitialDisplayEvent.Raise(placement); }));
    providerConnections_.emplace_back(provider->AdFailEvent().Add([this] { InterstitialFailEvent.Raise(); }));
}

void InterstitialMechanism::Initialize() {
    ListenForConfiguration(dependencies, frameworkConnections_, [this] { GetConfiguration(); },
                           [this] { DeinitializeCrossPromo(); });
}

void InterstitialMechanism::GetConfiguration() {
    // Preloads only when turns are configured, no advert is held yet and firstNonCPFired is set;
    // otherwise IsCpInterstitalReady loads on demand.
    if (ReadCrossPromoSettings(dependencies, "CpInterstitialPossibleFirst", "VuxoInterstitialInterval", cpInterstitialInterval, firstNonCPFired) &&
        cpInterstitialInterval > 0 && !cpInterstitial.Ad() && firstNonCPFired)
        LoadCpInterstitial();
}

void InterstitialMechanism::LoadCpInterstitial() {
    // Only a negative interval switches cross-promotion off: at 0 it gets no turns but still
    // serves as the fallback in ShowInterstitial.
    if (cpInterstitialInterval < 0)
        return;
    cpInterstitial.Hold(dependencies.CrossPromoAd(AdUnit::Interstitial),
                        {[this] { InterstitialClickEvent.Raise(); }, [this] { OnCpShown(); },
                         [this] { OnCpHidden(); }, [this] { OnCpShowFailed(); }});
}

void InterstitialMechanism::DestroyCpInterstitial() { cpInterstitial.Drop(); }

void InterstitialMechanism::DeinitializeCrossPromo() { DestroyCpInterstitial(); }

bool InterstitialMechanism::IsCpInterstitalReady() {
    if (!cpInterstitial.Ad())
        LoadCpInterstitial();
    return cpInterstitial.Ready();
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (adsProvider != nullptr)
        adsProvider->StartCachingInterstitial();
}

void InterstitialMechanism::ShowCpInterstitial() {
    normalAdsCounter = 0;
    const float timeout = dependencies.FullscreenAdTimeout();
    // Show returns the number of this showing, which CpTimeout compares after its wait.
    StartRoutine(CpTimeout(cpInterstitial.Show(), timeout));
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement = placement;
    // With interval 3, two provider adverts bring the counter to 2, and 2 + 1 >= 3 gives the third
    // request to cross-promotion. If that advert is not ready, the provider serves and the counter
    // goes on to 3, so the next request tries again.
    if (cpInterstitialInterval > 0 && normalAdsCounter + 1 >= cpInterstitialInterval && IsCpInterstitalReady()) {
        firstNonCPFired = true;
        ShowCpInterstitial();
        return;
    }
    if (adsProvider != nullptr && adsProvider->IsInterstitialReady(placement)) {
        ++normalAdsCounter;
        adsProvider->ShowAdWithLocation(placement);
        return;
    }
    if (cpInterstitialInterval >= 0 && IsCpInterstitalReady()) {
        ShowCpInterstitial();
        return;
    }
    StartRoutine(FailAtEndOfFrame());
}

Runtime::Routine InterstitialMechanism::FailAtEndOfFrame() {
    co_await Runtime::EndOfFrame{};
    InterstitialFailEvent.Raise();
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    if (adsProvider != nullptr && adsProvider->IsInterstitialReady(placement))
        return true;
    // Until firstNonCPFired is set, a cross-promotion advert alone does not count as ready, though
    // ShowInterstitial may still fall back on it.
    return firstNonCPFired && IsCpInterstitalReady();
}

// A banner hidden for a cross-promotion interstitial comes back with the next close.
void InterstitialMechanism::OnProviderClosed() {
    if (showBannerAgain) {
        // Cleared before the callback, so one hidden banner is restored once.
        showBannerAgain = false;
        if (dependencies.showBanner)
            dependencies.showBanner();
    }
    InterstitialCloseEvent.Raise();
}

void InterstitialMechanism::OnCpShown() {
    if (dependencies.bannerOnScreen && dependencies.bannerOnScreen()) {
        if (dependencies.hideBanner)
            dependencies.hideBanner();
        showBannerAgain = true;
    }
    InterstitialDisplayEvent.Raise(lastPlacement);
}

void InterstitialMechanism::OnCpHidden() {
    // After CpTimeout has ended the showing, a late close finds none to end and must not raise a
    // second close event.
    if (!cpInterstitial.EndShowing()) {
        Runtime::WriteLog(Runtime::LogLevel::Warning,
                          "InterstitialMechanism :: a cross-promotion close outside its showing is ignored");
        return;
    }
    StartRoutine(CloseCpAtEndOfFrame());
}

void InterstitialMechanism::OnCpShowFailed() {
    if (!cpInterstitial.EndShowing()) {
        Runtime::WriteLog(Runtime::LogLevel::Warning,
                          "InterstitialMechanism :: a cross-promotion failure outside its showing is ignored");
        return;
    }
    StartRoutine(FailCpAtEndOfFrame());
}

Runtime::Routine InterstitialMechanism::CloseCpAtEndOfFrame() {
    // Waiting for the end of the frame keeps the advert from being destroyed inside its own
    // callback.
    co_await Runtime::EndOfFrame{};
    CloseCpInterstitial();
}

void InterstitialMechanism::CloseCpInterstitial() {
    DestroyCpInterstitial();
    OnProviderClosed();
}

Runtime::Routine InterstitialMechanism::FailCpAtEndOfFrame() {
    co_await Runtime::EndOfFrame{};
    DestroyCpInterstitial();
    InterstitialFailEvent.Raise();
}

Runtime::Routine InterstitialMechanism::CpTimeout(std::uint64_t showing, float seconds) {
    co_await Runtime::WaitForSecondsRealtime{seconds};
    // The advert may have closed and another begun during the wait: the timer of showing 4 must
    // not end showing 5.
    if (!cpInterstitial.Showing() || cpInterstitial.ShowingId() != showing)
        co_return;
    Runtime::WriteLog(
        Runtime::LogLevel::Warning,
        Velmora::Format("InterstitialMechanism :: the cross-promotion interstitial is still up after {0} s; its showing ends as closed",
                        seconds));
    (void)cpInterstitial.EndShowing();
    // The showing is already ended, so a late close from the advert is ignored. This runs from a
    // timer and not from the advert's callback, so it need not wait for the end of the frame.
    CloseCpInterstitial();
}

} // namespace Tarnwick::Oxbrel
