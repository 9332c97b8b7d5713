/*
 * Drives the IronSource mediation SDK behind the IAdsProvider contract: calls from the game go to
 * mediation_, and the SDK's callbacks come back through Listener to handlers that update the state
 * and raise the contract's events. Initialize must come first, and loads and full-screen shows are
 * held back until OnInitializationCompleted sets ironSourceInitialized. Each full-screen showing
 * gets a number and a time-out, so a timer left from an earlier showing cannot end a later one.
 * Interstitials and banners are loaded from here, with retries, while rewarded videos are only
 * asked whether they are available.
 */
#include "sdk/ads/IronSourceProvider.h"

#include "core/Core.h"
#include "core/text/Format.h"
#include "core/utility/ThreadUtility.h"
#include "plugins/ironsource/IronSourcePlugin.h"
#include "plugins/support/PluginBridges.h"
#include "runtime/base/Log.h"
#include "runtime/prefs/PreferencesStore.h"
#include "runtime/time/Time.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/privacy/IConsentService.h"
#include "sdk/ads/MechanismSupport.h"

#include <charconv>
#include <cmath>

namespace Tarnwick::Oxbrel {

using NativePlugins::IIronSourceMediation;
using Velmora::Utility::ThreadUtility;

namespace {

void Info(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Info, line); }
void Warn(const std::string& line) { Runtime::WriteLog(Runtime::LogLevel::Warning, line); }

// Seconds that FinishVideo waits for a late reward when "reward_wait_time" is empty or unusable.
constexpr float DefaultRewardWaitTime = 3.0f;

// Turns "my-ad_source 1" into "myadsource1".
std::string WithoutSeparators(std::string text) {
    std::erase_if(text, [](char c) { return c == '-' || c == '_' || c == ' '; });
    return text;
}

} // namespace

// The SDK holds its listener beyond the provider's life: callbacks after the provider is gone
// reach nobody. The owner pointer is only read and cleared on the main thread.
class IronSourceProvider::Listener final : public NativePlugins::IIronSourceListener {
public:
    explicit Listener(IronSourceProvider* owner) : owner_(owner) {}
    // Called when the provider dies and when Initialize replaces the listener; from then on the
    // owner_ checks drop each callback.
    void Forget() { owner_ = nullptr; }

