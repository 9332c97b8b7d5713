#pragma once

#include <string>

namespace Game::IAP {

// What the purchase controller does to the interface: the message modal, the no-ads modal, the
// in-game substitute interstitial, the menu's no-ads state and the garage's selection. The game's
// windows implement it; a test gives its own.
class IPurchaseViews {
public:
    virtual ~IPurchaseViews() = default;
    // The message modal with two translation keys.
    virtual void ShowMessage(const std::string& upperKey, const std::string& lowerKey) = 0;
    virtual void HideNoAdsModal() = 0;
    virtual void HideFakeInterstitialModal() = 0;
    // The menu drops its no-ads offer.
    virtual void SetNoAds() = 0;
    // The garage's choice of an owned vehicle: selected (and saved) and the garage closed.
    virtual void OnVehicleSelected(const std::string& vehicleId) = 0;
};

} // namespace Game::IAP
