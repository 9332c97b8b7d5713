#pragma once

#include "purchases/IInAppPurchasesService.h"
#include "purchases/IPlatformInAppPurchasesService.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace Velmora::InAppPurchases {

// The store-agnostic half of the purchase service: the three caches of the run, the products
// built from the configuration, the service's events, automatic finalization, and active
// subscriptions kept between runs in the preferences store. It asks nothing of the store itself:
// a store layer overrides the operations that talk to the store, and the store bridge reports
// the store's answers through the On... handlers. Main thread only; the caches have no lock.
//
// The local subscription store: "KQSUBS" holds the SHA-1 of each kept subscription's store id,
// joined with "|"; each one's record (its purchase save text) is under the SHA-1 of
// "KQSUB_" + store id. A record that leaves the index is deleted with the same save.
//
// Logs name the service's class ("{0}::Operation"); purchase tokens are redacted.
class InAppPurchasesServiceCore : public virtual IInAppPurchasesService, public IPlatformInAppPurchasesService {
public:
    static constexpr std::string_view SubscriptionStorageTemplate = "KQSUB_{0}";
    static constexpr std::string_view SubscriptionStorageKey = "KQSUBS";

    Event<>& WillInitialize() override { return willInitialize_; }
    Event<>& InitializationSucceeded() override { return initializationSucceeded_; }
    Event<>& InitializationFailed() override { return initializationFailed_; }
    Event<>& WillDeinitialize() override { return willDeinitialize_; }
    Event<>& Deinitialized() override { return deinitialized_; }
    Event<>& WillInitializeProducts() override { return willInitializeProducts_; }
    Event<>& ProductsInitializationSucceeded() override { return productsInitializationSucceeded_; }
    Event<>& ProductsInitializationFailed() override { return productsInitializationFailed_; }
    Event<>& WillRestorePurchases() override { return willRestorePurchases_; }
    Event<>& RestorePurchasesSucceeded() override { return restorePurchasesSucceeded_; }
    Event<>& RestorePurchasesFailed() override { return restorePurchasesFailed_; }
    Event<std::string>& WillPurchase() override { return willPurchase_; }
    Event<std::shared_ptr<IPurchase>>& PurchaseUpdated() override { return purchaseUpdated_; }
    Event<std::string>& WillFinalizePurchase() override { return willFinalizePurchase_; }
    Event<std::shared_ptr<IPurchase>>& PurchaseFinalizationSucceeded() override { return purchaseFinalizationSucceeded_; }
    Event<std::string>& PurchaseFinalizationFailed() override { return purchaseFinalizationFailed_; }
    Event<std::shared_ptr<IPurchase>>& SubscriptionStarted() override { return subscriptionStarted_; }
    Event<std::string>& SubscriptionEnded() override { return subscriptionEnded_; }
    Event<std::shared_ptr<IPurchase>>& SubscriptionRenewed() override { return subscriptionRenewed_; }

    [[nodiscard]] bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    void Deinitialize() override;

    [[nodiscard]] bool ProductsInitialized() const override { return productsInitialized_; }
    [[nodiscard]] const ProductMap& Products() const override { return productCache_; }
    [[nodiscard]] const PurchaseMap& Purchases() const override { return purchaseCache_; }
    void InitializeProducts() override;
    void RestorePurchases() override { RestorePurchases(true); }
    void RestorePurchases(bool shouldConsume) override;
    void Purchase(const std::string& productId) override;
    void Finalize(const std::string& purchaseToken) override;
    void Finalize(const std::shared_ptr<IPurchase>& purchase) override = 0;
    [[nodiscard]] std::shared_ptr<IProduct> GetProduct(const std::string& productId) const override;
    [[nodiscard]] std::shared_ptr<IPurchase> GetPurchase(const std::string& purchaseToken) const override;

    [[nodiscard]] ProductMap& ProductCache() override { return productCache_; }
    [[nodiscard]] PurchaseMap& PurchaseCache() override { return purchaseCache_; }
    [[nodiscard]] SubscriptionGroupMap& SubscriptionCache() override { return subscriptionCache_; }
    void ConsumeAll() override;
    void SaveSubscriptions() override;
    void LoadSubscriptions();
    [[nodiscard]] std::string GetProductId(const std::string& storeProductId) const override;