    void onSdkInitializationCompleted() override { Call(&IronSourceProvider::OnInitializationCompleted); }
    // Impressions may arrive on another thread, where owner_ must not be touched. They are then
    // queued for the main thread with a copy of the data, because the reference need not outlive
    // this call.
    void onImpressionDataReady(const NativePlugins::ImpressionData& data) override {
        if (ThreadUtility::IsMainThread()) {
            if (owner_)
                owner_->OnImpression(data);
            return;
        }
        // The queued work holds a strong reference, so the listener outlives the wait even if the
        // SDK lets go of it. Without self_, which Initialize fills in, the impression would be
        // dropped here.
        auto self = std::static_pointer_cast<Listener>(self_.lock());
        if (!self)
            return;
        ThreadUtility::ExecuteOnMainThread([self, data] {
            // Checked only now, on the main thread, since the provider may have gone while the
            // work was queued.
            if (self->owner_)
                self->owner_->OnImpression(data);
        });
    }
    void onSegmentReceived(const std::string& segmentName) override {
        Info("IronSourceProvider :: onSegmentReceivedEvent :: " + segmentName);
    }
    void onRewardedVideoAdOpened() override { Call(&IronSourceProvider::OnRewardedOpened); }
    void onRewardedVideoAdRewarded(const std::string& placement) override {
        if (owner_)
            owner_->OnRewardedRewarded(placement);
    }
    void onRewardedVideoAdClosed() override { Call(&IronSourceProvider::OnRewardedClosed); }
    void onRewardedVideoAvailabilityChanged(bool available) override {
        if (owner_)
            owner_->OnRewardedAvailabilityChanged(available);
    }
    void onRewardedVideoAdStarted() override { Info("IronSourceProvider :: VideoStartEvent"); }
    void onRewardedVideoAdEnded() override { Info("IronSourceProvider :: VideoEndEvent"); }
    void onRewardedVideoAdShowFailed(const std::string&) override { Call(&IronSourceProvider::OnRewardedShowFailed); }
    void onInterstitialAdReady() override { Call(&IronSourceProvider::OnInterstitialReady); }
    void onInterstitialAdLoadFailed(const std::string&) override { Call(&IronSourceProvider::OnInterstitialLoadFailed); }
    void onInterstitialAdOpened() override { Call(&IronSourceProvider::OnInterstitialOpened); }
    void onInterstitialAdShowSucceeded() override { Info("IronSourceProvider :: OnInterstitialAdShowSucceeded"); }
    void onInterstitialAdShowFailed(const std::string&) override { Call(&IronSourceProvider::OnInterstitialShowFailed); }
    void onInterstitialAdClicked() override {
        Info("IronSourceProvider :: OnInterstitialAdClicked");
        if (owner_)
            owner_->InterstitialClickedEvent().Raise();
    }
    void onInterstitialAdClosed() override { Call(&IronSourceProvider::OnInterstitialClosed); }
    void onBannerAdLoaded() override { Call(&IronSourceProvider::OnBannerLoaded); }
    void onBannerAdLoadFailed(const std::string&) override { Call(&IronSourceProvider::OnBannerLoadFailed); }
    void onBannerAdClicked() override {
        if (owner_)
            owner_->ClickOnBannerEvent().Raise(AdMediationName);
    }
    void onBannerAdScreenPresented() override {}
    void onBannerAdScreenDismissed() override {}
    void onBannerAdLeftApplication() override {}

    // Weak, because a strong reference to itself would keep the listener alive for good.
    std::weak_ptr<NativePlugins::IIronSourceListener> self_;

private:
    // Takes handlers without arguments; callbacks that pass something on make the same owner_
    // check themselves.
    void Call(void (IronSourceProvider::*handler)()) {
        if (owner_)
            (owner_->*handler)();
    }
    IronSourceProvider* owner_;
};

// Of the provider's own state only the dependencies are copied. The mediation handle, the listener
// and the showing state are not, so a clone needs its own Initialize.
IronSourceProvider::IronSourceProvider(const IronSourceProvider& other)
    : Runtime::Cloneable<IronSourceProvider>(other), AdsProviderEvents(other), dependencies(other.dependencies) {}

IronSourceProvider::~IronSourceProvider() {
    if (listener_)
        listener_->Forget();
}

// An unset reader gives an empty string, which callers treat like a key without a value.
std::string IronSourceProvider::Parameter(const std::string& key) const {
    return dependencies.getParameter ? dependencies.getParameter(key) : std::string();
}

std::string IronSourceProvider::LocalParameter(const std::string& key) const {
    return dependencies.getLocalParameter ? dependencies.getLocalParameter(key) : std::string();
}

// An injected service goes before the registered one. The result can still be null, so
// OnImpression checks it.
Velmora::Firebase::IFirebaseService* IronSourceProvider::Analytics() const {
    return dependencies.analytics != nullptr ? dependencies.analytics
                                             : Velmora::Core::GetService<Velmora::Firebase::IFirebaseService>();
}

// A missing key counts from 0. The amount may be negative: OnRewardedShowFailed passes -1 to take
// back the 1 that ShowVideo added.
void IronSourceProvider::AddToCounter(const char* key, int amount) {
    auto& store = Runtime::PreferencesStore::Instance();
    store.SetInt(key, store.GetInt(key, 0) + amount);
}

