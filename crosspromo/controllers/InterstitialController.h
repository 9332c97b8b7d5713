#pragma once

#include "crosspromo/ads/Interstitial.h"
#include "crosspromo/controllers/WebViewAdController.h"

#include <string>

namespace Velmora::CrossPromo {

class InterstitialController final : public WebViewAdController<Interstitial, InterstitialController> {
public:
    using WebViewAdController::WebViewAdController;

    [[nodiscard]] AdUnit SupportedAdUnit() const override { return AdUnit::Interstitial; }
    // The plug-in's events, from any thread: dispatched to the started controller on the main thread.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

private:
    static void Dispatch(const std::string& adId, const std::string& eventId, const std::string& data);
};

} // namespace Velmora::CrossPromo
