#pragma once

#include "crosspromo/ads/Banner.h"
#include "crosspromo/controllers/WebViewAdController.h"

#include <string>
#include <utility>

namespace Velmora::CrossPromo {

class BannerController final : public WebViewAdController<Banner, BannerController> {
public:
    using WebViewAdController::WebViewAdController;

    [[nodiscard]] AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    void Initialize() override;

    // Width and height; 320 x 50 once first asked.
    [[nodiscard]] static std::pair<float, float> GetSupportedBannerSize();
    // The plug-in's events, from any thread: dispatched to the started controller on the main thread.
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

private:
    static void Dispatch(const std::string& adId, const std::string& eventId, const std::string& data);
};

} // namespace Velmora::CrossPromo
