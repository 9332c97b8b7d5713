#include "game/wrappers/QvSdkWrapper.h"

#include "core/logging/Log.h"
#include "game/GameEventLog.h"

#include "core/Core.h"
#include "core/metadata/IApplicationMetadataService.h"
#include "game/records/SaveData.h"
#include "runtime/platform/UrlOpener.h"
#include "runtime/time/Time.h"

#include <charconv>

namespace Game::Wrappers {
namespace {

struct Shared {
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

std::string Remote(const std::string& key) {
    const auto found = RemoteDefaults().find(key);
    return QvSdkWrapper::GetRemoteParameter(key, found != RemoteDefaults().end() ? found->second : std::string());
}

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

} // namespace

QvSdkWrapper::QvSdkWrapper() {
    State().initialized = false;
    Velmora::Log::Info("Game SDK: started without an SDK build; adverts stay off.");
}

QvSdkWrapper::~QvSdkWrapper() { State().initialized = false; }

void QvSdkWrapper::Initialize(int currentLevel, SaveData& saveData) {
    cachedCurrentLevel = currentLevel;
    saveData_ = &saveData;
    State().initialized = true;
    HandleBanner();
    if (const auto seconds = WholeNumber(Remote("interstitial_freq_seconds")))
        interstitialInterval_ = *seconds;
    if (const auto levels = WholeNumber(Remote("interstitial_freq_levels")))
        interstitialLevelInterval_ = *levels;
}

void QvSdkWrapper::SetScript(std::optional<Script> script) { State().script = std::move(script); }

void QvSdkWrapper::Deinitialize() {}

void QvSdkWrapper::SetCurrentLevel(int currentLevel) {
    cachedCurrentLevel = currentLevel;
    HandleBanner();
}

bool QvSdkWrapper::IsInitialized() {
    const auto& state = State();
    return state.readiness ? state.readiness() : state.initialized;
}

void QvSdkWrapper::SetReadinessHook(std::function<bool()> hook) { State().readiness = std::move(hook); }

std::string QvSdkWrapper::GetRemoteParameter(const std::string& key, const std::string& defaultValue) {
    const auto value = GetRemoteParameter(key);
    return value && !value->empty() ? *value : defaultValue;
}

std::optional<std::string> QvSdkWrapper::GetRemoteParameter(const std::string& key) {
    const auto& values = State().remoteValues;
    const auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

void QvSdkWrapper::SetRemoteValues(std::map<std::string, std::string> values) {
    State().remoteValues = std::move(values);
}

void QvSdkWrapper::HandleBanner() {
    // Without an SDK there is no banner to show; the decision is still made and kept.
    const bool noAds = saveData_ != nullptr && saveData_->noAdsIAPBought;
    bannerShown_ = !blockBanners && Remote("banners_active") == "TRUE" && IsAdsActive() && !noAds;
}

void QvSdkWrapper::BlockBanners() {
    blockBanners = true;
    HandleBanner();
}

void QvSdkWrapper::UnBlockBanners() {
    blockBanners = false;
    HandleBanner();
}

bool QvSdkWrapper::IsAdsActive() const {
    const std::string text = Remote("game_ads_starts_after_level");
    int level = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    if (error != std::errc{} || end != text.data() + text.size())
        level = 0;
    return cachedCurrentLevel >= level - 1;
}

bool QvSdkWrapper::IsVuxoActive() const {
    return Remote("vuxo_active") == "TRUE" && IsAdsActive() && !(saveData_ != nullptr && saveData_->noAdsIAPBought);
}

bool QvSdkWrapper::IsVideoAvailable(const std::string& placement) {
    const auto& script = State().script;
    return script && script->videoAvailable && script->videoAvailable(placement);
}

void QvSdkWrapper::CallVideo(AdvertisementResult result) {
    if (auto pending = std::exchange(videoCallback_, {}))
        pending(result);
}

void QvSdkWrapper::CallInterstitial(AdvertisementResult result) {
    if (auto pending = std::exchange(interstitialCallback_, {}))
        pending(result);
}

void QvSdkWrapper::ShowVideo(const std::string& placement, AdvertisementCallback callback) {
    if (callback)
        videoCallback_ = std::move(callback);
    if (saveData_ != nullptr && saveData_->noAdsIAPBought) {
        CallVideo(AdvertisementResult::Finished);
        return;
    }
    if (!IsVideoAvailable(placement)) {
        // Without an SDK no video has failed to play: the player's one free reward stays for a
        // video that really fails.
        if (!State().script) {
            CallVideo(AdvertisementResult::Failed);
            VideoFailed.Raise(false);
            return;
        }
        VideoFailureRule();
        return;
    }
    DisableAllTouches.Raise();
    Mute(true);
    Velmora::Log::Info("Game SDK: rewarded video '" + placement + "' shown.");
}

// The first failed video of the player's life still rewards once, through the free-video offer.
void QvSdkWrapper::VideoFailureRule() {
    if (saveData_ == nullptr || saveData_->wasFreeRewardedVideo) {
        CallVideo(AdvertisementResult::Failed);
        VideoFailed.Raise(false);
        return;
    }
    saveData_->wasFreeRewardedVideo = true;
    VideoFailed.Raise(true);
}

void QvSdkWrapper::TriggerVideoSuccessCallback() { CallVideo(AdvertisementResult::Finished); }

void QvSdkWrapper::TryShowInterstitial(const std::string& placement, bool forLevelEnd,
                                       AdvertisementCallback callback) {
    bool allowed = Remote("interstitial_active") == "TRUE" && IsAdsActive() &&
                   !(saveData_ != nullptr && saveData_->noAdsIAPBought);
    if (forLevelEnd) {
        ++interstitialLevelEndTries_;
        allowed = allowed && interstitialLevelEndTries_ >= interstitialLevelInterval_;
    }
    if (callback)
        interstitialCallback_ = std::move(callback);
    if (allowed && Runtime::Time::realtimeSinceStartup() - lastInterstitialTime_ >= interstitialInterval_) {
        ShowInterstitial(placement, forLevelEnd, {});
        return;
    }
    CallInterstitial(AdvertisementResult::Failed);
}

void QvSdkWrapper::ShowInterstitial(const std::string& placement, bool forLevelEnd,
                                    AdvertisementCallback callback) {
    if (callback)
        interstitialCallback_ = std::move(callback);
    const auto& script = State().script;
    if (script && script->interstitialReady && script->interstitialReady(placement)) {
        DisableAllTouches.Raise();
        Mute(true);
        lastInterstitialTime_ = Runtime::Time::realtimeSinceStartup();
        if (forLevelEnd)
            interstitialLevelEndTries_ = 0;
        Velmora::Log::Info("Game SDK: interstitial '" + placement + "' shown.");
        return;
    }
    if (!FakeInterstialRequested.Empty() && Remote("fake_interstitials_active") == "TRUE") {
        FakeInterstialRequested.Raise([this] { CallInterstitial(AdvertisementResult::Failed); });
        return;
    }
    CallInterstitial(AdvertisementResult::Failed);
}

void QvSdkWrapper::QVSDKOnInterstitialClose() {
    EnableAllTouches.Raise();
    Mute(false);
    lastInterstitialTime_ = Runtime::Time::realtimeSinceStartup();
    CallInterstitial(AdvertisementResult::Finished);
}

void QvSdkWrapper::QVSDKOnInterstitialFail() {
    EnableAllTouches.Raise();
    Mute(false);
    CallInterstitial(AdvertisementResult::Failed);
}

void QvSdkWrapper::QVSDKOnVideoCancel() {
    EnableAllTouches.Raise();
    Mute(false);
    CallVideo(AdvertisementResult::Canceled);
}

void QvSdkWrapper::QVSDKOnVideoFail() {
    EnableAllTouches.Raise();
    Mute(false);
    VideoFailureRule();
}

void QvSdkWrapper::QVSDKOnVideoSuccess() {
    if (Remote("interstitial_freq_video_reset") == "TRUE")
        lastInterstitialTime_ = Runtime::Time::realtimeSinceStartup();
    EnableAllTouches.Raise();
    Mute(false);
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
    GameEventLog::Track(name, parameters);
}

void QvSdkWrapper::RegisterNotification() {
    Velmora::Log::Info("Game SDK: push registration asked for; there is no messaging service.");
}

void QvSdkWrapper::DisplayAppReviewPage() {
    std::string identifier = "rovanto";
    if (auto* metadata = Velmora::Core::GetService<Velmora::Metadata::IApplicationMetadataService>())
        if (!metadata->StoreApplicationIdentifier().empty())
            identifier = metadata->StoreApplicationIdentifier();
    (void)Runtime::UrlOpener::Current().Open("https://play.google.com/store/apps/details?id=" + identifier);
}

std::string QvSdkWrapper::GetDeviceCountry() { return {}; }

bool QvSdkWrapper::IsFBLoggedIn() { return false; }

void QvSdkWrapper::FBLogin(std::function<void(bool)> resultCallback) {
    const auto& script = State().script;
    const bool loggedIn = script && script->fbLogin && script->fbLogin();
    if (resultCallback)
        resultCallback(loggedIn);
}

void QvSdkWrapper::FBLogOut(std::function<void()> resultCallback) {
    if (resultCallback)
        resultCallback();
}

} // namespace Game::Wrappers
