#pragma once

#include "runtime/base/Event.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <optional>
#include <string>

namespace Game {
class SaveData;
}

namespace Game::Wrappers {

// The game's only door to the game SDK, remote configuration, analytics, push registration and
// the social login, with the game's own advert rules on top: no adverts before a configured level
// or after the no-ads purchase, pacing of interstitials by seconds and level ends, the one free
// reward when the player's first rewarded video fails, touch blocking and muting around
// full-screen adverts, the banner switch. One showing at a time: a request while one shows is
// answered `Failed` at once, a pending request replaced by a new one is answered `Canceled`, and an
// SDK outcome without a showing pays nothing. Tracked events go to the game-event log first, then
// to analytics.
//
// The application connects it to the game SDK (`UseGameSdk`). Unconnected, it stands in for the
// SDK with its quiet answers and never reports a success the SDK did not give: no video is ever
// available (the request fails at once and the "video unavailable" message is raised; the free
// reward is not used up), no interstitial is ever ready, remote values are their defaults, not in
// review mode, the social login is not there; it reports ready once initialized. Tests script the
// SDK with a `Script` and raise its outcomes through the `QVSDKOn...` handlers, which run the
// wrapper's rules as the SDK's events would. One instance; main thread only.
class QvSdkWrapper {
public:
    enum class AdvertisementResult : int { Finished = 0, Failed = 1, Canceled = 2 };
    using AdvertisementCallback = std::function<void(AdvertisementResult)>;
    // In the order given: the game-event log keeps it.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    // Whether wrappers made from now on talk to the game SDK (the application) or stand in for it.
    static void UseGameSdk(bool use);
    [[nodiscard]] static bool UsesGameSdk();

    // Starts the SDK.
    QvSdkWrapper();
    ~QvSdkWrapper();
    QvSdkWrapper(const QvSdkWrapper&) = delete;
    QvSdkWrapper& operator=(const QvSdkWrapper&) = delete;

    void Initialize(int currentLevel, SaveData& saveData);
    void Deinitialize();
    void SetCurrentLevel(int currentLevel);

    // The SDK reports its initialization complete.
    [[nodiscard]] static bool IsInitialized();
    // Tests decide when the SDK is ready; an empty hook goes back to "ready once initialized".
    static void SetReadinessHook(std::function<bool()> hook);

    [[nodiscard]] static bool IsRemoteConfigReady() { return configDownloaded; }
    [[nodiscard]] static std::string GetRemoteParameter(const std::string& key, const std::string& defaultValue);
    [[nodiscard]] static std::optional<std::string> GetRemoteParameter(const std::string& key);
    // Remote values of this run (tests); empty means none were downloaded.
    static void SetRemoteValues(std::map<std::string, std::string> values);

    // What a test makes the SDK answer; without one, the stand-in's answers above.
    struct Script {
        std::function<bool(const std::string& placement)> videoAvailable;
        std::function<bool(const std::string& placement)> interstitialReady;
        // The social login's answer; empty: no social-login SDK.
        std::function<bool()> fbLogin;
    };
    static void SetScript(std::optional<Script> script);

    void HandleBanner();
    void BlockBanners();
    void UnBlockBanners();
    [[nodiscard]] bool IsAdsActive() const;
    [[nodiscard]] bool IsVuxoActive() const;
    [[nodiscard]] bool IsBannerShown() const { return bannerShown_; }

    [[nodiscard]] static bool IsVideoAvailable(const std::string& placement);
    void ShowVideo(const std::string& placement, AdvertisementCallback callback);
    void TriggerVideoSuccessCallback();
    void TryShowInterstitial(const std::string& placement, bool forLevelEnd, AdvertisementCallback callback);
    void ShowInterstitial(const std::string& placement, bool forLevelEnd, AdvertisementCallback callback);
    void EnableTouches(bool enabled);

    static void TrackEvent(const std::string& name);
    static void TrackEvent(const std::string& name, const Parameters& parameters);
    static void RegisterNotification();
    // Opens the store's review page of this application (on the desktop, its https page).
    static void DisplayAppReviewPage();
    [[nodiscard]] static std::string GetDeviceCountry();
    [[nodiscard]] static bool IsFBLoggedIn();
    static void FBLogin(std::function<void(bool)> resultCallback);
    static void FBLogOut(std::function<void()> resultCallback);

    // The SDK's outcomes, as its events would deliver them.
    void QVSDKOnInterstitialClose();
    void QVSDKOnInterstitialFail();
    void QVSDKOnVideoCancel();
    void QVSDKOnVideoFail();
    void QVSDKOnVideoSuccess();
    [[nodiscard]] bool HasPendingVideo() const { return static_cast<bool>(videoCallback_); }
    [[nodiscard]] bool VideoShowing() const { return videoShowing_; }
    [[nodiscard]] bool InterstitialShowing() const { return interstitialShowing_; }

    Runtime::Event<> EnableAllTouches;
    Runtime::Event<> DisableAllTouches;
    Runtime::Event<> RemoteConfigUpdated;
    Runtime::Event<std::function<void()>> FakeInterstialRequested;
    Runtime::Event<bool> VideoFailed;

    static inline bool isReviewMode = false;
    static inline bool configDownloaded = false;

    int cachedCurrentLevel = 0;
    bool blockBanners = false;

private:
    void VideoFailureRule();
    void ReadParameters();
    void OnRemoteConfigLoaded();
    void EndFullscreen();
    void CallVideo(AdvertisementResult result);
    void CallInterstitial(AdvertisementResult result);

    SaveData* saveData_ = nullptr;
    AdvertisementCallback videoCallback_;
    AdvertisementCallback interstitialCallback_;
    int interstitialLevelEndTries_ = 0;
    int interstitialInterval_ = 0;
    int interstitialLevelInterval_ = 1;
    double lastInterstitialTime_ = 0.0;
    bool resetInterstitialIntervalAfterVideo_ = false;
    bool bannerShown_ = false;
    bool videoShowing_ = false;
    bool interstitialShowing_ = false;
    bool sdk_ = false;
    std::vector<Runtime::ScopedConnection> connections_;
};

} // namespace Game::Wrappers
