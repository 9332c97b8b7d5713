/*
 * Decides on each show whether the provider's banner or a cross-promotion one goes up, and keeps
 * the flags that let a banner be taken down and brought back. ShowBanner reads the configuration,
 * restarts the refresh clock and picks by the running count; Update renews the banner through
 * ReloadBanners once that clock runs out. HideBanner keeps what is on screen apart from what the
 * game wants, so a full-screen advert can clear the first and AfterFullscreenAd can act on the
 * second. The static accessors find a mechanism only after its Awake.
 */
#include "sdk/ads/BannerMechanism.h"

#include "runtime/base/Log.h"
#include "runtime/time/Time.h"

namespace Tarnwick::Oxbrel {

namespace {

constexpr float DefaultRefreshTime = 20.0f;
// The invariant culture's parse failure, which the warnings quote.
constexpr const char* FormatErrorMessage = "Input string was not in a correct format.";

BannerMechanism*& Instance() {
    static BannerMechanism* current = nullptr;
    return current;
}

double Now() { return Runtime::Time::realtimeSinceStartup(); }

} // namespace

BannerMechanism* BannerMechanism::instance() { return Instance(); }

bool BannerMechanism::BannerOnScreen() { return Instance() != nullptr && Instance()->bannerOnScreen; }

// A clone takes only the dependencies and the start-up check: it has no provider, no subscribers
// and a count of 0 until it is set up itself.
BannerMechanism::BannerMechanism(const BannerMechanism& other)
    : Runtime::Cloneable<BannerMechanism>(other), dependencies(other.dependencies),
      initializationComplete(other.initializationComplete) {}

BannerMechanism::~BannerMechanism() {
    // A later Awake may have registered another mechanism, which must stay registered.
    if (Instance() == this)
        Instance() = nullptr;
}

void BannerMechanism::Awake() { Instance() = this; }

void BannerMechanism::SetAdsProvider(IAdsProvider* provider) {
    catchBanner_.Disconnect();
    adsProvider = provider;
    if (provider != nullptr)
        catchBanner_ = provider->BannerShowEvent().Add([this] { CatchBanner(); });
}

void BannerMechanism::ShowBanner() {
    if (!(initializationComplete && initializationComplete()) || bannerOnScreen || interstitialOnScreen)
        return;
    HideBanner(true);
    bannerShouldBeShowed = true;

    const auto refresh = dependencies.Parameter("BannerRefreshTime");
    if (refresh.empty()) {
        refreshTimer = DefaultRefreshTime;
    } else if (const auto seconds = ParseDecimal(refresh)) {
        refreshTimer = static_cast<float>(*seconds);
    } else {
        // The earlier refreshTimer stays in force, which is 20 on a first show.
        Runtime::WriteLog(Runtime::LogLevel::Warning,
                          std::string("vuxo banner time refresh parse error: ") + FormatErrorMessage);
    }
    if (refreshTimer == 0.0f)
        refreshTimer = DefaultRefreshTime;
    timerRunning = true;
    timer = Now();

    const auto intervalText = dependencies.Parameter("VuxoBannerInterval");
    // Starting from 0 means that missing or unreadable text turns off both the cross-promotion
    // turns and, through ReloadBanners, the renewal.
    interval = 0;
    if (!intervalText.empty()) {
        if (const auto parsed = ParseInt32(intervalText))
            interval = *parsed;
        else
            Runtime::WriteLog(Runtime::LogLevel::Warning, std::string("banner config parse error: ") + FormatErrorMessage);
    }

    // With interval 3 the counts 0, 3 and 6 are cross-promotion turns, so the very first show is
    // one. The test for > 0 also keeps the modulo from dividing by zero.
    if (interval > 0 && count % interval == 0) {
        vuxoOnScreen = true;
        if (!currentlyDisplayedCrossPromoBanner)
            currentlyDisplayedCrossPromoBanner = dependencies.CrossPromoAd(Velmora::CrossPromo::AdUnit::Banner);
        if (const auto banner = currentlyDisplayedCrossPromoBanner) {
            // Subscribed before Show, so an event raised inside that call is heard.
            crossPromoShown_ = banner->Shown().Add([this] { BannerShown.Raise(); });
            banner->Show();
        }
        if (adsProvider != nullptr)
            adsProvider->HideBanner();
        bannerOnScreen = true;
        ++count;
        return;
    }
    if (adsProvider != nullptr) {
        adsProvider->ShowBanner();
        bannerOnScreen = true;
        ++count;
        return;
    }
    if (!bannerQueued) {
        bannerQueued = true;
        StartRoutine(QueueBanner());
    }
}

Runtime::Routine BannerMechanism::QueueBanner() {
    while (adsProvider == nullptr)
        co_await Runtime::WaitForSecondsRealtime{1.0f};
    adsProvider->ShowBanner();
    bannerQueued = false;
}

void BannerMechanism::HideBanner(bool userAction) {
    // Must run before the flags are cleared. With a refresh time of 20, showings of 12 s and 9 s
    // add up to 21, so the second hide destroys the advert; after the 12 s alone it is only hidden
    // and used again.
    if (vuxoOnScreen)
        vuxoBannerTime += Now() - timer;
    if (userAction)
        bannerShouldBeShowed = false;
    bannerOnScreen = vuxoOnScreen = timerRunning = false;
    if (currentlyDisplayedCrossPromoBanner) {
        crossPromoShown_.Disconnect();
        if (vuxoBannerTime > refreshTimer) {
            std::exchange(currentlyDisplayedCrossPromoBanner, nullptr)->Destroy();
            vuxoBannerTime = 0.0;
        } else {
            currentlyDisplayedCrossPromoBanner->Hide();
        }
    }
    if (adsProvider != nullptr)
        adsProvider->HideBanner();
}

void BannerMechanism::Update() {
    if (timerRunning && Now() - timer > refreshTimer)
        ReloadBanners();
}

void BannerMechanism::ReloadBanners() {
    if (interval == 0)
        return;
    // Passing false keeps the game's wish, and the cleared bannerOnScreen is what lets ShowBanner
    // past its guard.
    HideBanner(false);
    ShowBanner();
}

void BannerMechanism::FullscreenAdShowed() {
    interstitialOnScreen = true;
    if (bannerOnScreen)
        HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
    interstitialOnScreen = false;
    if (bannerShouldBeShowed && !bannerOnScreen)
        ShowBanner();
}

void BannerMechanism::CatchBanner() {
    // A provider banner that turns up during a cross-promotion turn is hidden again at once.
    if (vuxoOnScreen && adsProvider != nullptr)
        adsProvider->HideBanner();
}

} // namespace Tarnwick::Oxbrel
