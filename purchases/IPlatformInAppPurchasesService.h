#pragma once

#include "purchases/IInAppPurchasesService.h"
#include "purchases/Purchase.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmora::InAppPurchases {

namespace Configuration {
class InAppPurchasesConfigNode;
}

// Each member of a subscription group maps to the group's one shared list of product ids.
using SubscriptionGroupMap = OrderedMap<std::shared_ptr<const std::vector<std::string>>>;

// The purchase service as the store layers and the store bridge see it: the caches, the product
// and purchase factories of the store's classes, and the handlers through which the store's
// answers come back (on the main thread).
class IPlatformInAppPurchasesService {
public:
    virtual ~IPlatformInAppPurchasesService() = default;
    [[nodiscard]] virtual std::shared_ptr<Configuration::InAppPurchasesConfigNode> ConfigNode() const = 0;
    [[nodiscard]] virtual ProductMap& ProductCache() = 0;
    [[nodiscard]] virtual PurchaseMap& PurchaseCache() = 0;
    [[nodiscard]] virtual SubscriptionGroupMap& SubscriptionCache() = 0;
    virtual void ConsumeAll() = 0;
    virtual void SaveSubscriptions() = 0;
    // The product id of the cached product with that store id; empty when none has it.
    [[nodiscard]] virtual std::string GetProductId(const std::string& storeProductId) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IProduct> CreateProduct(const std::string& productId,
                                                                  const std::string& storeProductId,
                                                                  ProductType productType) = 0;
    [[nodiscard]] virtual std::shared_ptr<Purchase> CreatePurchase(const std::string& productId) = 0;
    [[nodiscard]] virtual std::shared_ptr<Purchase> CreatePurchase(const Purchase::Args& args) = 0;
    virtual void OnWillInitialize() = 0;
    virtual void OnInitializationSucceeded() = 0;
    virtual void OnInitializationFailed() = 0;
    virtual void OnWillDeinitialize() = 0;
    virtual void OnDeinitialized() = 0;
    virtual void OnProductsInitializationSucceeded() = 0;
    virtual void OnProductsInitializationFailed() = 0;
    virtual void OnQueryInventorySucceeded() = 0;
    virtual void OnQueryInventoryFailed() = 0;
    virtual void OnRestorePurchasesStarted() = 0;
    virtual void OnRestorePurchasesSucceeded() = 0;
    virtual void OnRestorePurchasesFailed() = 0;
    virtual void OnPurchaseUpdated(const std::shared_ptr<IPurchase>& purchase) = 0;
    virtual void OnPurchaseFinalizationSucceeded(const std::shared_ptr<IPurchase>& purchase) = 0;
    virtual void OnPurchaseFinalizationFailed(const std::string& productId) = 0;
    virtual void OnSubscriptionStarted(const std::shared_ptr<IPurchase>& purchase) = 0;
    virtual void OnSubscriptionEnded(const std::string& productId) = 0;
    virtual void OnSubscriptionRenewed(const std::shared_ptr<IPurchase>& purchase) = 0;
};

} // namespace Velmora::InAppPurchases