// Only writes a warning, also when there is no consent service; its callers go on whatever the
// answer is.
void IronSourceProvider::CheckConsent() const {
    const auto* consents = Velmora::Core::GetService<Velmora::Privacy::IConsentService>();
    if (consents == nullptr ||
        consents->GetConsentStatus(Velmora::Privacy::ConsentType::AdvertisingIdentifier) !=
            Velmora::Privacy::ConsentStatus::Granted)
        Warn("Advertising identifier consent not granted!");
}

// --- Start-up -----------------------------------------------------------------------------------

void IronSourceProvider::Initialize(bool autoInterstitialCaching) {
    Info("START Init IronSource");
    interstitialCaching = autoInterstitialCaching;
    const auto appKey = LocalParameter("IronSource_id");
    mediation_ = NativePlugins::PluginBridges::Get<IIronSourceMediation>();
    if (appKey.empty() || mediation_ == nullptr) {
        Runtime::WriteLog(Runtime::LogLevel::Error,
                          appKey.empty() ? "IronSourceProvider :: no \"IronSource_id\" is set: adverts stay off"
                                         : "IronSourceProvider :: the mediation plug-in is missing: adverts stay off");
        // Needed when the plug-in is there but the key is not: the null handle is what makes later
        // loads and full-screen shows turn back.
        mediation_ = nullptr;
        return;
    }
    if (auto* adQuality = NativePlugins::PluginBridges::Get<NativePlugins::IIronSourceAdQuality>())
        adQuality->getInstance().initialize(appKey);
    if (dependencies.impressionTracker != nullptr)
        dependencies.impressionTracker->Initialize();
    // The segment, listener, consent, user id and test-suite flag are all handed over before init,
    // so the SDK starts with them and its completion callback finds a listener.
    SetSegment();
    mediation_->setClientSideCallbacks(true);
    // On a repeated Initialize the SDK may still hold the old listener, which would otherwise go
    // on reporting to this provider beside the new one.
    if (listener_)
        listener_->Forget();
    listener_ = std::make_shared<Listener>(this);
    listener_->self_ = listener_;
    mediation_->setListener(listener_);
    isBannerVisible = bannerShowed = isBannerCaching = false;
    // SetConsent only stores its value, so this is where it reaches the SDK.
    ChangeConsent(consent);
    if (dependencies.attributionUserId)
        if (const auto userId = dependencies.attributionUserId(); !userId.empty())
            mediation_->setUserId(userId);
    auto testSuite = Parameter("IS_TEST_SUITE_ON");
    // Makes "true" and "True" work like "TRUE". The cast matters because toupper is undefined for
    // negative char values.
    for (auto& c : testSuite)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (testSuite == "TRUE")
        mediation_->setMetaData("is_test_suite", "enable");
    mediation_->shouldTrackNetworkState(true);
    mediation_->init(appKey);
    Info("END Init IronSource");
}

void IronSourceProvider::OnInitializationCompleted() {
    Info("IronSourceProvider :: CompleteIronSourceInitialization");
    // Set before the first load is scheduled, since LoadInterstitial turns back without it.
    ironSourceInitialized = true;
    if (interstitialCaching)
        StartRoutine(LoadInterstitialAtEndOfFrame());
}

Runtime::Routine IronSourceProvider::LoadInterstitialAtEndOfFrame() {
    co_await Runtime::EndOfFrame{};
    LoadInterstitial();
}

void IronSourceProvider::SetSegment() {
    NativePlugins::IronSourceSegment segment;
    for (const char* n : {"1", "2", "3"}) {
        const auto key = Parameter(std::string(CustomSegmentNamePrefix) + n);
        const auto value = Parameter(std::string(CustomSegmentValuePrefix) + n);
        // A pair counts only when both halves are set: a name under "2" without a value under "2"
        // is left out, and pairs 1 and 3 still go in.
        if (!key.empty() && !value.empty())
            segment.customs.emplace_back(key, value);
    }
    const int memory = dependencies.systemMemoryMegabytes ? dependencies.systemMemoryMegabytes() : 0;
    segment.customs.emplace_back("RAMMemory", std::to_string(memory));
    auto& store = Runtime::PreferencesStore::Instance();
    if (store.HasKey("QVSDK_ad_source"))
        segment.customs.emplace_back("AdSource", WithoutSeparators(store.GetString("QVSDK_ad_source")));
    // The conditional binds more loosely than ||, so either stored flag being 1 gives 1, and
    // neither gives 0.
    segment.isPaying = store.GetInt("QV_HAVE_PURCHASE", 0) == 1 || store.GetInt("QV_HAVE_SUBSCRIPTION", 0) == 1 ? 1 : 0;
    mediation_->setSegment(segment);
}

