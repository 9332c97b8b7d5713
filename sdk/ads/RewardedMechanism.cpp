/*
 * Chooses between the provider's videos and cross-promotion adverts, and sends the outcomes of
 * both through the same On...Event methods, which raise the public events. `Initialize` hooks up
 * the configuration, `GetConfiguration` may preload an advert, and `ShowRewarded` picks the
 * source. A cross-promotion showing is closed exactly once in `cpRewarded`, by its hidden
 * callback, its failure callback or the time-out. Its advert is then dropped, the outcome raised
 * and a new advert requested.
 */
#include "sdk/ads/RewardedMechanism.h"

#include "core/text/Format.h"
#include "runtime/base/Log.h"

namespace Tarnwick::Oxbrel {

using Velmora::CrossPromo::AdUnit;

// A copy takes only the dependencies. The provider, its connections, the interval, the counters
// and the held advert start at their defaults, so a copy needs its own `SetAdsProvider` and
// `Initialize`.
RewardedMechanism::RewardedMechanism(const RewardedMechanism& other)
    : Runtime::Cloneable<RewardedMechanism>(other), dependencies(other.dependencies) {}

void RewardedMechanism::OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Raise(); }
void RewardedMechanism::OnVideoDisplayEvent(const std::string& placement) { VideoDisplayEvent.Raise(placement); }
void RewardedMechanism::OnVideoSuccessEvent() { VideoSuccessEvent.Raise(); }
void RewardedMechanism::OnVideoFailEvent(const std::string& placement) { VideoFailEvent.Raise(placement); }
void RewardedMechanism::OnVideoCanceledEvent() { VideoCanceledEvent.Raise(); }
void RewardedMechanism::OnVideoClickEvent() { VideoClickEvent.Raise(); }

// The provider is kept as a plain pointer and is not deleted here, so it must stay alive while
// this object uses it. The handlers capture `this`; their connections are kept in
// `providerConnections_`.
void RewardedMechanism::SetAdsProvider(IAdsProvider* provider) {
    if (adsProvider != nullptr || provider == nullptr)
        return;
    adsProvider = provider;
    providerConnections_.emplace_back(provider->VideoCachedSuccessfulEvent().Add([this] { OnVideoCachedSuccessfulEvent(); }));
    providerConnections_.emplace_back(
        provider->VideoDisplayEvent().Add([this](const std::string& placement) { OnVideoDisplayEvent(placement); }));
    providerConnections_.emplace_back(provider->VideoSuccessEvent().Add([this] { OnVideoSuccessEvent(); }));
    providerConnections_.emplace_back(
        provider->VideoFailEvent().Add([this](const std::string& placement) { OnVideoFailEvent(placement); }));
    providerConnections_.emplace_back(provider->VideoCanceledEvent().Add([this] { OnVideoCanceledEvent(); }));
    providerConnections_.emplace_back(provider->VideoClickEvent().Add([this] { OnVideoClickEvent(); }));
}

void RewardedMechanism::Initialize() {
    ListenForConfiguration(dependencies, frameworkConnections_, [this] { GetConfiguration(); },
                           [this] { DeinitializeCrossPromo(); });
}

void RewardedMechanism::GetConfiguration() {
    // The settings are read first because the later tests use the fields passed to that call. With
    // an interval of 0 nothing is preloaded; the advert is then requested on demand by
    // `IsCpRewardedReady`.
    if (ReadCrossPromoSettings(dependencies, "CpRewardedPossibleFirst", "VuxoRewardedInterval", cpRewardedInterval, firstNonCPFired) &&
        cpRewardedInterval > 0 && !cpRewarded.Ad() && firstNonCPFired)
        LoadCpRewarded();
}

void RewardedMechanism::LoadCpRewarded() {
    if (cpRewardedInterval < 0)
        return;
    // Clicks and displays go straight to the shared events, the display with `lastPlacement`
    // because this callback brings no placement of its own. Hidden and failed go through handlers
    // that first check that a showing is open.
    cpRewarded.Hold(dependencies.CrossPromoAd(AdUnit::Rewarded),
                    {[this] { OnVideoClickEvent(); }, [this] { OnVideoDisplayEvent(lastPlacement); },
                     [this] { OnCpHidden(); }, [this] { OnCpShowFailed(); }});
}

void RewardedMechanism::DestroyCpRewarded() { cpRewarded.Drop(); }

void RewardedMechanism::DeinitializeCrossPromo() { DestroyCpRewarded(); }

// Asking has a side effect: an empty slot starts a load, and the answer is the slot's state right
// after that.
bool RewardedMechanism::IsCpRewardedReady() {
    if (!cpRewarded.Ad())
        LoadCpRewarded();
    return cpRewarded.Ready();
}

