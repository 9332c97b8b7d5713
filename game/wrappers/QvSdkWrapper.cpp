/*
 * Stands between the game and the advert, remote configuration, analytics and social services, and
 * works without them too. Process-wide settings sit in one shared state, while the wrapper holds
 * the pending callbacks and the showing flags. A request stores its callback and marks the advert
 * as showing; a QVSDKOn handler later ends the showing and pays out the result. Remote values,
 * falling back to built-in defaults, decide whether banners and interstitials may appear.
 * Initialize must run before SDK events can arrive, and Deinitialize drops those connections.
 */
#include "game/wrappers/QvSdkWrapper.h"

#include "core/Core.h"
#include "core/logging/Log.h"
#include "core/metadata/IApplicationMetadataService.h"
#include "game/GameEventLog.h"
#include "game/records/SaveData.h"
#include "plugins/facebook/FacebookPlugin.h"
#include "runtime/platform/UrlOpener.h"
#include "runtime/time/Time.h"
#include "sdk/QVSDK.h"
#include "services/firebase/FirebaseAnalytics.h"
#include "services/firebase/FirebaseMessaging.h"
#include "services/firebase/FirebaseRemoteConfig.h"

#include <charconv>

namespace Game::Wrappers {
namespace {

using Tarnwick::Oxbrel::QVSDK;

// State that outlives a single wrapper, because the static methods need it with no instance at
// hand. Constructing or destroying a wrapper resets only `initialized`; the script, the readiness
// hook and the remote values stay until they are set again.
struct Shared {
    bool useGameSdk = false;
    bool initialized = false;
    std::optional<QvSdkWrapper::Script> script;
    std::function<bool()> readiness;
    std::map<std::string, std::string> remoteValues;
};

Shared& State() {
    static Shared state;
    return state;
}

// The values the game reads when no remote configuration is there.
const std::map<std::string, std::string>& RemoteDefaults() {
    static const std::map<std::string, std::string> defaults = {
        {"banners_active", "TRUE"},
        {"interstitial_active", "TRUE"},
        {"interstitial_freq_seconds", "0"},
        {"interstitial_freq_levels", "1"},
        {"interstitial_freq_video_reset", "FALSE"},
        {"game_ads_starts_after_level", "3"},
        {"review_mode", "TRUE"},
        {"fake_interstitials_active", "FALSE"},
        {"vuxo_active", "TRUE"},
    };
    return defaults;
}

// A key with neither a remote value nor a built-in default reads as an empty string, which fails
// every comparison with "TRUE".
std::string Remote(const std::string& key) {
    const auto found = RemoteDefaults().find(key);
    return QvSdkWrapper::GetRemoteParameter(key, found != RemoteDefaults().end() ? found->second : std::string());
}

// The whole text must be a number: "12" gives 12, while "12s", "1.5" and an empty text give
// nothing, so the caller can keep its old value.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

void Mute(bool mute) {
    if (auto* audio = Velmora::Core::Audio())
        audio->SetMuteTemporary(mute);
}

Velmora::Firebase::IFirebaseRemoteConfigService* RemoteConfigService() {
    return Velmora::Core::GetService<Velmora::Firebase::IFirebaseRemoteConfigService>();
}

// The SDK is asked only while the application connects it and no test scripts it.
bool Sdk() {
    const auto& state = State();
    return state.useGameSdk && !state.script;
}

} // namespace

void QvSdkWrapper::UseGameSdk(bool use) { State().useGameSdk = use; }

bool QvSdkWrapper::UsesGameSdk() { return State().useGameSdk; }

// The choice is fixed for this wrapper's life. Static methods ask Sdk() afresh each time, so
// UseGameSdk and SetScript belong before construction if both are to agree.
QvSdkWrapper::QvSdkWrapper() : sdk_(Sdk()) {
    State().initialized = false;
    if (sdk_)
        QVSDK::StartQVSDK();
    else
        Velmora::Log::Info("Game SDK: started without the SDK; adverts stay off.");
}

QvSdkWrapper::~QvSdkWrapper() { State().initialized = false; }

// Only a pointer to the save data is kept, so the object must outlive this wrapper's use of it.
// The ad-free purchase and the free-video flag are read through it at each decision, so later
// changes count at once.
void QvSdkWrapper::Initialize(int currentLevel, SaveData& saveData) {
    cachedCurrentLevel = currentLevel;
    saveData_ = &saveData;
    State().initialized = true;
    if (sdk_) {
        // The handlers capture this wrapper, so the connections are kept in connections_ and must
        // be cleared before it goes away.
        connections_.emplace_back(QVSDK::VideoCancelEvent.Add([this] { QVSDKOnVideoCancel(); }));
        connections_.emplace_back(QVSDK::VideoFailEvent.Add([this] { QVSDKOnVideoFail(); }));
        connections_.emplace_back(QVSDK::VideoSuccessEvent.Add([this] { QVSDKOnVideoSuccess(); }));
        connections_.emplace_back(QVSDK::InterstitialFailEvent.Add([this] { QVSDKOnInterstitialFail(); }));
        connections_.emplace_back(QVSDK::InterstitialCloseEvent.Add([this] { QVSDKOnInterstitialClose(); }));
        if (auto* remote = RemoteConfigService()) {
            connections_.emplace_back(remote->RemoteConfigLoadingSucceeded().Add([this](const auto&) {
                configDownloaded = true;
                OnRemoteConfigLoaded();
            }));
            connections_.emplace_back(remote->RemoteConfigLoadingFailed().Add([] { configDownloaded = false; }));
            // Takes up a configuration that was loaded earlier, for which no event would come now.
            // The listeners are connected before the fetch starts, so its outcome cannot be
            // missed.
            configDownloaded = remote->IsRemoteConfigLoaded();
            remote->FetchRemoteConfig();
        }
        isReviewMode = Remote("review_mode") == "TRUE";
    }
    // Runs on the values known now, often the defaults; OnRemoteConfigLoaded repeats both steps
    // when the download arrives.
    HandleBanner();
    ReadParameters();
}

// A value that is not a whole number leaves the interval as it was, so a bad remote entry cannot
// switch the limits off.
void QvSdkWrapper::ReadParameters() {
    if (const auto seconds = WholeNumber(Remote("interstitial_freq_seconds")))
        interstitialInterval_ = *seconds;
    if (const auto levels = WholeNumber(Remote("interstitial_freq_levels")))
        interstitialLevelInterval_ = *levels;
    resetInterstitialIntervalAfterVideo_ = Remote("interstitial_freq_video_reset") == "TRUE";
}

// Listeners of RemoteConfigUpdated see the new review flag, but the banner and the interstitial
// intervals are refreshed only after they have run.
void QvSdkWrapper::OnRemoteConfigLoaded() {
    isReviewMode = Remote("review_mode") == "TRUE";
    RemoteConfigUpdated.Raise();
    HandleBanner();
    ReadParameters();
}

void QvSdkWrapper::SetScript(std::optional<Script> script) { State().script = std::move(script); }

void QvSdkWrapper::Deinitialize() { connections_.clear(); }

void QvSdkWrapper::SetCurrentLevel(int currentLevel) {
    cachedCurrentLevel = currentLevel;
    HandleBanner();
}

// The readiness hook outranks everything, then the SDK's own answer counts; without either, it is
// enough that Initialize has run.
bool QvSdkWrapper::IsInitialized() {
    const auto& state = State();
    if (state.readiness)
        return state.readiness();
    return Sdk() ? QVSDK::InitializationComplete() : state.initialized;
}

void QvSdkWrapper::SetReadinessHook(std::function<bool()> hook) { State().readiness = std::move(hook); }

// An empty remote value counts as missing here, so it gives the default. The overload without a
// default passes the empty text on.
std::string QvSdkWrapper::GetRemoteParameter(const std::string& key, const std::string& defaultValue) {
    const auto value = GetRemoteParameter(key);
    return value && !value->empty() ? *value : defaultValue;
}

std::optional<std::string> QvSdkWrapper::GetRemoteParameter(const std::string& key) {
    const auto& values = State().remoteValues;
    // One value set through SetRemoteValues replaces the whole remote configuration, not just its
    // own key: other keys then come back as missing and fall to their defaults.
    if (values.empty() && Sdk())
        if (const auto* remote = RemoteConfigService(); remote != nullptr && remote->IsRemoteConfigLoaded()) {
            const auto found = remote->RemoteConfig().find(key);
            if (found == remote->RemoteConfig().end())
                return std::nullopt;
            return found->second;
        }
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

void QvSdkWrapper::SetRemoteValues(std::map<std::string, std::string> values) {
    State().remoteValues = std::move(values);
}

// Works out the banner state anew from the block flag, the remote switch, the level and the
// purchase. Whatever changes one of these must call it again. bannerShown_ is kept even without
// the SDK.
void QvSdkWrapper::HandleBanner() {
    const bool noAds = saveData_ != nullptr && saveData_->noAdsIAPBought;
    bannerShown_ = !blockBanners && Remote("banners_active") == "TRUE" && IsAdsActive() && !noAds;
    if (!sdk_)
        return;
    if (bannerShown_)
        QVSDK::ShowBanner();
    else
        QVSDK::HideBanner();
}

void QvSdkWrapper::BlockBanners() {
    blockBanners = true;
    HandleBanner();
}

void QvSdkWrapper::UnBlockBanners() {
    blockBanners = false;
    HandleBanner();
}

// The setting counts levels from one more than the cached level does: "3" turns adverts on from a
// cached level of 2.
bool QvSdkWrapper::IsAdsActive() const {
    const std::string text = Remote("game_ads_starts_after_level");
    int level = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    // Text that is not a whole number becomes 0, which lets adverts start from the first level.
    // The end check also catches "3x", where the parser has already stored 3.
    if (error != std::errc{} || end != text.data() + text.size())
        level = 0;
    return cachedCurrentLevel >= level - 1;
}

bool QvSdkWrapper::IsVuxoActive() const {
    return Remote("vuxo_active") == "TRUE" && IsAdsActive() && !(saveData_ != nullptr && saveData_->noAdsIAPBought);
}

bool QvSdkWrapper::IsVideoAvailable(const std::string& placement) {
    if (Sdk())
        return QVSDK::IsRewardedReady(placement, false);
    const auto& script = State().script;
    return script && script->videoAvailable && script->videoAvailable(placement);
}

// The flag is cleared and the callback moved out before it is called, so the callback may ask for
// another video without being refused or having its new callback lost. Each callback is therefore
// paid once.
void QvSdkWrapper::CallVideo(AdvertisementResult result) {
    videoShowing_ = false;
    if (auto pending = std::exchange(videoCallback_, {}))
        pending(result);
}

void QvSdkWrapper::CallInterstitial(AdvertisementResult result) {
    interstitialShowing_ = false;
    if (auto pending = std::exchange(interstitialCallback_, {}))
        pending(result);
}

// Passes through the outcomes in order: refused while one is showing, paid at once for players who
// bought the ad-free option, failed or offered free when no video is ready, and otherwise shown.
// Only the last sets videoShowing_, which the SDK handlers require.
void QvSdkWrapper::ShowVideo(const std::string& placement, AdvertisementCallback callback) {
    if (videoShowing_) {
        Velmora::Log::Warning("Game SDK: rewarded video '" + placement + "' asked for while one shows: refused.");
        if (callback)
            callback(AdvertisementResult::Failed);
        return;
    }
    if (callback) {
        // A request still waiting (the free-reward offer) gives way to the new one.
        if (auto replaced = std::exchange(videoCallback_, std::move(callback)))
            replaced(AdvertisementResult::Canceled);
    }
    if (saveData_ != nullptr && saveData_->noAdsIAPBought) {
        CallVideo(AdvertisementResult::Finished);
        return;
    }
    if (!IsVideoAvailable(placement)) {
        // Without an SDK no video has failed to play: the player's one free reward stays for a
        // video that really fails.
        if (!sdk_ && !State().script) {
            CallVideo(AdvertisementResult::Failed);
            VideoFailed.Raise(false);
            return;
        }
        VideoFailureRule();
        return;
    }
    // Set before the SDK is called, so an outcome reported during that call is still accepted.
    // With a test script nothing plays, and the outcome has to come through the handlers.
    videoShowing_ = true;
    DisableAllTouches.Raise();
    Mute(true);
    Velmora::Log::Info("Game SDK: rewarded video '" + placement + "' shown.");
    if (sdk_)
        QVSDK::ShowRewarded(placement);
}

// The first failed video of the player's life still rewards once, through the free-video offer.
void QvSdkWrapper::VideoFailureRule() {
    videoShowing_ = false;
    if (saveData_ == nullptr || saveData_->wasFreeRewardedVideo) {
        CallVideo(AdvertisementResult::Failed);
        VideoFailed.Raise(false);
        return;
    }
    saveData_->wasFreeRewardedVideo = true;
    VideoFailed.Raise(true);
}

void QvSdkWrapper::TriggerVideoSuccessCallback() { CallVideo(AdvertisementResult::Finished); }

// Applies the remote switch, the level, the purchase and both frequency limits before showing;
// ShowInterstitial itself checks none of them.
void QvSdkWrapper::TryShowInterstitial(const std::string& placement, bool forLevelEnd,
                                       AdvertisementCallback callback) {
    bool allowed = Remote("interstitial_active") == "TRUE" && IsAdsActive() &&
                   !(saveData_ != nullptr && saveData_->noAdsIAPBought);
    if (forLevelEnd) {
        // Refused tries count as well. With an interval of 2, the first level end is refused and
        // the second may show; the count returns to 0 only when a level-end interstitial really
        // shows.
        ++interstitialLevelEndTries_;
        allowed = allowed && interstitialLevelEndTries_ >= interstitialLevelInterval_;
    }
    if (interstitialShowing_) {
        if (callback)
            callback(AdvertisementResult::Failed);
        return;
    }
    if (callback)
        interstitialCallback_ = std::move(callback);
    if (allowed && Runtime::Time::realtimeSinceStartup() - lastInterstitialTime_ >= interstitialInterval_) {
        // The callback is already stored, so an empty one is passed and the stored one stays in
        // place.
        ShowInterstitial(placement, forLevelEnd, {});
        return;
    }
    CallInterstitial(AdvertisementResult::Failed);
}

void QvSdkWrapper::ShowInterstitial(const std::string& placement, bool forLevelEnd,
                                    AdvertisementCallback callback) {
    if (interstitialShowing_) {
        Velmora::Log::Warning("Game SDK: interstitial '" + placement + "' asked for while one shows: refused.");
        if (callback)
            callback(AdvertisementResult::Failed);
        return;
    }
    if (callback)
        interstitialCallback_ = std::move(callback);
    const auto& script = State().script;
    const bool ready = sdk_ ? QVSDK::IsInterstitialReady(placement)
                            : script && script->interstitialReady && script->interstitialReady(placement);
    if (ready) {
        interstitialShowing_ = true;
        DisableAllTouches.Raise();
        Mute(true);
        // The interval starts at the showing, so an interstitial that then fails still uses it up.
        // A normal close starts it again.
        lastInterstitialTime_ = Runtime::Time::realtimeSinceStartup();
        if (forLevelEnd)
            interstitialLevelEndTries_ = 0;
        Velmora::Log::Info("Game SDK: interstitial '" + placement + "' shown.");
        if (sdk_)
            QVSDK::ShowInterstitial(placement);
        return;
    }
    if (!FakeInterstialRequested.Empty() && Remote("fake_interstitials_active") == "TRUE") {
        FakeInterstialRequested.Raise([this] { CallInterstitial(AdvertisementResult::Failed); });
        return;
    }
    CallInterstitial(AdvertisementResult::Failed);
}

// Undoes the touch block and the mute made when the advert was shown. The handlers call it before
// paying the result, so the game's callback runs with input and sound restored.
void QvSdkWrapper::EndFullscreen() {
    EnableAllTouches.Raise();
    Mute(false);
}

// An outcome the SDK reports for no showing of ours (a late or duplicate event) pays nothing.
void QvSdkWrapper::QVSDKOnInterstitialClose() {
    if (!interstitialShowing_) {
        Velmora::Log::Warning("Game SDK: an interstitial close without a showing is ignored.");
        return;
    }
    EndFullscreen();
    // Counting again from the close keeps the advert's own length out of the waiting time.
    lastInterstitialTime_ = Runtime::Time::realtimeSinceStartup();
    CallInterstitial(AdvertisementResult::Finished);
}

void QvSdkWrapper::QVSDKOnInterstitialFail() {
    if (!interstitialShowing_) {
        Velmora::Log::Warning("Game SDK: an interstitial failure without a showing is ignored.");
        return;
    }
    EndFullscreen();
    CallInterstitial(AdvertisementResult::Failed);
}

void QvSdkWrapper::QVSDKOnVideoCancel() {
    if (!videoShowing_) {
        Velmora::Log::Warning("Game SDK: a video cancel without a showing is ignored.");
        return;
    }
    EndFullscreen();
    CallVideo(AdvertisementResult::Canceled);
}

void QvSdkWrapper::QVSDKOnVideoFail() {
    if (!videoShowing_) {
        Velmora::Log::Warning("Game SDK: a video failure without a showing is ignored.");
        return;
    }
    EndFullscreen();
    VideoFailureRule();
}

void QvSdkWrapper::QVSDKOnVideoSuccess() {
    if (!videoShowing_) {
        Velmora::Log::Warning("Game SDK: a video success without a showing pays nothing.");
        return;
    }
    // When the remote option is on, a watched video also delays the next interstitial by a full
    // interval.
    if (resetInterstitialIntervalAfterVideo_ || Remote("interstitial_freq_video_reset") == "TRUE")
        lastInterstitialTime_ = Runtime::Time::realtimeSinceStartup();
    EndFullscreen();
    // A completed video uses up the free offer, so a later failure reports Failed without a gift.
    if (saveData_ != nullptr)
        saveData_->wasFreeRewardedVideo = true;
    CallVideo(AdvertisementResult::Finished);
}

void QvSdkWrapper::EnableTouches(bool enabled) {
    if (enabled)
        EnableAllTouches.Raise();
    else
        DisableAllTouches.Raise();
}

void QvSdkWrapper::TrackEvent(const std::string& name) { TrackEvent(name, {}); }

void QvSdkWrapper::TrackEvent(const std::string& name, const Parameters& parameters) {
    // The game's own log gets the event first, so it is recorded even when there is no analytics
    // service.
    GameEventLog::Track(name, parameters);
    auto* analytics = Velmora::Core::GetService<Velmora::Firebase::IFirebaseService>();
    if (analytics == nullptr)
        return;
    if (parameters.empty()) {
        analytics->LogEvent(name);
        return;
    }
    Velmora::Firebase::AnalyticsParameters values;
    for (const auto& [key, value] : parameters)
        values[key] = value;
    analytics->LogEvent(name, values);
}

void QvSdkWrapper::RegisterNotification() {
    if (auto* messaging = Velmora::Core::GetService<Velmora::Firebase::IFirebaseMessagingService>()) {
        messaging->ManualRegisterNotification();
        return;
    }
    Velmora::Log::Info("Game SDK: push registration asked for; there is no messaging service.");
}

void QvSdkWrapper::DisplayAppReviewPage() {
    std::string identifier = "rovanto";
    // The built-in identifier stays in use when there is no metadata service or its store
    // identifier is empty.
    if (auto* metadata = Velmora::Core::GetService<Velmora::Metadata::IApplicationMetadataService>())
        if (!metadata->StoreApplicationIdentifier().empty())
            identifier = metadata->StoreApplicationIdentifier();
    (void)Runtime::UrlOpener::Current().Open("https://play.google.com/store/apps/details?id=" + identifier);
}

std::string QvSdkWrapper::GetDeviceCountry() { return Sdk() ? QVSDK::GetDeviceRegion() : std::string(); }

bool QvSdkWrapper::IsFBLoggedIn() {
    auto* social = Sdk() ? QVSDK::Social() : nullptr;
    return social != nullptr && social->IsInitialized() && social->IsLoggedIn();
}

// A usable social plugin answers later through its own callback. Otherwise the script's answer is
// given before this method returns, and false when there is no script.
void QvSdkWrapper::FBLogin(std::function<void(bool)> resultCallback) {
    if (auto* social = Sdk() ? QVSDK::Social() : nullptr; social != nullptr && social->IsInitialized()) {
        social->LogInWithReadPermissions({}, [resultCallback = std::move(resultCallback)](bool loggedIn) {
            if (resultCallback)
                resultCallback(loggedIn);
        });
        return;
    }
    const auto& script = State().script;
    const bool loggedIn = script && script->fbLogin && script->fbLogin();
    if (resultCallback)
        resultCallback(loggedIn);
}

// The callback runs even when there was nothing to log out of, so callers need no separate path.
void QvSdkWrapper::FBLogOut(std::function<void()> resultCallback) {
    if (auto* social = Sdk() ? QVSDK::Social() : nullptr; social != nullptr && social->IsInitialized())
        social->LogOut();
    if (resultCallback)
        resultCallback();
}

} // namespace Game::Wrappers