void IronSourceProvider::SetConsent(bool hasConsent) { consent = hasConsent; }

// Uses mediation_ without a check, so it may run only once Initialize has found the plug-in. The
// "do_not_sell" flag is the reverse of the consent: true sends "false".
void IronSourceProvider::ChangeConsent(bool value) {
    if (value)
        if (auto* settings = NativePlugins::PluginBridges::Get<NativePlugins::IAudienceNetworkAdSettings>())
            settings->setDataProcessingOptions({});
    consent = value;
    if (auto* adQuality = NativePlugins::PluginBridges::Get<NativePlugins::IIronSourceAdQuality>())
        adQuality->getInstance().setUserConsent(value);
    mediation_->setConsent(value);
    mediation_->setMetaData("do_not_sell", value ? "false" : "true");
}

void IronSourceProvider::OnApplicationPause(bool paused) {
    if (mediation_ != nullptr)
        mediation_->onApplicationPause(paused);
}

// --- Interstitials ------------------------------------------------------------------------------

void IronSourceProvider::LoadInterstitial() {
    CheckConsent();
    if (!ironSourceInitialized || mediation_ == nullptr)
        return;
    // One load runs at a time. A request within ResetAdsCacheTime of the last is dropped; after
    // that the earlier load is taken as lost, so a callback that never came cannot block loading
    // for good.
    if (whileCachingInterstitial) {
        if (Runtime::Time::realtimeSinceStartup() - lastInterstitialCacheTime < ResetAdsCacheTime)
            return;
        whileCachingInterstitial = false;
    }
    Info("IronSourceProvider :: LoadInterstitial");
    GetInterstitialRequestEvent().Raise();
    // Set before the SDK is called, so a result reported inside loadInterstitial clears the flag
    // and is not overwritten afterwards.
    whileCachingInterstitial = true;
    lastInterstitialCacheTime = Runtime::Time::realtimeSinceStartup();
    mediation_->loadInterstitial();
}

void IronSourceProvider::OnInterstitialReady() {
    // The next failure starts again from the shortest delay.
    retryInterstitialAttempt = 0.0f;
    whileCachingInterstitial = false;
    InterstitialCachedSuccessfulEvent().Raise();
}

void IronSourceProvider::OnInterstitialLoadFailed() {
    whileCachingInterstitial = false;
    InterstitialCachedFailEvent().Raise();
    retryInterstitialAttempt += 1.0f;
    // One retry waits at a time. A failure of a load started elsewhere meanwhile still raises the
    // attempt count, so it lengthens the delay after this one.
    if (interstitialRetryPending_) {
        Info("IronSourceProvider :: an interstitial retry is already pending");
        return;
    }
    interstitialRetryPending_ = true;
    // The delay doubles with every second failure in a row: attempt 1 waits about 1.4 s, attempt 2
    // waits 2 s, attempt 4 waits 4 s and attempt 6 waits 8 s.
    StartRoutine(RetryInterstitial(std::pow(2.0f, retryInterstitialAttempt * 0.5f)));
}

Runtime::Routine IronSourceProvider::RetryInterstitial(float seconds) {
    co_await Runtime::WaitForSecondsRealtime{seconds};
    // Cleared before loading, so that a failure of this load can schedule the next retry.
    interstitialRetryPending_ = false;
    LoadInterstitial();
}