void RewardedMechanism::ShowCpRewarded() {
    normalAdsCounter = 0;
    const float timeout = dependencies.FullscreenAdTimeout();
    StartRoutine(CpTimeout(cpRewarded.Show(), timeout));
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    // Stored before any advert is shown, since the cross-promotion callbacks report this placement
    // later.
    lastPlacement = placement;
    // With an interval of 3 and the counter at 0, two provider videos raise it to 2; the third
    // request finds 2 + 1 >= 3 and tries cross-promotion. If that is not ready the counter is not
    // reset, so the next request tries again. Readiness is tested last so that a request that is
    // not due loads nothing here.
    if (cpRewardedInterval > 0 && normalAdsCounter + 1 >= cpRewardedInterval && IsCpRewardedReady()) {
        ShowCpRewarded();
        return;
    }
    if (adsProvider != nullptr && adsProvider->IsVideoAvailable(placement)) {
        firstNonCPFired = true;
        ++normalAdsCounter;
        adsProvider->ShowVideo(placement);
        return;
    }
    // Reached when the provider has no video: cross-promotion may step in before its turn, also
    // with an interval of 0, but not with a negative one.
    if (cpRewardedInterval >= 0 && IsCpRewardedReady()) {
        ShowCpRewarded();
        return;
    }
    StartRoutine(FailAtEndOfFrame(placement));
}

// The placement is taken by value because the routine resumes after the caller's string may be
// gone.
Runtime::Routine RewardedMechanism::FailAtEndOfFrame(std::string placement) {
    co_await Runtime::EndOfFrame{};
    OnVideoFailEvent(placement);
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement, bool withCP) {
    if (adsProvider != nullptr && adsProvider->IsVideoAvailable(placement))
        return true;
    // Until the provider has shown a video, or the settings have set this flag, cross-promotion
    // does not count as ready. After that, `withCP` decides whether the question may also start a
    // load.
    if (!firstNonCPFired)
        return false;
    return withCP ? IsCpRewardedReady() : cpRewarded.Ready();
}

bool RewardedMechanism::IsRewardedShowed() { return adsProvider != nullptr && adsProvider->IsVideoShowed(); }

// Only a showing's first outcome counts: an advert that reports hidden twice, or hidden after it
// failed or timed out, pays nothing more.
void RewardedMechanism::OnCpHidden() {
    if (!cpRewarded.EndShowing()) {
        Runtime::WriteLog(Runtime::LogLevel::Warning, "RewardedMechanism :: a cross-promotion close outside its showing is ignored");
        return;
    }
    StartRoutine(FinishCpAtEndOfFrame());
}

void RewardedMechanism::OnCpShowFailed() {
    if (!cpRewarded.EndShowing()) {
        Runtime::WriteLog(Runtime::LogLevel::Warning, "RewardedMechanism :: a cross-promotion failure outside its showing is ignored");
        return;
    }
    StartRoutine(FailCpAtEndOfFrame());
}

Runtime::Routine RewardedMechanism::FinishCpAtEndOfFrame() {
    co_await Runtime::EndOfFrame{};
    FinishCpRewarded();
}

// The advert is dropped before its outcome is raised, so that a request made by a listener never
// shows the spent advert again.
void RewardedMechanism::FinishCpRewarded() {
    // The advert is fetched before the slot is emptied because `grantReward` needs it. Without an
    // advert or a `grantReward` function the showing ends as canceled.
    const auto ad = cpRewarded.Ad();
    const bool granted = ad && dependencies.grantReward && dependencies.grantReward(*ad);
    DestroyCpRewarded();
    if (granted)
        OnVideoSuccessEvent();
    else
        OnVideoCanceledEvent();
    // A listener of the event just raised may already have caused a load, so the slot is checked
    // again before filling it.
    if (!cpRewarded.Ad())
        LoadCpRewarded();
}

Runtime::Routine RewardedMechanism::FailCpAtEndOfFrame() {
    co_await Runtime::EndOfFrame{};
    // Dropped before the event for the same reason as in `FinishCpRewarded`: a listener that asks
    // for another advert must not get the failed one.
    DestroyCpRewarded();
    OnVideoFailEvent(lastPlacement);
    if (!cpRewarded.Ad())
        LoadCpRewarded();
}

Runtime::Routine RewardedMechanism::CpTimeout(std::uint64_t showing, float seconds) {
    co_await Runtime::WaitForSecondsRealtime{seconds};
    // A timer outlives a showing that closed early. If showing 4 has closed and showing 5 is up,
    // the timer of 4 sees a different id and leaves 5 alone.
    if (!cpRewarded.Showing() || cpRewarded.ShowingId() != showing)
        co_return;
    Runtime::WriteLog(Runtime::LogLevel::Warning,
                      Velmora::Format("RewardedMechanism :: the cross-promotion video is still up after {0} s; its showing ends as closed",
                                      seconds));
    (void)cpRewarded.EndShowing();
    // Called directly, as this routine already runs outside `ShowRewarded`. The reward is still
    // decided by `grantReward`, so a timed-out showing can pay.
    FinishCpRewarded();
}

} // namespace Tarnwick::Oxbrel
