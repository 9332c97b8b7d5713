/*
 * Turns the plug-in's string events into calls on the banner, interstitial or rewarded ad they
 * name. Each HandleAdEvent hands its arguments to PostEvent, and the matching Dispatch later runs
 * on the main thread, finds the controller, looks the ad up by id and picks a call by event name.
 * Interstitial and rewarded ads share DispatchFullScreen and pass in their own hide step, while
 * banners have a separate table with "override" and "unloaded". A full-screen ad is unregistered
 * by its hidden event, a banner by "unloaded" and not by "hidden".
 */
#include "crosspromo/controllers/BannerController.h"
#include "crosspromo/controllers/InterstitialController.h"
#include "crosspromo/controllers/RewardedController.h"

#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"

#include <atomic>
#include <mutex>

namespace Velmora::CrossPromo {

using Utility::ThreadUtility;

namespace {

// The plug-in calls on its own thread; the consumers of the ads' events are main-thread code, so
// every event goes there before it touches an ad.
template <typename Dispatcher>
void PostEvent(Dispatcher dispatch, const std::string& adId, const std::string& eventId, const std::string& data) {
    // The strings are captured by value because the caller's references may be gone by the time
    // the main thread runs the task.
    ThreadUtility::ExecuteOnMainThread([dispatch, adId, eventId, data] { dispatch(adId, eventId, data); });
}

void Unrecognized(const char* unit, const std::string& adId, const std::string& eventId, const std::string& data) {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for " + unit + " with id " + adId + " and data: " + data);
}

std::mutex bannerSizeLock;
std::pair<float, float> supportedBannerSize{0.0f, 0.0f};

// The interstitial and rewarded tables differ only in the hide; `hide` does it for a registered ad.
template <typename Controller, typename Hide>
void DispatchFullScreen(const char* unit, const char* missingController, const std::string& adId,
                        const std::string& eventId, const std::string& data, Hide hide) {
    // The controller is looked up when the event runs, not when it was posted, so a controller
    // that went away in between ends in a log line instead of a call on a stale pointer.
    Controller* controller = Controller::Controller();
    if (controller == nullptr) {
        Log::Error(missingController);
        return;
    }
    // The string_view makes this compare text; comparing two const char pointers would compare
    // addresses. "OnAdHidden" counts as a hide for rewarded ads only: the same name sent to an
    // interstitial ends in Unrecognized.
    const bool isHidden = eventId == "hidden" || (std::string_view(unit) == "rewarded" && eventId == "OnAdHidden");
    // Names are checked before the ad is looked up, so an unknown event is logged as an error even
    // when its ad is gone. The code below can then rely on three cases: click, shown or hidden.
    if (eventId != "click" && eventId != "shown" && !isHidden) {
        Unrecognized(unit, adId, eventId, data);
        return;
    }
    // This local pointer keeps the ad alive to the end of the call, although the hide step removes
    // it from the controller.
    const auto ad = controller->Registered(adId);
    if (!ad) {
        const char* what = eventId == "click" ? "a 'clicked'" : isHidden ? "a 'hidden'" : "an 'executed'";
        Log::Warning(std::string("Received ") + what + " event for " + unit + " which is no longer available.");
        return;
    }
    if (eventId == "click")
        ad->Click();
    else if (eventId == "shown")
        ad->OnAdExecuted(ParseEventFlag(data));
    else
        hide(*controller, ad);
}

} // namespace

// --- Banner -------------------------------------------------------------------------------------

void BannerController::Initialize() {
    WebViewAdController::Initialize();
    (void)GetSupportedBannerSize();
}

// Both values at zero mean "not set yet": the first call stores 320 by 50 and later calls return
// the stored pair. The check and the write share one lock, so callers on different threads can't
// see a half-written pair.
std::pair<float, float> BannerController::GetSupportedBannerSize() {
    const std::lock_guard lock(bannerSizeLock);
    if (supportedBannerSize.first == 0.0f && supportedBannerSize.second == 0.0f)
        supportedBannerSize = {320.0f, 50.0f};
    return supportedBannerSize;
}

void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    PostEvent(&BannerController::Dispatch, adId, eventId, data);
}

// Unlike the full-screen table, this one drops an event for an unregistered banner without a
// warning.
void BannerController::Dispatch(const std::string& adId, const std::string& eventId, const std::string& data) {
    BannerController* controller = Controller();
    if (controller == nullptr) {
        Log::Error("[CP] Banner event received, but the controller is not set!");
        return;
    }
    if (eventId == "click") {
        if (const auto ad = controller->Registered(adId))
            ad->Click();
    } else if (eventId == "hidden") {
        Log::Info("[CP] Banner hidden.");
    } else if (eventId == "override") {
        Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
        // This branch marks the replaced banner but does not unregister it itself; the call to
        // Unregister belongs to "unloaded".
        if (const auto ad = controller->Registered(adId))
            ad->MarkDestroyed();
    } else if (eventId == "unloaded") {
        controller->Unregister(adId);
    } else if (eventId == "shown") {
        if (const auto ad = controller->Registered(adId))
            ad->OnBannerExecuted(ParseEventFlag(data));
    } else {
        Unrecognized("banner", adId, eventId, data);
    }
}

// --- Interstitial -------------------------------------------------------------------------------

void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    PostEvent(&InterstitialController::Dispatch, adId, eventId, data);
}

void InterstitialController::Dispatch(const std::string& adId, const std::string& eventId, const std::string& data) {
    // The lambda may capture by reference because DispatchFullScreen calls it before returning.
    // The ad is hidden first and unregistered second, so it is still registered while its hide
    // code runs.
    DispatchFullScreen<InterstitialController>(
        "interstitial", "[CP] Interstitial event received, but the controller is not set!", adId, eventId, data,
        [&adId](InterstitialController& controller, const std::shared_ptr<Interstitial>& ad) {
            ad->Hide();
            controller.Unregister(adId);
        });
}

// --- Rewarded -----------------------------------------------------------------------------------

void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    PostEvent(&RewardedController::Dispatch, adId, eventId, data);
}

void RewardedController::Dispatch(const std::string& adId, const std::string& eventId, const std::string& data) {
    DispatchFullScreen<RewardedController>(
        "rewarded", "[CP] Rewarded event received, but the controller is not set!", adId, eventId, data,
        [&adId, &data](RewardedController& controller, const std::shared_ptr<Rewarded>& ad) {
            // A rewarded hide carries a result in its data, which must reach the ad before it is
            // unregistered; the interstitial hide ignores the data.
            ad->HideWithResult(ParseEventFlag(data));
            controller.Unregister(adId);
        });
}

} // namespace Velmora::CrossPromo