void IronSourceProvider::StartCachingInterstitial() {
    CheckConsent();
    if (mediation_ != nullptr && !mediation_->isInterstitialReady())
        LoadInterstitial();
}

bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
    CheckConsent();
    if (!ironSourceInitialized || mediation_ == nullptr)
        return false;
    const bool capped = mediation_->isInterstitialPlacementCapped(placement);
    const bool ready = mediation_->isInterstitialReady();
    if (!capped && ready)
        return true;
    // Asking has a side effect: with nothing loaded it starts a load, so a later call can succeed.
    // An advert that is loaded but capped for this placement gives false without a load.
    if (!ready)
        LoadInterstitial();
    return false;
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
    CheckConsent();
    if (!ironSourceInitialized || mediation_ == nullptr || isAdShow)
        return;
    if (!mediation_->isInterstitialPlacementCapped(placement) && mediation_->isInterstitialReady()) {
        lastInterstitialPlacement = placement;
        // The flag and the time-out are in place before the SDK shows anything, so a close or
        // failure reported at once finds the showing it belongs to. The flag also refuses a second
        // show while one is up.
        isAdShow = true;
        StartRoutine(InterstitialTimeout(++interstitialShowing_, FullscreenAdTimeout(LocalParameter("fullscreen_ad_timeout"))));
        mediation_->showInterstitial(placement);
    } else {
        // No event tells the caller that nothing was shown, which is why InterstitialMechanism
        // asks IsInterstitialReady first.
        LoadInterstitial();
    }
}

void IronSourceProvider::OnInterstitialOpened() { InterstitialDisplayEvent().Raise(lastInterstitialPlacement); }

void IronSourceProvider::OnInterstitialClosed() {
    Info("IronSourceProvider :: OnInterstitialAdClosed");
    // A cleared flag means the time-out or a failure has already ended this showing, so
    // EndOfAdEvent is not raised twice.
    if (!isAdShow)
        return;
    isAdShow = false;
    EndOfAdEvent().Raise();
    LoadInterstitial();
}

void IronSourceProvider::OnInterstitialShowFailed() {
    if (!isAdShow)
        return;
    // Cleared before the event, so a subscriber that asks for another interstitial is not refused
    // by the guard in ShowAdWithLocation.
    isAdShow = false;
    AdFailEvent().Raise();
    LoadInterstitial();
}

// --- Rewarded videos ----------------------------------------------------------------------------

void IronSourceProvider::OnGetVideoRequestEvent() { GetVideoRequestEvent().Raise(); }
void IronSourceProvider::OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent().Raise(); }
void IronSourceProvider::OnVideoCachedFailEvent() { VideoCachedFailEvent().Raise(); }
void IronSourceProvider::OnVideoClickEvent() { VideoClickEvent().Raise(); }
void IronSourceProvider::OnVideoDisplayEvent() { VideoDisplayEvent().Raise(lastRewardedPlacement); }

void IronSourceProvider::OnRewardedAvailabilityChanged(bool available) {
    Info(std::string("IronSourceProvider :: VideoAvailabilityChangedEvent :: ") + (available ? "True" : "False"));
    if (available)
        OnVideoCachedSuccessfulEvent();
    else
        OnVideoCachedFailEvent();
}

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
    CheckConsent();
    if (!ironSourceInitialized || mediation_ == nullptr)
        return false;
    // Unlike IsInterstitialReady, this starts no load.
    return mediation_->isRewardedVideoAvailable() && !mediation_->isRewardedVideoPlacementCapped(placement);
}

bool IronSourceProvider::IsVideoShowed() { return isVideoShowed; }

