#pragma once

#include "purchases/PurchaseTypes.h"

#include <string>
#include <vector>

namespace Game::IAP {

// One product of the editor's purchase asset: its name, kind and the two stores' keys.
struct IAPDefinition {
    std::string name;
    Velmora::InAppPurchases::ProductType productType = Velmora::InAppPurchases::ProductType::Consumable;
    std::string iOSKey;
    std::string androidKey;
};

// The editor's purchase asset. Nothing reads it at run time: the purchase service takes its
// catalogue from the configuration node "iapsAndroidGooglePlayStore".
struct IAPConfig {
    std::string noAdsIap;
    std::vector<IAPDefinition> iapDefinitions;
};

} // namespace Game::IAP
