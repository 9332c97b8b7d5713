#pragma once

#include "core/base/Event.h"
#include "core/services/ICoreServiceBase.h"
#include "core/tree/OrderedMap.h"
#include "purchases/IProduct.h"

#include <memory>
#include <string>

namespace Velmora::InAppPurchases {

using ProductMap = OrderedMap<std::shared_ptr<IProduct>>;
using PurchaseMap = OrderedMap<std::shared_ptr<IPurchase>>;

// The purchase service as game code sees it. Products are found by product id, purchases by
// purchase token; `PurchaseUpdated` carries every new, restored, failed, pending and finalized
// purchase. Events are raised on the main thread, subscribers in subscription order.
class IInAppPurchasesService : public virtual IAsyncCoreService {
public:
    [[nodiscard]] virtual Event<>& WillInitializeProducts() = 0;
    [[nodiscard]] virtual Event<>& ProductsInitializationSucceeded() = 0;
    [[nodiscard]] virtual Event<>& ProductsInitializationFailed() = 0;
    [[nodiscard]] virtual Event<>& WillRestorePurchases() = 0;
    [[nodiscard]] virtual Event<>& RestorePurchasesSucceeded() = 0;
    [[nodiscard]] virtual Event<>& RestorePurchasesFailed() = 0;
    [[nodiscard]] virtual Event<std::string>& WillPurchase() = 0;
    [[nodiscard]] virtual Event<std::shared_ptr<IPurchase>>& PurchaseUpdated() = 0;
    [[nodiscard]] virtual Event<std::string>& WillFinalizePurchase() = 0;
    [[nodiscard]] virtual Event<std::shared_ptr<IPurchase>>& PurchaseFinalizationSucceeded() = 0;
    // The purchase token when the purchase was unfit before the store was asked; the product id
    // when the store refused.
    [[nodiscard]] virtual Event<std::string>& PurchaseFinalizationFailed() = 0;
    [[nodiscard]] virtual Event<std::shared_ptr<IPurchase>>& SubscriptionStarted() = 0;
    [[nodiscard]] virtual Event<std::string>& SubscriptionEnded() = 0;
    // Part of the contract; nothing in this system raises it.
    [[nodiscard]] virtual Event<std::shared_ptr<IPurchase>>& SubscriptionRenewed() = 0;

    [[nodiscard]] virtual bool ProductsInitialized() const = 0;
    [[nodiscard]] virtual const ProductMap& Products() const = 0;
    [[nodiscard]] virtual const PurchaseMap& Purchases() const = 0;
    [[nodiscard]] virtual bool TestMode() const = 0;
    virtual void InitializeProducts() = 0;
    virtual void RestorePurchases() = 0;
    virtual void RestorePurchases(bool shouldConsume) = 0;
    virtual void Purchase(const std::string& productId) = 0;
    virtual void Finalize(const std::string& purchaseToken) = 0;
    virtual void Finalize(const std::shared_ptr<IPurchase>& purchase) = 0;
    [[nodiscard]] virtual std::shared_ptr<IProduct> GetProduct(const std::string& productId) const = 0;
    [[nodiscard]] virtual std::shared_ptr<IPurchase> GetPurchase(const std::string& purchaseToken) const = 0;
};

} // namespace Velmora::InAppPurchases
