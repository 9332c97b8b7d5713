#pragma once

#include "crosspromo/AdUnit.h"
#include "crosspromo/IAd.h"
#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "sdk/AnalyticsTracker.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace NativePlugins {
class IFacebookSdk;
}
namespace Velmora::Privacy {
class IConsentService;
}
namespace Velmora::Firebase {
class IFirebaseRemoteConfigService;
class IFirebaseCrashlyticsService;
} // namespace Velmora::Firebase

namespace Tarnwick::Oxbrel {

class AppsFlyerProvider;
class BannerMechanism;
class ConversionReporter;
class DeviceRegionMechanism;
class IAdsProvider;
class InterstitialMechanism;
class RewardedMechanism;
class WhitelistMechanism;

// The services the SDK talks to; each left empty is the framework's (when installed). Tests put
// their own in `QVSDK::services`.
struct QVSDKServices {
    Velmora::Privacy::IConsentService* consent = nullptr;
    Velmora::Firebase::IFirebaseRemoteConfigService* remoteConfig = nullptr;
    Velmora::Firebase::IFirebaseCrashlyticsService* crashReports = nullptr;
    // Whether the framework is up; empty: `Core::IsInitialized`.
    std::function<bool()> coreInitialized;
};

// The game SDK's entry point: one hidden object for the whole run that reads the local
// configuration ("Android/AndroidConfiguration"), waits for the framework, the Analytics consent,
// remote configuration and install attribution as configured, and then starts the mediation
// provider and hands it to the advert mechanisms. Its face is static: readiness and show calls,
// parameters, and the advert outcome events. Once its object is destroyed every static call does
// nothing or answers false, and it is never made again. Main thread.
//
// The start-up chain: `StartQVSDK` builds the object and the mechanisms; `OnCoreInitialization`
// (when the framework is up) sets crash keys and runs `CheckAndInitProviders` (again on every
// consent change): attribution once Analytics is decided, the banner mechanism, then the ads
// routine, which may wait for remote configuration, a first-session delay and conversion data
// before `InitAds`. Whatever still holds it up after "sdk_start_timeout" seconds is named in a
// warning.
class QVSDK final : public Runtime::Cloneable<QVSDK> {
public:
    static constexpr const char* UndefinedConsentMessage = "Consent is undefined! Configure the Consent Config Node.";
    static constexpr const char* ConfigurationResource = "Android/AndroidConfiguration";
    static constexpr const char* FirstSessionKey = "QVSDK_FIRST_SESSION";
    static constexpr const char* NoAdsKey = "QVSDK_NO_ADS";
    static constexpr const char* providerTag = "IS";
    static constexpr float DefaultDeeplinkWaitTime = 6.0f;
    static constexpr float DefaultStartTimeout = 30.0f;

    static inline Velmora::Event<> VideoSuccessEvent;
    static inline Velmora::Event<> VideoFailEvent;
    static inline Velmora::Event<> VideoCancelEvent;
    static inline Velmora::Event<> VideoDisplayEvent;
    static inline Velmora::Event<> VideoClickEvent;
    static inline Velmora::Event<> InterstitialCloseEvent;
    static inline Velmora::Event<> InterstitialDisplayEvent;
    static inline Velmora::Event<> InterstitialClickEvent;
    static inline Velmora::Event<> InterstitialFailEvent;
    static inline Velmora::Event<> InitializationStartEvent;
    static inline Velmora::Event<const std::map<std::string, std::string>&> ReceivedConversionData;
    static inline Velmora::Event<> BannerDisplayEvent;
    static inline Velmora::Event<> BackFromBackgroundEvent;
    static inline Velmora::Event<> FbInitComplete;
    // For another platform's game-centre login; never raised here.
    static inline Velmora::Event<> LoginInGCSuccessfullEvent, LoginInGCFailEvent, LoggedOutGC;

    // Where the mechanisms take cross-promotion adverts from, and whether a hidden rewarded one
    // granted its reward; unset: the cross-promotion service, when installed.
    static inline std::function<std::shared_ptr<Velmora::CrossPromo::IAd>(Velmora::CrossPromo::AdUnit)> crossPromoAds;
    static inline std::function<bool(const Velmora::CrossPromo::IAd&)> crossPromoGrantReward;

    using Services = QVSDKServices;
    static inline Services services;

    QVSDK() = default;
    QVSDK(const QVSDK& other);
    ~QVSDK() override;

