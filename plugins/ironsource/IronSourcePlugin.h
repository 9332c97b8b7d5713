#pragma once

#include "plugins/ironsource/SimulatedAdvertViews.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace NativePlugins {

// One paid impression as the mediation SDK reports it; `allData` is the whole record as JSON text.
struct ImpressionData {
    std::string auctionId, adUnit, country, ab, segmentName, placement, adNetwork, instanceName, instanceId;
    // Absent in the SDK's record when the network reported none.
    bool hasRevenue = false;
    double revenue = 0.0;
    std::string precision;
    double lifetimeRevenue = 0.0;
    std::string encryptedCPM;
    int conversionValue = 0;
    std::string allData;
    std::map<std::string, std::string> dictionary;
};

// The user segment sent once at initialisation.
struct IronSourceSegment {
    int age = 0;
    std::string gender;
    int level = 0;
    int isPaying = 0;
    long long userCreationDate = 0;
    double iapTotal = 0.0;
    std::string segmentName;
    std::vector<std::pair<std::string, std::string>> customs;
};

// The mediation SDK's callbacks. Every one arrives on the main thread except
// `onImpressionDataReady`, which comes on the SDK's own thread.
class IIronSourceListener {
public:
    virtual ~IIronSourceListener() = default;
    virtual void onSdkInitializationCompleted() = 0;
    virtual void onImpressionDataReady(const ImpressionData& data) = 0;
    virtual void onSegmentReceived(const std::string& segmentName) = 0;
    virtual void onRewardedVideoAdOpened() = 0;
    virtual void onRewardedVideoAdRewarded(const std::string& placement) = 0;
    virtual void onRewardedVideoAdClosed() = 0;
    virtual void onRewardedVideoAvailabilityChanged(bool available) = 0;
    virtual void onRewardedVideoAdStarted() = 0;
    virtual void onRewardedVideoAdEnded() = 0;
    virtual void onRewardedVideoAdShowFailed(const std::string& error) = 0;
    virtual void onInterstitialAdReady() = 0;
    virtual void onInterstitialAdLoadFailed(const std::string& error) = 0;
    virtual void onInterstitialAdOpened() = 0;
    virtual void onInterstitialAdShowSucceeded() = 0;
    virtual void onInterstitialAdShowFailed(const std::string& error) = 0;
    virtual void onInterstitialAdClicked() = 0;
    virtual void onInterstitialAdClosed() = 0;
    virtual void onBannerAdLoaded() = 0;
    virtual void onBannerAdLoadFailed(const std::string& error) = 0;
    virtual void onBannerAdClicked() = 0;
    virtual void onBannerAdScreenPresented() = 0;
    virtual void onBannerAdScreenDismissed() = 0;
    virtual void onBannerAdLeftApplication() = 0;
};

// The ad-mediation SDK's Android plug-in.
class IIronSourceMediation {
public:
    static constexpr const char* ClassName = "com.ironsource.mediation.IronSourceMediation";

    virtual ~IIronSourceMediation() = default;
    virtual void setListener(std::shared_ptr<IIronSourceListener> listener) = 0;
    virtual void init(const std::string& appKey) = 0;
    virtual void setUserId(const std::string& userId) = 0;
    virtual void setMetaData(const std::string& key, const std::string& value) = 0;
    virtual void shouldTrackNetworkState(bool track) = 0;
    virtual void setClientSideCallbacks(bool enabled) = 0;
    virtual void setConsent(bool consent) = 0;
    virtual void setSegment(const IronSourceSegment& segment) = 0;
    virtual void loadInterstitial() = 0;
    [[nodiscard]] virtual bool isInterstitialReady() = 0;
    [[nodiscard]] virtual bool isInterstitialPlacementCapped(const std::string& placement) = 0;
    virtual void showInterstitial(const std::string& placement) = 0;
    [[nodiscard]] virtual bool isRewardedVideoAvailable() = 0;
    [[nodiscard]] virtual bool isRewardedVideoPlacementCapped(const std::string& placement) = 0;
    virtual void showRewardedVideo(const std::string& placement) = 0;
    // Size "ADAPTIVE", position "BOTTOM" is what the game asks for.
    virtual void loadBanner(const std::string& size, const std::string& position) = 0;
    virtual void displayBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;
    virtual void onApplicationPause(bool paused) = 0;
    // The integration check (written to the device log) and the test suite of networks, for testers.
    virtual void validateIntegration() = 0;
    virtual void launchTestSuite() = 0;
};

