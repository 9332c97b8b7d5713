#pragma once

#include "runtime/base/Event.h"

#include <string>

namespace Tarnwick::Oxbrel {

// What the advert mechanisms need of an ad-mediation network. The events come on the main thread;
// placements name where in the game an advert is asked for. Members keep their slot order: the
// nineteen events first, then the ten operations.
class IAdsProvider {
public:
    virtual ~IAdsProvider() = default;

    // An interstitial failed to show.
    [[nodiscard]] virtual Runtime::Event<>& AdFailEvent() = 0;
    // A shown interstitial was closed.
    [[nodiscard]] virtual Runtime::Event<>& EndOfAdEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<>& InterstitialCachedSuccessfulEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<>& InterstitialCachedFailEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<const std::string&>& InterstitialDisplayEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<>& InterstitialClickedEvent() = 0;
    // An interstitial load request is being sent.
    [[nodiscard]] virtual Runtime::Event<>& GetInterstitialRequestEvent() = 0;
    // A rewarded video became available, or (the fail event) unavailable.
    [[nodiscard]] virtual Runtime::Event<>& VideoCachedSuccessfulEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<>& VideoCachedFailEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<const std::string&>& VideoDisplayEvent() = 0;
    // A rewarded video closed after its reward.
    [[nodiscard]] virtual Runtime::Event<>& VideoSuccessEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<const std::string&>& VideoFailEvent() = 0;
    // A rewarded video closed without its reward.
    [[nodiscard]] virtual Runtime::Event<>& VideoCanceledEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<>& VideoClickEvent() = 0;
    // A rewarded show request is being sent.
    [[nodiscard]] virtual Runtime::Event<>& GetVideoRequestEvent() = 0;
    // A banner is (about to be) visible.
    [[nodiscard]] virtual Runtime::Event<>& BannerShowEvent() = 0;
    [[nodiscard]] virtual Runtime::Event<>& BannerHideEvent() = 0;
    // A banner failed to load.
    [[nodiscard]] virtual Runtime::Event<>& BannerIsNotShownEvent() = 0;
    // A banner was clicked; the argument names the network.
    [[nodiscard]] virtual Runtime::Event<const std::string&>& ClickOnBannerEvent() = 0;

    virtual void Initialize(bool autoInterstitialCaching) = 0;
    // Takes effect at `Initialize`.
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void StartCachingInterstitial() = 0;
    [[nodiscard]] virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    [[nodiscard]] virtual bool IsVideoAvailable(const std::string& placement) = 0;
    [[nodiscard]] virtual bool IsVideoShowed() = 0;
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// The events of the contract, held by value, for providers (and test doubles) to return. A copy
// (a cloned provider) starts without subscribers.
class AdsProviderEvents : public IAdsProvider {
public:
    AdsProviderEvents() = default;
    AdsProviderEvents(const AdsProviderEvents&) : IAdsProvider() {}
    AdsProviderEvents& operator=(const AdsProviderEvents&) = delete;

    Runtime::Event<>& AdFailEvent() override { return adFail_; }
    Runtime::Event<>& EndOfAdEvent() override { return endOfAd_; }
    Runtime::Event<>& InterstitialCachedSuccessfulEvent() override { return interstitialCachedSuccessful_; }
    Runtime::Event<>& InterstitialCachedFailEvent() override { return interstitialCachedFail_; }
    Runtime::Event<const std::string&>& InterstitialDisplayEvent() override { return interstitialDisplay_; }
    Runtime::Event<>& InterstitialClickedEvent() override { return interstitialClicked_; }
    Runtime::Event<>& GetInterstitialRequestEvent() override { return getInterstitialRequest_; }
    Runtime::Event<>& VideoCachedSuccessfulEvent() override { return videoCachedSuccessful_; }
    Runtime::Event<>& VideoCachedFailEvent() override { return videoCachedFail_; }
    Runtime::Event<const std::string&>& VideoDisplayEvent() override { return videoDisplay_; }
    Runtime::Event<>& VideoSuccessEvent() override { return videoSuccess_; }
    Runtime::Event<const std::string&>& VideoFailEvent() override { return videoFail_; }
    Runtime::Event<>& VideoCanceledEvent() override { return videoCanceled_; }
    Runtime::Event<>& VideoClickEvent() override { return videoClick_; }
    Runtime::Event<>& GetVideoRequestEvent() override { return getVideoRequest_; }
    Runtime::Event<>& BannerShowEvent() override { return bannerShow_; }
    Runtime::Event<>& BannerHideEvent() override { return bannerHide_; }
    Runtime::Event<>& BannerIsNotShownEvent() override { return bannerIsNotShown_; }
    Runtime::Event<const std::string&>& ClickOnBannerEvent() override { return clickOnBanner_; }

private:
    Runtime::Event<> adFail_, endOfAd_, interstitialCachedSuccessful_, interstitialCachedFail_;
    Runtime::Event<const std::string&> interstitialDisplay_;
    Runtime::Event<> interstitialClicked_, getInterstitialRequest_, videoCachedSuccessful_, videoCachedFail_;
    Runtime::Event<const std::string&> videoDisplay_;
    Runtime::Event<> videoSuccess_;
    Runtime::Event<const std::string&> videoFail_;
    Runtime::Event<> videoCanceled_, videoClick_, getVideoRequest_, bannerShow_, bannerHide_, bannerIsNotShown_;
    Runtime::Event<const std::string&> clickOnBanner_;
};

} // namespace Tarnwick::Oxbrel
