/*
 * Carries out the behaviour common to the web-view ads: the disposed check, the click, the
 * impression and the reaction to the plug-in's "shown" report. A successful report goes through
 * `Impress` before `Shown` is raised, so handlers already see the impression as tracked. The
 * service is held weakly, so `Click` and `Impress` lock it for the call and cope with its absence.
 */
#include "crosspromo/ads/WebViewAd.h"

#include "core/json/JsonText.h"
#include "core/logging/Log.h"
#include "core/utility/ThreadUtility.h"
#include "crosspromo/CrossPromoService.h"

#include <exception>
#include <map>

namespace Velmora::CrossPromo {

using Utility::ThreadUtility;

WebViewAd::WebViewAd(AdUnit unit, std::string identifier, std::string localHostAssetUrl,
                     std::string localContentAssetUrl, DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service)
    : unit_(unit), identifier_(std::move(identifier)), localHostAssetUrl_(std::move(localHostAssetUrl)),
      localContentAssetUrl_(std::move(localContentAssetUrl)), currentlyDisplayedAdInfo_(std::move(info)),
      service_(std::move(service)) {}

std::string WebViewAd::ContentDescription() const {
    // The framework's compact JSON of a one-member object, written without the type registry.
    return "{\"$asset_path_0$\":\"" + Serialization::Json::Escape(localContentAssetUrl_) + "\"}";
}

void WebViewAd::LogShow(const char* unitWord) const {
    Log::Info(std::string("[CP] Show ") + unitWord + " with id " + identifier_ + ".\nHost asset " + localHostAssetUrl_ +
              "\nContents:" + ContentDescription());
}

bool WebViewAd::CanBeUsed() const {
    if (!isDestroyed_)
        return true;
    ReportDisposed();
    return false;
}

void WebViewAd::Click() {
    try {
        const auto service = service_.lock();
        // The click chain may end after the ad has been released, so its callback holds only a
        // weak reference; `Clicked` is then not raised.
        const std::weak_ptr<WebViewAd> weak = weak_from_this();
        const auto raiseClicked = [weak] {
            ThreadUtility::ExecuteOnMainThread([weak] {
                if (const auto self = weak.lock())
                    self->clicked_.Raise();
            });
        };
        // Without a service no click chain runs, but the game still hears `Clicked`.
        if (!service) {
            raiseClicked();
            return;
        }
        service->ExecuteClickAsync(unit_, currentlyDisplayedAdInfo_, raiseClicked);
    } catch (const std::exception& error) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", std::string(error.what()));
    }
}

void WebViewAd::Impress() {
    // The exchange sets the flag and reads its old value in one step, so of two concurrent calls
    // only one goes on. The flag is spent even when the service is gone.
    if (impressionTracked_.exchange(true))
        return;
    if (const auto service = service_.lock())
        service->ExecuteImpression(unit_, currentlyDisplayedAdInfo_);
}

void WebViewAd::OnAdExecuted(bool success) {
    if (success) {
        Impress();
        shown_.Raise();
    } else {
        showFailed_.Raise();
    }
}

} // namespace Velmora::CrossPromo
