/*
 * Gives the tests plain products, purchases and a service whose inner state they can set by hand.
 * The test classes write straight into fields inherited from the model, so a test can create a
 * condition without going through a store. The name passed to a purchase's base constructor
 * appears in log messages, while TypeFullName heads the ToString text. A purchase looks up its
 * product while it is being constructed, so the service's product map has to be filled first.
 */
#pragma once

#include "purchases/IInAppPurchasesService.h"
#include "purchases/Product.h"
#include "purchases/Purchase.h"

#include <memory>
#include <string>

namespace Testing {

namespace Iap = Velmora::InAppPurchases;

// The smallest store classes: the base behaviour under a test name.
class TestProduct : public Iap::Product {
public:
    // Has no id or store id, which makes it useful as the other side of a merge that should leave
    // those alone.
    TestProduct() = default;
    TestProduct(std::string id, std::string storeId, Iap::ProductType type) : Product(std::move(id), std::move(storeId), type) {}
    // Leaves the trimmed price untouched, so it can disagree with the new price until TrimPrice or
    // Update runs. The product counts as initialized unless the caller says otherwise.
    void SetDetails(std::string price, double amount, std::string currency, bool initialized = true) {
        price_ = std::move(price);
        priceAmount_ = amount;
        currencyCode_ = std::move(currency);
        initialized_ = initialized;
    }
    // Lets a test plant a text that does not fit the price, to tell a recomputed value from one
    // that was kept or copied.
    void SetTrimmedPrice(std::string text) { trimmedPrice_ = std::move(text); }

protected:
    [[nodiscard]] std::string TypeFullName() const override { return "Testing.TestProduct"; }
};

// Adds setters just for fields the base does not let tests set; those for the flags restored,
// finalized and cached and for the subscription come from the base.
class TestPurchase : public Iap::Purchase {
public:
    // Looks up no product and leaves the state Unspecified.
    explicit TestPurchase() : Purchase("TestPurchase") {}
    TestPurchase(const Iap::IInAppPurchasesService& service, const std::string& productId)
        : Purchase("TestPurchase", service, productId) {}
    TestPurchase(const Iap::IInAppPurchasesService& service, const Args& args) : Purchase("TestPurchase", service, args) {}
    // Reads a save text such as "pt:tok|si:ed:" followed by ticks. The id comes separately because
    // the text has none, and the result is marked as cached.
    TestPurchase(const Iap::IInAppPurchasesService& service, const std::string& productId, std::string_view data)
        : Purchase("TestPurchase", service, productId, data) {}
    // A bare write: nothing is checked and no event is raised.
    void SetState(Iap::PurchaseState state) { state_ = state; }
    void SetDate(Velmora::DateTime date) { date_ = date; }
    void SetBaseCost(std::string cost) { baseCost_ = std::move(cost); }
    void SetSandboxed(bool value) { sandboxed_ = value; }
    void SetToken(std::string token) { token_ = std::move(token); }
    // Takes the interface type, so the product need not be in the service's map.
    void SetProduct(std::shared_ptr<Iap::IProduct> product) { product_ = std::move(product); }

protected:
    [[nodiscard]] std::string TypeFullName() const override { return "Testing.TestPurchase"; }
};

// Has no setters of its own: the tests give the reason at construction, and the restored flag
// follows from it.
class TestFailedPurchase : public Iap::FailedPurchase {
public:
    TestFailedPurchase(const Iap::IInAppPurchasesService& service, const std::string& productId,
                       Iap::PurchaseFailureReason reason)
        : FailedPurchase("TestFailedPurchase", service, productId, reason) {}

protected:
    [[nodiscard]] std::string TypeFullName() const override { return "Testing.TestFailedPurchase"; }
};

// A service that only holds products: what the model's constructors read.
class ProductsOnlyService : public Iap::IInAppPurchasesService {
public:
    // Public so that tests can fill it directly. Products() returns this same map by reference, so
    // an added product is visible at once.
    Iap::ProductMap products;
    Iap::PurchaseMap purchases;

    // Events are shared by argument type: a handler added to one of the events without arguments
    // is added to all of them. Nothing in this class raises them.
    Velmora::Event<>& WillInitialize() override { return none_; }
    Velmora::Event<>& InitializationSucceeded() override { return none_; }
    Velmora::Event<>& InitializationFailed() override { return none_; }
    Velmora::Event<>& WillDeinitialize() override { return none_; }
    Velmora::Event<>& Deinitialized() override { return none_; }
    [[nodiscard]] bool IsInitialized() const override { return false; }
    void Initialize() override {}
    void Deinitialize() override {}
    Velmora::Event<>& WillInitializeProducts() override { return none_; }
    Velmora::Event<>& ProductsInitializationSucceeded() override { return none_; }
    Velmora::Event<>& ProductsInitializationFailed() override { return none_; }
    Velmora::Event<>& WillRestorePurchases() override { return none_; }
    Velmora::Event<>& RestorePurchasesSucceeded() override { return none_; }
    Velmora::Event<>& RestorePurchasesFailed() override { return none_; }
    Velmora::Event<std::string>& WillPurchase() override { return text_; }
    Velmora::Event<std::shared_ptr<Iap::IPurchase>>& PurchaseUpdated() override { return purchase_; }
    Velmora::Event<std::string>& WillFinalizePurchase() override { return text_; }
    Velmora::Event<std::shared_ptr<Iap::IPurchase>>& PurchaseFinalizationSucceeded() override { return purchase_; }
    Velmora::Event<std::string>& PurchaseFinalizationFailed() override { return text_; }
    Velmora::Event<std::shared_ptr<Iap::IPurchase>>& SubscriptionStarted() override { return purchase_; }
    Velmora::Event<std::string>& SubscriptionEnded() override { return text_; }
    Velmora::Event<std::shared_ptr<Iap::IPurchase>>& SubscriptionRenewed() override { return purchase_; }
    // Stays false even with products in the map; purchases still find their product, so their
    // constructors do not depend on it.
    [[nodiscard]] bool ProductsInitialized() const override { return false; }
    [[nodiscard]] const Iap::ProductMap& Products() const override { return products; }
    [[nodiscard]] const Iap::PurchaseMap& Purchases() const override { return purchases; }
    [[nodiscard]] bool TestMode() const override { return false; }
    // The operations here do nothing, so the maps change only when a test changes them.
    void InitializeProducts() override {}
    void RestorePurchases() override {}
    void RestorePurchases(bool) override {}
    void Purchase(const std::string&) override {}
    void Finalize(const std::string&) override {}
    void Finalize(const std::shared_ptr<Iap::IPurchase>&) override {}
    // Null even for an id that is in the map; tests that want the stored product use
    // products.Find.
    [[nodiscard]] std::shared_ptr<Iap::IProduct> GetProduct(const std::string&) const override { return {}; }
    [[nodiscard]] std::shared_ptr<Iap::IPurchase> GetPurchase(const std::string&) const override { return {}; }

private:
    // Members and not temporaries, because the accessors return references that must stay valid as
    // long as the service.
    Velmora::Event<> none_;
    Velmora::Event<std::string> text_;
    Velmora::Event<std::shared_ptr<Iap::IPurchase>> purchase_;
};

} // namespace Testing