void IronSourceProvider::ShowVideo(const std::string& placement) {
    CheckConsent();
    if (!ironSourceInitialized || mediation_ == nullptr)
        return;
    Info("IronSourceProvider :: ShowVideoForCoin :: " + placement);
    // Stored before the availability check, so the failure event names this placement too.
    lastRewardedPlacement = placement;
    if (IsVideoAvailable(placement)) {
        isVideoShowed = true;
        OnGetVideoRequestEvent();
        wasRewarded = false;
        // The new number makes timers of earlier videos stand down. The flags around it are reset
        // before showRewardedVideo, because the SDK's callbacks are judged by them.
        ++showing_;
        outcomePending_ = true;
        opened_ = closed_ = false;
        AddToCounter(ShowedVideoKey, 1);
        StartRoutine(RewardedTimeout(showing_, FullscreenAdTimeout(LocalParameter("fullscreen_ad_timeout"))));
        mediation_->showRewardedVideo(placement);
        Info("IronSourceProvider :: showRewardedVideo OK");
    } else {
        Info("IronSourceProvider :: showRewardedVideo FAIL");
        StartRoutine(FailVideoAtEndOfFrame());
    }
}

Runtime::Routine IronSourceProvider::FailVideoAtEndOfFrame() {
    // The failure comes after ShowVideo has returned, so the caller has time to finish its own
    // set-up.
    co_await Runtime::EndOfFrame{};
    VideoFailEvent().Raise(lastRewardedPlacement);
}

void IronSourceProvider::OnRewardedOpened() {
    Info("IronSourceProvider :: RewardedVideoAdOpenedEvent");
    // Only a showing that still awaits its outcome is marked as opened, and OnRewardedRewarded
    // accepts no reward without that mark.
    if (outcomePending_)
        opened_ = true;
    OnVideoDisplayEvent();
}

void IronSourceProvider::OnRewardedRewarded(const std::string& placement) {
    Info("IronSourceProvider :: RewardedVideoAdRewardedEvent :: " + placement);
    // A reward counts once, for a video that has opened, is not yet settled and was asked for
    // under this placement. Accepting it only sets wasRewarded; FinishVideo or RewardedTimeout
    // raises the event.
    if (!outcomePending_ || !opened_ || wasRewarded || placement != lastRewardedPlacement) {
        Warn("IronSourceProvider :: a reward outside its showing pays nothing (" + placement + ")");
        return;
    }
    wasRewarded = true;
}

void IronSourceProvider::OnRewardedClosed() {
    Info("IronSourceProvider :: RewardedVideoAdClosedEvent");
    isVideoShowed = false;
    // A repeated close, or one after the time-out, must not start a second FinishVideo.
    if (!outcomePending_ || closed_)
        return;
    closed_ = true;
    StartRoutine(FinishVideo(showing_));
}

// A reward reported before the close pays 1 s after it; one that comes later still pays when it
// comes within the reward wait time, since networks report the reward after the close too.
Runtime::Routine IronSourceProvider::FinishVideo(std::uint64_t showing) {
    if (wasRewarded) {
        co_await Runtime::WaitForSecondsRealtime{1.0f};
    } else {
        float wait = DefaultRewardWaitTime;
        const auto text = LocalParameter("reward_wait_time");
        float parsed = 0.0f;
        // The whole text must be a finite number of at least 0: "2.5" gives 2.5 s, while an empty
        // text, "2s", "-1" and "inf" all keep the 3 s default.
        if (const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
            error == std::errc() && end == text.data() + text.size() && std::isfinite(parsed) && parsed >= 0.0f)
            wait = parsed;
        const double until = Runtime::Time::realtimeSinceStartup() + wait;
        // Ends at whichever comes first. With the default wait and a close at 100 s, a reward at
        // 101.2 s ends it then; without one it ends at 103 s and the video counts as cancelled.
        co_await Runtime::WaitUntil{[this, until] {
            return wasRewarded || Runtime::Time::realtimeSinceStartup() >= until;
        }};
    }
    // Another ShowVideo or a failure may have come during the wait, and then this showing has
    // nothing left to report.
    if (showing != showing_ || !outcomePending_)
        co_return;
    // Cleared before the event: a subscriber may start the next video at once, and clearing it
    // afterwards would wipe out that video's pending outcome.
    outcomePending_ = false;
    RaiseVideoOutcome();
}