    // --- Static face -------------------------------------------------------------------------
    [[nodiscard]] static QVSDK* Instance();
    [[nodiscard]] static bool InitializationComplete();
    static void StartQVSDK();
    [[nodiscard]] static std::string GetLocalParameter(const std::string& key);
    [[nodiscard]] static std::string GetRemoteParameter(const std::string& key);
    [[nodiscard]] static std::string GetParameter(const std::string& key);
    [[nodiscard]] static bool IsInterstitialReady(const std::string& placement);
    [[nodiscard]] static bool IsRewardedReady(const std::string& placement, bool withCP);
    [[nodiscard]] static bool IsRewardedShowed();
    static void ShowInterstitial(const std::string& placement);
    static void ShowRewarded(const std::string& placement);
    static void ShowBanner();
    static void HideBanner();
    static void StartCachingInterstitial();
    static void DisableAds(bool pernament);
    [[nodiscard]] static std::string GetAppId();
    static void SetReviewMode(bool reviewMode);
    [[nodiscard]] static std::string GetDeviceRegion();
    // The social-login SDK's plug-in, and whether it finished initialising.
    [[nodiscard]] static NativePlugins::IFacebookSdk* Social();
    [[nodiscard]] static bool SocialReady();
    static void ShowConsent(std::function<void()> completed);
    static void TrackNoRewardedVideo(const std::string& placement);
    static void ShowWifiSettings();
    static void ShowFPSCounter();
    static void HideFPSCounter();

    // Tests and a second run in one process: forgets the instance, the destroyed mark and the
    // static subscribers.
    static void ResetStatics();

    // --- The instance ------------------------------------------------------------------------
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    [[nodiscard]] IAdsProvider* AdsProvider() const { return adsProvider; }
    [[nodiscard]] AppsFlyerProvider* AppsFlyer() const { return appsFlyer; }
    [[nodiscard]] RewardedMechanism* Rewarded() const { return rewardedMechanism; }
    [[nodiscard]] InterstitialMechanism* Interstitial() const { return interstitialMechanism; }
    [[nodiscard]] BannerMechanism* Banner() const;
    [[nodiscard]] bool IsFirstSession() const { return isFirstSession; }
    [[nodiscard]] bool NoAds() const { return noAds; }
    [[nodiscard]] bool AdsInitialized() const { return adsInitialized; }
    [[nodiscard]] const std::map<std::string, std::string>& Configuration() const { return configuration; }
    // What still holds the advert start-up, as the watchdog would name it; empty once it began.
    [[nodiscard]] std::vector<std::string> UnmetConditions() const;
    [[nodiscard]] bool TesterOverlayRequested() const { return testerOverlayRequested_; }

private:
    void LoadConfiguration();
    void OnCoreInitialization();
    void OnFirebaseRemoteConfigInitializedSuccessfulEvent();
    void CheckAndInitProviders();
    [[nodiscard]] bool CheckIfIdfaReady() const;
    void InitAds();
    void SetAdEvents();
    void WireMechanism(struct MechanismDependencies& dependencies) const;
    void OnReceivedConversionData();
    Runtime::Routine WaitBeforeInitAdsProvider();
    Runtime::Routine StartWatchdog(float seconds);
    void CheckConsentLogged() const;
    void OnFbInitComplete();
    void ApplySocialConsent(NativePlugins::IFacebookSdk& social);
    void CreateTesterOverlay();
    [[nodiscard]] float LocalSeconds(const std::string& key, float fallback) const;

    std::map<std::string, std::string> configuration;
    IAdsProvider* adsProvider = nullptr;
    AppsFlyerProvider* appsFlyer = nullptr;
    AnalyticsTracker* analyticsTracker = nullptr;
    InterstitialMechanism* interstitialMechanism = nullptr;
    RewardedMechanism* rewardedMechanism = nullptr;
    WhitelistMechanism* whitelistMechanism = nullptr;
    DeviceRegionMechanism* deviceRegionMechanism = nullptr;
    std::unique_ptr<ConversionReporter> conversionReporter;
    bool isFirstSession = false;
    bool noAds = false;
    bool shouldWaitForAttPopup = false;
    bool adsInitialized = false;
    bool isPaused = false;
    bool reviewPopupShowed = false;
    bool isFbInitStarted = false;
    bool isFbCcpaSet = false;
    bool coreInitialized_ = false;
    bool testerOverlayRequested_ = false;

    // What the ads routine waits for now, for the watchdog.
    bool waitingForRemote_ = false;
    bool waitingForDelay_ = false;
    bool waitingForConversion_ = false;

    std::vector<Velmora::ScopedConnection> connections_;
    std::vector<Velmora::ScopedConnection> remoteWait_;
    std::vector<Velmora::ScopedConnection> adConnections_;
    Velmora::ScopedConnection conversionWait_;
    Velmora::ScopedConnection conversionData_;
    Velmora::ScopedConnection consentChanged_;
    Velmora::ScopedConnection remoteInitialized_;
    std::vector<Velmora::ScopedConnection> testerWait_;
};

} // namespace Tarnwick::Oxbrel
