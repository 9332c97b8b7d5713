/*
 * Implements showing, hiding and destroying for the three web-view ads. Each `Show` refuses a
 * destroyed ad, logs, then goes through `CallPlugin` to set the listener and pass on the
 * identifier, host asset and content description; a false result becomes `ShowFailed`. A true
 * result means only that the call returned: the plug-in's events, routed through the controller,
 * tell what became of the ad. Banners are hidden and unloaded by the plug-in, whereas `Hide` and
 * `Destroy` of the other two only change the ad's own state and its registration.
 */
#include "crosspromo/ads/AndroidCallbackHandler.h"
#include "crosspromo/ads/Banner.h"
#include "crosspromo/ads/Interstitial.h"
#include "crosspromo/ads/Rewarded.h"
#include "crosspromo/controllers/BannerController.h"
#include "crosspromo/controllers/InterstitialController.h"
#include "crosspromo/controllers/RewardedController.h"

#include "core/logging/Log.h"
#include "plugins/support/PluginBridges.h"
#include "plugins/webview/WebViewPlugin.h"

#include <exception>

namespace Velmora::CrossPromo {

using NativePlugins::PluginBridges;

namespace {

// Runs one plug-in call; false (after a warning) when the plug-in is missing or the call failed.
template <typename Plugin, typename Call> bool CallPlugin(const char* what, Call call) {
    const auto plugin = PluginBridges::Share<Plugin>();
    if (!plugin) {
        Log::WarningFormat("[CP] The web-view plug-in {0} is not available; {1} not shown.",
                           std::string(Plugin::ClassName), std::string(what));
        return false;
    }
    try {
        // The call runs before this function returns, which is why the lambdas below can capture
        // `this` as a plain pointer. Exceptions not derived from `std::exception` are not caught
        // and reach the caller.
        call(*plugin);
        return true;
    } catch (const std::exception& error) {
        Log::ErrorFormat("[CP] The web-view plug-in {0} failed: {1}", std::string(Plugin::ClassName),
                         std::string(error.what()));
        return false;
    }
}

// The listener wraps the controller's static function and holds no ad, so an event has to find its
// ad by identifier. Each show makes a new listener.
template <typename Controller> NativePlugins::WebViewAdEventListenerRef ListenerOf() {
    return std::make_shared<AndroidCallbackHandler>(&Controller::HandleAdEvent);
}

} // namespace

// --- Banner -------------------------------------------------------------------------------------

Banner::Banner(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
               DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service)
    : WebViewAd(AdUnit::Banner, std::move(identifier), std::move(localHostAssetUrl), std::move(localContentAssetUrl),
                std::move(info), std::move(service)) {}

void Banner::Show() {
    if (!CanBeUsed())
        return;
    LogShow("banner");
    const bool shown = CallPlugin<NativePlugins::IWebViewBanner>("banner", [this](NativePlugins::IWebViewBanner& plugin) {
        plugin.SetAdEventListener(ListenerOf<BannerController>());
        plugin.ShowBanner(Identifier(), LocalHostAssetUrl(), ContentDescription());
    });
    if (!shown)
        showFailed_.Raise();
}

void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    (void)CallPlugin<NativePlugins::IWebViewBanner>("banner", [](NativePlugins::IWebViewBanner& plugin) { plugin.HideBanner(); });
    // Raised even when the plug-in call failed. The banner is not marked destroyed, so a later
    // `Show` still passes `CanBeUsed`.
    hidden_.Raise();
}

void Banner::Destroy() {
    // Marked first, so a `Show` made during the unload call is already refused. `Hidden` is not
    // raised here, and the registry entry is left in place.
    MarkDestroyed();
    (void)CallPlugin<NativePlugins::IWebViewBanner>("banner", [](NativePlugins::IWebViewBanner& plugin) { plugin.UnloadBanner(); });
}

// --- Interstitial -------------------------------------------------------------------------------

Interstitial::Interstitial(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
                           DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service)
    : WebViewAd(AdUnit::Interstitial, std::move(identifier), std::move(localHostAssetUrl),
                std::move(localContentAssetUrl), std::move(info), std::move(service)) {}

void Interstitial::Show() {
    if (!CanBeUsed())
        return;
    LogShow("interstitial");
    const bool shown = CallPlugin<NativePlugins::IWebViewInterstitial>(
        "interstitial", [this](NativePlugins::IWebViewInterstitial& plugin) {
            plugin.SetAdEventListener(ListenerOf<InterstitialController>());
            plugin.ShowInterstitial(Identifier(), LocalHostAssetUrl(), ContentDescription());
        });
    if (!shown)
        showFailed_.Raise();
}

void Interstitial::Hide() {
    // Handlers run while `IsDestroyed` is still false; `Rewarded::HideWithResult` has the opposite
    // order and marks the ad first.
    hidden_.Raise();
    MarkDestroyed();
    // The registry may hold the last reference to this ad, so no member may be used after this
    // call. Without a started controller it does nothing.
    InterstitialController::Forget(Identifier());
}

void Interstitial::Destroy() {
    // Destroying is silent: unlike `Hide`, it raises no `Hidden`.
    MarkDestroyed();
    InterstitialController::Forget(Identifier());
}

// --- Rewarded -----------------------------------------------------------------------------------

Rewarded::Rewarded(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
                   DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service)
    : WebViewAd(AdUnit::Rewarded, std::move(identifier), std::move(localHostAssetUrl), std::move(localContentAssetUrl),
                std::move(info), std::move(service)) {}

void Rewarded::Show() {
    if (!CanBeUsed())
        return;
    LogShow("rewarded");
    const bool shown =
        CallPlugin<NativePlugins::IWebViewRewarded>("rewarded", [this](NativePlugins::IWebViewRewarded& plugin) {
            plugin.SetAdEventListener(ListenerOf<RewardedController>());
            plugin.ShowRewarded(Identifier(), LocalHostAssetUrl(), ContentDescription());
        });
    if (!shown)
        showFailed_.Raise();
}

void Rewarded::Hide() {
    // Handlers of both events run before the registry entry is dropped below.
    HideWithResult(false);
    RewardedController::Forget(Identifier());
}

void Rewarded::Destroy() {
    MarkDestroyed();
    RewardedController::Forget(Identifier());
}

void Rewarded::HideWithResult(bool grantReward) {
    MarkDestroyed();
    // Stored before the events, so a handler that reads `GrantReward` gets this hide's value.
    // Nothing stops a second call, which raises both events again.
    grantReward_ = grantReward;
    hiddenWithResult_.Raise(grantReward);
    hidden_.Raise();
}

} // namespace Velmora::CrossPromo
