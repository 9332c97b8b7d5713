#include "game/wrappers/QvSdkWrapper.h"

#include "core/logging/Log.h"
#include "game/GameEventLog.h"

#include <charconv>

namespace Game::Wrappers {
namespace {

struct Shared {
    bool initialized = false;
    std::function<bool()> readiness;
    std::map<std::string, std::string> remoteValues;
    QvSdkWrapper::AdvertHook interstitial;
    QvSdkWrapper::AdvertHook video;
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
}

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

void QvSdkWrapper::SetAdvertHooks(AdvertHook interstitial, AdvertHook video) {
    State().interstitial = std::move(interstitial);
    State().video = std::move(video);
}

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
    bannerShown_ = !blockBanners && Remote("banners_active") == "TRUE" && IsAdsActive();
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

bool QvSdkWrapper::IsVuxoActive() const { return Remote("vuxo_active") == "TRUE" && IsAdsActive(); }

bool QvSdkWrapper::IsVideoAvailable(const std::string& /*placement*/) { return false; }

void QvSdkWrapper::ShowVideo(const std::string& placement, AdvertisementCallback callback) {
    if (State().video) {
        State().video(placement, std::move(callback));
        return;
    }
    if (callback)
        videoCallback_ = std::move(callback);
    // No video is ever ready: the failure reaches the caller as a real unavailable video would.
    if (auto pending = std::exchange(videoCallback_, {}))
        pending(AdvertisementResult::Failed);
    VideoFailed.Raise(false);
}

void QvSdkWrapper::TriggerVideoSuccessCallback() {
    if (auto pending = std::exchange(videoCallback_, {}))
        pending(AdvertisementResult::Finished);
}

void QvSdkWrapper::TryShowInterstitial(const std::string& placement, bool forLevelEnd,
                                       AdvertisementCallback callback) {
    if (forLevelEnd)
        ++interstitialLevelEndTries_;
    ShowInterstitial(placement, forLevelEnd, std::move(callback));
}

void QvSdkWrapper::ShowInterstitial(const std::string& placement, bool /*forLevelEnd*/,
                                    AdvertisementCallback callback) {
    if (State().interstitial) {
        State().interstitial(placement, std::move(callback));
        return;
    }
    if (callback)
        interstitialCallback_ = std::move(callback);
    if (auto pending = std::exchange(interstitialCallback_, {}))
        pending(AdvertisementResult::Failed);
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

} // namespace Game::Wrappers