void IronSourceProvider::RaiseVideoOutcome() {
    if (wasRewarded) {
        VideoSuccessEvent().Raise();
    } else {
        AddToCounter(CanceledVideoKey, 1);
        VideoCanceledEvent().Raise();
    }
}

// A showing the SDK never closes would hold the game under its advert: after the full-screen
// time-out it ends as closed, and the SDK's late callbacks for it are ignored.
Runtime::Routine IronSourceProvider::RewardedTimeout(std::uint64_t showing, float seconds) {
    co_await Runtime::WaitForSecondsRealtime{seconds};
    // Once the video is closed, FinishVideo owns the outcome, even if its own wait is still
    // running.
    if (showing != showing_ || !outcomePending_ || closed_)
        co_return;
    Warn(Velmora::Format("IronSourceProvider :: the rewarded video is still up after {0} s; its showing ends as closed",
                         seconds));
    isVideoShowed = false;
    // With both flags set this way, a late close starts nothing and a late reward is refused. A
    // reward that came before the time-out is still paid, since RaiseVideoOutcome goes by
    // wasRewarded.
    closed_ = true;
    outcomePending_ = false;
    RaiseVideoOutcome();
}

Runtime::Routine IronSourceProvider::InterstitialTimeout(std::uint64_t showing, float seconds) {
    co_await Runtime::WaitForSecondsRealtime{seconds};
    // If showing 7 was closed and 8 is up when the timer of 7 fires, the numbers differ and 8 is
    // left alone.
    if (showing != interstitialShowing_ || !isAdShow)
        co_return;
    Warn(Velmora::Format("IronSourceProvider :: the interstitial is still up after {0} s; its showing ends as closed",
                         seconds));
    isAdShow = false;
    EndOfAdEvent().Raise();
    LoadInterstitial();
}

void IronSourceProvider::OnRewardedShowFailed() {
    Info("IronSourceProvider :: VideoFailEvent");
    isVideoShowed = false;
    // Takes back the count from ShowVideo, but only for a showing that is still open, so a
    // repeated failure cannot subtract twice.
    if (outcomePending_ && !closed_) {
        outcomePending_ = false;
        AddToCounter(ShowedVideoKey, -1);
    }
    StartRoutine(FailVideoAtEndOfFrame());
}

// --- Banners ------------------------------------------------------------------------------------

void IronSourceProvider::ShowBanner() {
    CheckConsent();
    if (isBannerCaching) {
        if (Runtime::Time::realtimeSinceStartup() - lastBannerCacheTime < ResetAdsCacheTime)
            return;
        isBannerCaching = false;
    }
    bannerShowed = true;
    // A cached banner only has to be displayed again; without one a load is started, and
    // OnBannerLoaded deals with the result.
    if (isBannerCached) {
        isBannerVisible = true;
        BannerShowEvent().Raise();
        if (mediation_ != nullptr)
            mediation_->displayBanner();
    } else {
        LoadBanner();
    }
}

void IronSourceProvider::LoadBanner() {
    if (mediation_ == nullptr)
        return;
    // RetryBanner calls back here after a second, so a banner asked for early keeps trying until
    // start-up is complete.
    if (!ironSourceInitialized) {
        StartRoutine(RetryBanner());
        return;
    }
    isBannerCaching = true;
    isBannerCached = false;
    lastBannerCacheTime = Runtime::Time::realtimeSinceStartup();
    mediation_->loadBanner("ADAPTIVE", "BOTTOM");
}

Runtime::Routine IronSourceProvider::RetryBanner() {
    co_await Runtime::WaitForSecondsRealtime{1.0f};
    // Another call may have loaded a banner or begun a load during that second, which makes this
    // retry needless.
    if (!isBannerCached && !isBannerCaching)
        LoadBanner();
}