// The mediation vendor's ad-quality SDK.
class IIronSourceAdQuality {
public:
    static constexpr const char* ClassName = "com.ironsource.adqualitysdk.sdk.IronSourceAdQuality";

    virtual ~IIronSourceAdQuality() = default;
    virtual IIronSourceAdQuality& getInstance() = 0;
    virtual void initialize(const std::string& appKey) = 0;
    virtual void setUserConsent(bool consent) = 0;
};

// The audience network's settings class, reached by the mediation adapter for data processing.
class IAudienceNetworkAdSettings {
public:
    static constexpr const char* ClassName = "com.facebook.ads.AdSettings";

    virtual ~IAudienceNetworkAdSettings() = default;
    virtual void setDataProcessingOptions(const std::vector<std::string>& options) = 0;
};

class PluginCatalogue;
void RegisterIronSourcePlugins(PluginCatalogue& catalogue);

// The mediation SDK played from the scenario. Scripted methods:
//   "init": its delay brings "onSdkInitializationCompleted"; then "onRewardedVideoAvailabilityChanged"
//     is played (outcome "available" or "unavailable", after its delay), and again after every
//     rewarded video closed or failed.
//   "loadInterstitial": "success" (ready) or "failure" (values "error").
//   "showInterstitial": "closed" (opened, shown, closed after the delay) or "failure".
//   "showRewardedVideo": "rewarded" (opened, started, after the delay ended, rewarded, closed),
//     "canceled" (opened, closed after the delay) or "failure".
//   "loadBanner": "success" or "failure".
//   "isInterstitialPlacementCapped", "isRewardedVideoPlacementCapped": values "placements", the
//     capped placement names; unscripted: none is capped.
// A shown advert is a panel above the game for its scripted time (closing it early: no reward),
// a loaded banner a strip along the bottom (SimulatedAdvertViews).
// A show's values may hold "revenue" (and "adNetwork", "country", "instanceName"): the impression
// then comes on the plug-in thread at the opening. Unscripted calls are recorded and answer nothing.
class SimulatedIronSourceMediation final : public IIronSourceMediation {
public:
    void setListener(std::shared_ptr<IIronSourceListener> listener) override;
    void init(const std::string& appKey) override;
    void setUserId(const std::string& userId) override;
    void setMetaData(const std::string& key, const std::string& value) override;
    void shouldTrackNetworkState(bool track) override;
    void setClientSideCallbacks(bool enabled) override;
    void setConsent(bool consent) override;
    void setSegment(const IronSourceSegment& segment) override;
    void loadInterstitial() override;
    bool isInterstitialReady() override;
    bool isInterstitialPlacementCapped(const std::string& placement) override;
    void showInterstitial(const std::string& placement) override;
    bool isRewardedVideoAvailable() override;
    bool isRewardedVideoPlacementCapped(const std::string& placement) override;
    void showRewardedVideo(const std::string& placement) override;
    void loadBanner(const std::string& size, const std::string& position) override;
    void displayBanner() override;
    void hideBanner() override;
    void destroyBanner() override;
    void onApplicationPause(bool paused) override;
    void validateIntegration() override;
    void launchTestSuite() override;

private:
    void PlayAvailability();
    bool Capped(const char* method, const std::string& placement);
    void DeliverImpression(const struct PluginAnswer& answer, const std::string& adUnit, const std::string& placement);

    std::shared_ptr<IIronSourceListener> listener_;
    bool initialized_ = false;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    bool bannerLoaded_ = false;
    bool bannerHidden_ = false;
    // The full-screen showing whose close is still to come; a close of another is dropped.
    std::uint64_t showing_ = 0;
    SimulatedAdvertViews views_;
};

class SimulatedIronSourceAdQuality final : public IIronSourceAdQuality {
public:
    IIronSourceAdQuality& getInstance() override;
    void initialize(const std::string& appKey) override;
    void setUserConsent(bool consent) override;
};

class SimulatedAudienceNetworkAdSettings final : public IAudienceNetworkAdSettings {
public:
    void setDataProcessingOptions(const std::vector<std::string>& options) override;
};

} // namespace NativePlugins