    void OnWillInitialize() override;
    void OnInitializationSucceeded() override;
    void OnInitializationFailed() override;
    void OnWillDeinitialize() override;
    void OnDeinitialized() override;
    void OnProductsInitializationSucceeded() override;
    void OnProductsInitializationFailed() override;
    void OnQueryInventorySucceeded() override;
    void OnQueryInventoryFailed() override;
    void OnRestorePurchasesStarted() override;
    void OnRestorePurchasesSucceeded() override;
    void OnRestorePurchasesFailed() override;
    void OnPurchaseUpdated(const std::shared_ptr<IPurchase>& purchase) override;
    void OnPurchaseFinalizationSucceeded(const std::shared_ptr<IPurchase>& purchase) override;
    void OnPurchaseFinalizationFailed(const std::string& productId) override;
    void OnSubscriptionStarted(const std::shared_ptr<IPurchase>& purchase) override;
    void OnSubscriptionEnded(const std::string& productId) override;
    void OnSubscriptionRenewed(const std::shared_ptr<IPurchase>& purchase) override;

    // 40 upper-case hex digits of the SHA-1 of the text's UTF-8 bytes.
    [[nodiscard]] static std::string Sha1Sum(std::string_view text);
    // The service's class name, as its logs write it.
    [[nodiscard]] virtual std::string ClassName() const = 0;

protected:
    InAppPurchasesServiceCore() = default;

    [[nodiscard]] virtual bool ShouldAutomaticallyRestorePurchases() const = 0;
    virtual void QueryInventory();
    [[nodiscard]] virtual std::shared_ptr<InAppPurchases::Purchase> CreateStoredPurchase(const std::string& productId,
                                                                                          std::string_view saveText) = 0;
    [[nodiscard]] virtual std::shared_ptr<InAppPurchases::Purchase>
    CreateFailedPurchase(const std::string& productId, PurchaseFailureReason reason) = 0;
    // Logs, announces the finalization and says whether the purchase may go to the store: it
    // exists, has a product, is not finalized and is not being finalized already.
    [[nodiscard]] bool PreflightFinalization(const std::shared_ptr<IPurchase>& purchase);
    void InvokePurchaseUpdated(const std::shared_ptr<IPurchase>& purchase);
    void InvokePurchaseFinalizationSucceeded(const std::shared_ptr<IPurchase>& purchase);
    void InvokePurchaseFinalizationFailed(const std::string& purchaseToken);
    // "{0}::" and the operation's name, as information.
    void LogOperation(std::string_view operation) const;

private:
    [[nodiscard]] bool FinalizesAutomatically() const;

    ProductMap productCache_;
    PurchaseMap purchaseCache_;
    SubscriptionGroupMap subscriptionCache_;
    bool isInitialized_ = false;
    bool productsInitialized_ = false;
    // Tokens sent to the store to be consumed or acknowledged and not answered yet; a report of
    // the same purchase meanwhile is not sent again.
    std::set<std::string, std::less<>> finalizing_;

    Event<> willInitialize_, initializationSucceeded_, initializationFailed_, willDeinitialize_, deinitialized_;
    Event<> willInitializeProducts_, productsInitializationSucceeded_, productsInitializationFailed_;
    Event<> willRestorePurchases_, restorePurchasesSucceeded_, restorePurchasesFailed_;
    Event<std::string> willPurchase_, willFinalizePurchase_, purchaseFinalizationFailed_, subscriptionEnded_;
    Event<std::shared_ptr<IPurchase>> purchaseUpdated_, purchaseFinalizationSucceeded_, subscriptionStarted_,
        subscriptionRenewed_;
};

// The service over a store's own purchase, failed-purchase and product classes, which offer the
// constructors the factories call.
template <typename TPurchase, typename TFailedPurchase, typename TProduct>
class InAppPurchasesService : public InAppPurchasesServiceCore {
public:
    [[nodiscard]] std::shared_ptr<IProduct> CreateProduct(const std::string& productId, const std::string& storeProductId,
                                                          ProductType productType) override {
        return std::make_shared<TProduct>(productId, storeProductId, productType);
    }
    [[nodiscard]] std::shared_ptr<InAppPurchases::Purchase> CreatePurchase(const std::string& productId) override {
        return std::make_shared<TPurchase>(*this, productId);
    }
    [[nodiscard]] std::shared_ptr<InAppPurchases::Purchase> CreatePurchase(const InAppPurchases::Purchase::Args& args) override {
        return std::make_shared<TPurchase>(*this, args);
    }

protected:
    [[nodiscard]] std::shared_ptr<InAppPurchases::Purchase> CreateStoredPurchase(const std::string& productId,
                                                                                  std::string_view saveText) override {
        return std::make_shared<TPurchase>(*this, productId, saveText);
    }
    [[nodiscard]] std::shared_ptr<InAppPurchases::Purchase> CreateFailedPurchase(const std::string& productId,
                                                                                  PurchaseFailureReason reason) override {
        return std::make_shared<TFailedPurchase>(*this, productId, reason);
    }
};

} // namespace Velmora::InAppPurchases
