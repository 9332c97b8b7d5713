#pragma once

#include "crosspromo/ads/WebViewAd.h"

namespace Velmora::CrossPromo {

// A full-screen cross-promotion ad drawn by the web-view plug-in.
class Interstitial final : public WebViewAd {
public:
    Interstitial(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
                 DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service);

    // The listener is set before the show call, so that an early "shown" is not lost; a refused
    // or failed show raises `ShowFailed`.
    void Show() override;
    // Raises `Hidden` and marks the ad destroyed; it leaves the controller's registry.
    void Hide() override;
    void Destroy() override;
};

} // namespace Velmora::CrossPromo
