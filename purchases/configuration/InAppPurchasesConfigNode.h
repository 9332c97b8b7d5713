#pragma once

#include "core/config/ConfigNode.h"
#include "purchases/PurchaseTypes.h"

#include <string>
#include <vector>

namespace Velmora::InAppPurchases::Configuration {

struct ProductDefinition {
    std::string productId;
    std::string storeProductId;
    ProductType productType = ProductType::Consumable;
};

// Subscriptions that replace each other when one of them is bought.
struct SubscriptionGroupDefinition {
    std::vector<std::string> productIds;
};

// The catalogue and the switches of the purchase service, common to every store.
class InAppPurchasesConfigNode : public Config::ConfigNode {
public:
    // Comma-separated property-list keys that an import turns into consumables.
    std::string plistImportSupportingData;
    std::vector<ProductDefinition> products;
    std::vector<SubscriptionGroupDefinition> subscriptionGroups;
    bool enableLocalSubscriptionStorage = true;
    bool shouldFinalizePurchasesAutomatically = true;
};

} // namespace Velmora::InAppPurchases::Configuration
