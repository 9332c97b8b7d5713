#pragma once

#include "crosspromo/ads/WebViewAd.h"

namespace Velmora::CrossPromo {

// A cross-promotion banner, drawn by the web-view plug-in at the bottom of the screen until the
// game hides or destroys it.
class Banner final : public WebViewAd {
public:
    Banner(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
           DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service);

    // Sets the listener, then asks the plug-in to show; a refused show raises `ShowFailed`.
    void Show() override;
    // Hides the plug-in's banner and raises `Hidden`; the ad may be shown again.
    void Hide() override;
    // Marks the ad destroyed and unloads the plug-in's banner.
    void Destroy() override;
    void OnBannerExecuted(bool success) { OnAdExecuted(success); }
};

} // namespace Velmora::CrossPromo
