#pragma once

#include "crosspromo/ads/WebViewAd.h"

namespace Velmora::CrossPromo {

// A full-screen cross-promotion ad with a reward, drawn by the web-view plug-in.
class Rewarded final : public WebViewAd {
public:
    Rewarded(std::string identifier, std::string localHostAssetUrl, std::string localContentAssetUrl,
             DisplayedAdInfo info, std::weak_ptr<CrossPromoService> service);

    // With whether the reward is granted; raised before `Hidden`.
    [[nodiscard]] Event<bool>& HiddenWithResult() { return hiddenWithResult_; }
    // The last hide's result.
    [[nodiscard]] bool GrantReward() const { return grantReward_.load(); }

    // As the interstitial's.
    void Show() override;
    // `HideWithResult(false)`; the ad leaves the controller's registry.
    void Hide() override;
    void Destroy() override;
    // Marks the ad destroyed, keeps the result, raises `HiddenWithResult` then `Hidden`.
    void HideWithResult(bool grantReward);

private:
    Event<bool> hiddenWithResult_;
    std::atomic<bool> grantReward_{false};
};

} // namespace Velmora::CrossPromo
