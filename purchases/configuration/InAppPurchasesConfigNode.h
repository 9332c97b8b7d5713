#pragma once

#include "core/config/ConfigNode.h"
#include "core/config/KqsdkConfiguration.h"
#include "purchases/PurchaseTypes.h"

#include <string>
#include <string_view>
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

// The catalogue and the switches of the purchase service, common to every store. The import
// fills them from the earlier SDK's property list: consumables from the keys named in
// `plistImportSupportingData`, "NonconsumableIaps" and "SubscriptionIaps" (keys joined with ";"),
// subscription groups from "Subscriptions" and "SubscriptionGroups" (groups joined with ";", keys
// with ","), and local storage switched off by "PM_DISABLE_SUBS_LOCAL_STORAGE" "true". An import
// that finds no product or group keeps the configured ones.
class InAppPurchasesConfigNode : public Config::ConfigNode, public Config::IKqsdkConfigurationImportingConfigNode {
public:
    // Comma-separated property-list keys that an import turns into consumables.
    std::string plistImportSupportingData;
    std::vector<ProductDefinition> products;
    std::vector<SubscriptionGroupDefinition> subscriptionGroups;
    bool enableLocalSubscriptionStorage = true;
    bool shouldFinalizePurchasesAutomatically = true;

    bool ImportConfigurationFromKqsdk(const Config::IKqsdkConfigurationImporter& importer) override;

protected:
    [[nodiscard]] virtual bool PlistContainsKey(const Config::IKqsdkConfigurationImporter& importer,
                                                std::string_view key) const = 0;
    [[nodiscard]] virtual std::string GetPlistValue(const Config::IKqsdkConfigurationImporter& importer,
                                                    std::string_view key) const = 0;
    // False when the key is missing; otherwise `value` tells whether its value, lower-cased, is "true".
    [[nodiscard]] bool PlistFlag(const Config::IKqsdkConfigurationImporter& importer, std::string_view key,
                                 bool& value) const;
};

} // namespace Velmora::InAppPurchases::Configuration