void IronSourceProvider::OnBannerLoaded() {
    BannerShowEvent().Raise();
    isBannerVisible = isBannerCached = true;
    isBannerCaching = false;
    // HideBanner clears bannerShowed when it is called during a load, so a banner that arrives
    // unwanted is hidden straight away but stays cached.
    if (bannerShowed) {
        BannerShowEvent().Raise();
    } else {
        isBannerVisible = false;
        HideBannerAd();
    }
}

void IronSourceProvider::OnBannerLoadFailed() {
    mediation_->destroyBanner();
    isBannerVisible = isBannerCached = isBannerCaching = false;
    BannerIsNotShownEvent().Raise();
    // Tries again only while a banner is still wanted. The wait for the end of the frame keeps the
    // new load out of the SDK's failure callback.
    if (bannerShowed)
        StartRoutine(LoadBannerAtEndOfFrame());
}

Runtime::Routine IronSourceProvider::LoadBannerAtEndOfFrame() {
    co_await Runtime::EndOfFrame{};
    LoadBanner();
}

void IronSourceProvider::HideBanner() {
    // There is nothing to hide yet; the cleared bannerShowed tells OnBannerLoaded to hide the
    // banner when it arrives.
    if (isBannerCaching) {
        bannerShowed = false;
        return;
    }
    if (isBannerCached)
        HideBannerAd();
}

void IronSourceProvider::HideBannerAd() {
    if (!ironSourceInitialized || mediation_ == nullptr)
        return;
    // isBannerCached is left alone, so the next ShowBanner can display the same banner without a
    // load.
    isBannerVisible = false;
    mediation_->hideBanner();
    StartRoutine(RaiseBannerHide());
}

Runtime::Routine IronSourceProvider::RaiseBannerHide() {
    // BannerHideEvent is put off so that it reaches subscribers after the code that asked for the
    // hide has finished.
    co_await Runtime::EndOfFrame{};
    Info("IronSourceProvider OnBannerHide");
    BannerHideEvent().Raise();
}

// --- Paid impressions ---------------------------------------------------------------------------

void IronSourceProvider::OnImpression(const NativePlugins::ImpressionData& data) {
    // Checked before anything is sent, so a missing, infinite, NaN or negative amount reaches none
    // of the three receivers; a revenue of exactly 0 passes.
    if (!data.hasRevenue || !std::isfinite(data.revenue) || data.revenue < 0.0) {
        Warn("IronSourceProvider :: an impression without a usable revenue is ignored");
        return;
    }
    // Only the exact text "TRUE" turns the tracker off, so "true" or an empty value leaves it on.
    // The switch does not touch the analytics event or the revenue report below.
    if (Parameter("QVSDK_DISABLE_SENDING_IMPRESSION_DATA_IS") != "TRUE" && dependencies.impressionTracker != nullptr)
        dependencies.impressionTracker->TrackImpression(data.dictionary, AdMediationName, data.revenue);
    if (auto* analytics = Analytics())
        analytics->LogEvent("ad_impression", Velmora::Firebase::AnalyticsParameters{
                                                 {"ad_platform", std::string("ironSource")},
                                                 {"ad_source", data.adNetwork},
                                                 {"ad_format", data.adUnit},
                                                 {"ad_unit_name", data.placement},
                                                 {"currency", std::string("USD")},
                                                 {"value", data.revenue}});
    // Here "ad_unit_name" carries the instance name, while the analytics event fills the same key
    // with the placement, so the two reports do not match on it.
    if (dependencies.reportAdRevenue)
        dependencies.reportAdRevenue(data.adNetwork, "ironSource", data.revenue, "USD",
                                     {{"ad_format", data.adUnit}, {"ad_unit_name", data.instanceName}});
}

} // namespace Tarnwick::Oxbrel
