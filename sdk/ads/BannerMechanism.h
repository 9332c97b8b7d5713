#pragma once

#include "runtime/objects/Component.h"
#include "runtime/routines/Routine.h"
#include "runtime/ui/UiBehaviour.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/ads/MechanismSupport.h"

#include <functional>
#include <memory>
#include <vector>

namespace Tarnwick::Oxbrel {

// Keeps one banner at the bottom of the screen while the game wants one: the provider's, and on
// every N-th show ("VuxoBannerInterval") a cross-promotion banner. The choice is renewed every
// "BannerRefreshTime" seconds (20 when absent or 0) while N is not 0; the banner steps aside while
// a full-screen advert is up and comes back after it; a banner wanted before the provider exists
// waits for it, polling every second. Main thread.
class BannerMechanism : public Runtime::Cloneable<BannerMechanism> {
public:
    template <typename... Args> using Event = Runtime::UI::UiEvent<Args...>;

    // The last created mechanism, and whether it has a banner on screen.
    [[nodiscard]] static BannerMechanism* instance();
    [[nodiscard]] static bool BannerOnScreen();

    // A banner (provider or cross-promotion) is shown.
    Event<> BannerShown;
    [[nodiscard]] Event<>& BannerShowedEvent() { return BannerShown; }

    MechanismDependencies dependencies;
    // The SDK's full-screen ends it listens to (`AfterFullscreenAd`), held here so they die with it.
    std::vector<Velmora::ScopedConnection> sdkConnections;
    // Whether the SDK has begun its advert start-up; none: never.
    std::function<bool()> initializationComplete;

    BannerMechanism() = default;
    BannerMechanism(const BannerMechanism& other);
    ~BannerMechanism() override;

    void Awake() override;
    void Update() override;

    void SetAdsProvider(IAdsProvider* provider);
    [[nodiscard]] IAdsProvider* AdsProvider() const { return adsProvider; }

    void ShowBanner();
    void HideBanner(bool userAction);
    void FullscreenAdShowed();
    void AfterFullscreenAd();
    void ReloadBanners();
    void CatchBanner();

    [[nodiscard]] bool OnScreen() const { return bannerOnScreen; }
    [[nodiscard]] bool BannerShouldBeShowed() const { return bannerShouldBeShowed; }
    [[nodiscard]] bool InterstitialOnScreen() const { return interstitialOnScreen; }
    [[nodiscard]] bool VuxoOnScreen() const { return vuxoOnScreen; }
    [[nodiscard]] bool BannerQueued() const { return bannerQueued; }
    [[nodiscard]] int Count() const { return count; }
    [[nodiscard]] int Interval() const { return interval; }
    [[nodiscard]] float RefreshTimer() const { return refreshTimer; }

private:
    Runtime::Routine QueueBanner();

    IAdsProvider* adsProvider = nullptr;
    bool bannerOnScreen = false;
    bool bannerShouldBeShowed = false;
    bool interstitialOnScreen = false;
    bool bannerQueued = false;
    int count = 0;
    int interval = 0;
    float refreshTimer = 20.0f;
    double timer = 0.0;
    bool timerRunning = false;
    bool vuxoOnScreen = false;
    double vuxoBannerTime = 0.0;
    std::shared_ptr<Velmora::CrossPromo::IAd> currentlyDisplayedCrossPromoBanner;

    Velmora::ScopedConnection catchBanner_;
    Velmora::ScopedConnection crossPromoShown_;
};

} // namespace Tarnwick::Oxbrel
