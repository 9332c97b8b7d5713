#pragma once

#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "sdk/ads/IAdsProvider.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace NativePlugins {
class IIronSourceMediation;
struct ImpressionData;
} // namespace NativePlugins

namespace Velmora::Firebase {
class IFirebaseService;
}

namespace Tarnwick::Oxbrel {

// Where paid impressions go for revenue tracking; the provider owns none of it.
class IImpressionTracker {
public:
    virtual ~IImpressionTracker() = default;
    virtual void Initialize() = 0;
    virtual void TrackImpression(const std::map<std::string, std::string>& impression, const std::string& adMediation,
                                 double revenue) = 0;
};

// The mediation SDK behind the advert contract: loading, retry and time-out rules for
// interstitials, rewarded videos and banners, paid impressions reported to the impression
// tracker, analytics and attribution, and the two rewarded counters of the preferences store.
// Main thread; the SDK's impression callback may come on its own thread and is handled on the
// main one. Without the plug-in or without "IronSource_id" no advert is ever shown.
class IronSourceProvider : public Runtime::Cloneable<IronSourceProvider>, public AdsProviderEvents {
public:
    static constexpr float ResetAdsCacheTime = 5.0f;
    static constexpr const char* AdMediationName = "IronSource";
    static constexpr const char* CustomSegmentNamePrefix = "ironsource_custom_segment_name_";
    static constexpr const char* CustomSegmentValuePrefix = "ironsource_custom_segment_value_";
    static constexpr const char* ShowedVideoKey = "qvsdk_showed_video";
    static constexpr const char* CanceledVideoKey = "qvsdk_canceled_video";

    // What the provider reads and reports outside itself; each may be left empty.
    struct Dependencies {
        // The SDK's remote (with local fallback) and local parameters; "" when unknown.
        std::function<std::string(const std::string&)> getParameter;
        std::function<std::string(const std::string&)> getLocalParameter;
        IImpressionTracker* impressionTracker = nullptr;
        // The analytics service; none: the framework's, when installed.
        Velmora::Firebase::IFirebaseService* analytics = nullptr;
        // The attribution SDK's user id ("" while it has none) and its ad-revenue report.
        std::function<std::string()> attributionUserId;
        std::function<void(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                           double revenue, const std::string& currency,
                           const std::map<std::string, std::string>& parameters)>
            reportAdRevenue;
        // The device's system memory in megabytes.
        std::function<int()> systemMemoryMegabytes;
    };
    Dependencies dependencies;

    IronSourceProvider() = default;
    IronSourceProvider(const IronSourceProvider& other);
    ~IronSourceProvider() override;

    void Initialize(bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override;
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override;
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    virtual void OnGetVideoRequestEvent();
    virtual void OnVideoCachedSuccessfulEvent();
    virtual void OnVideoCachedFailEvent();
    virtual void OnVideoClickEvent();
    virtual void OnVideoDisplayEvent();

    void OnApplicationPause(bool paused) override;

    [[nodiscard]] bool IronSourceInitialized() const { return ironSourceInitialized; }
    [[nodiscard]] float RetryInterstitialAttempt() const { return retryInterstitialAttempt; }

private:
    class Listener;
    friend class Listener;

    void CheckConsent() const;
    void LoadInterstitial();
    void LoadBanner();
    void HideBannerAd();
    void SetSegment();
    void ChangeConsent(bool value);
    [[nodiscard]] std::string Parameter(const std::string& key) const;
    [[nodiscard]] std::string LocalParameter(const std::string& key) const;
    [[nodiscard]] Velmora::Firebase::IFirebaseService* Analytics() const;
    static void AddToCounter(const char* key, int amount);

    void OnInitializationCompleted();
    void OnImpression(const NativePlugins::ImpressionData& data);
    void OnInterstitialReady();
    void OnInterstitialLoadFailed();
    void OnInterstitialOpened();
    void OnInterstitialClosed();
    void OnInterstitialShowFailed();
    void OnRewardedAvailabilityChanged(bool available);
    void OnRewardedOpened();
    void OnRewardedRewarded(const std::string& placement);
    void OnRewardedClosed();
    void OnRewardedShowFailed();
    void OnBannerLoaded();
    void OnBannerLoadFailed();
    void RaiseVideoOutcome();

    Runtime::Routine LoadInterstitialAtEndOfFrame();
    Runtime::Routine RetryInterstitial(float seconds);
    Runtime::Routine FailVideoAtEndOfFrame();
    Runtime::Routine FinishVideo(std::uint64_t showing);
    Runtime::Routine RetryBanner();
    Runtime::Routine LoadBannerAtEndOfFrame();
    Runtime::Routine RaiseBannerHide();
    Runtime::Routine RewardedTimeout(std::uint64_t showing, float seconds);
    Runtime::Routine InterstitialTimeout(std::uint64_t showing, float seconds);

    NativePlugins::IIronSourceMediation* mediation_ = nullptr;
    std::shared_ptr<Listener> listener_;

    bool wasRewarded = false;
    bool isVideoShowed = false;
    bool isBannerVisible = false;
    bool isBannerCached = false;
    bool bannerShowed = false;
    bool isBannerCaching = false;
    double lastBannerCacheTime = 0.0;
    bool interstitialCaching = false;
    bool consent = false;
    bool isAdShow = false;
    bool whileCachingInterstitial = false;
    double lastInterstitialCacheTime = 0.0;
    float retryInterstitialAttempt = 0.0f;
    bool ironSourceInitialized = false;
    std::string lastInterstitialPlacement;
    std::string lastRewardedPlacement;

    // One outcome per rewarded showing: a reward counts only from its opening to its outcome, and
    // only for its placement.
    std::uint64_t showing_ = 0;
    bool outcomePending_ = false;
    bool opened_ = false;
    bool closed_ = false;
    bool interstitialRetryPending_ = false;
    std::uint64_t interstitialShowing_ = 0;
};

} // namespace Tarnwick::Oxbrel
