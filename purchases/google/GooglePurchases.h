/*
 * Declares the Google Play forms of a product, a purchase and a failed purchase, plus the tables
 * that translate the store's numbers for them. Each type can be built from a Java object sent by
 * the plug-in or from plain values. GooglePurchase adds the acknowledgement to the common Android
 * purchase, and GoogleFailedPurchase adds the store's response to the common failure.
 */
#pragma once

#include "purchases/android/AndroidProduct.h"
#include "purchases/android/AndroidPurchase.h"
#include "purchases/google/IGooglePlayStoreFailedPurchase.h"

#include <string>
#include <string_view>

namespace Velmora::InAppPurchases::Android::GooglePlayStore {

// The store's state and response-code tables.
[[nodiscard]] PurchaseState ResolvePurchaseState(int javaState);
// Unlisted codes give None, so None on a failed purchase means that the table has no reason for
// the code, not that the purchase went through.
[[nodiscard]] PurchaseFailureReason ResolvePurchaseFailureReason(int billingResponseCode);

// Differs from the common Android product in how it reads the store's type names. The store has no
// separate name here for a non-consumable, so that type has to come from the caller.
class GoogleProduct : public AndroidProduct {
public:
    // Both names must stay in upper case: ResolveProductType raises its input to upper case before
    // comparing.
    static constexpr std::string_view ProductTypeIap = "IAP";
    static constexpr std::string_view ProductTypeSubscription = "SUBSCRIPTION";

    GoogleProduct() = default;
    GoogleProduct(std::string productId, std::string storeProductId, ProductType type)
        : AndroidProduct(std::move(productId), std::move(storeProductId), type) {}
    GoogleProduct(std::string productId, std::string storeProductId)
        : AndroidProduct(std::move(productId), std::move(storeProductId)) {}
    // For a caller that knows the type, for example a non-consumable, which the store's "IAP"
    // alone would turn into a consumable.
    GoogleProduct(const NativePlugins::NativeObject& javaProduct, ProductType type);
    explicit GoogleProduct(const NativePlugins::NativeObject& javaProduct);

    // "IAP" (any case) is a consumable, "SUBSCRIPTION" a subscription; anything else none.
    [[nodiscard]] ProductType ResolveProductType(std::string_view text) const override;

protected:
    [[nodiscard]] std::string TypeFullName() const override;
};

// A purchase as the store reports it. A non-consumable whose store text says it was acknowledged
// is finalized: the store refuses a second acknowledgement.
class GooglePurchase final : public AndroidPurchase {
public:
    // This and the next two constructors leave Acknowledged() false; only the one that takes a
    // Java object reads the flag from the store's text.
    GooglePurchase(const IInAppPurchasesService& service, const std::string& productId)
        : AndroidPurchase("GooglePurchase", service, productId) {}
    GooglePurchase(const IInAppPurchasesService& service, const std::string& productId,
                   std::string_view dataString)
        : AndroidPurchase("GooglePurchase", service, productId, dataString) {}
    GooglePurchase(const IInAppPurchasesService& service, const Args& args)
        : AndroidPurchase("GooglePurchase", service, args) {}
    GooglePurchase(const IInAppPurchasesService& service, const NativePlugins::NativeObject& javaPurchase);

    [[nodiscard]] bool Acknowledged() const { return acknowledged_; }
    [[nodiscard]] PurchaseState ResolvePurchaseState(int javaState) const override;
    // Merges a newer report of the purchase; the acknowledged flag can turn from false to true
    // here, but not back.
    void Update(const InAppPurchases::Purchase& other) override;
    [[nodiscard]] std::string ToString() const override;

    // The "acknowledged" entry of a store purchase text: "true" or "false" in any case; false for
    // anything else, a missing entry or a text that does not read.
    [[nodiscard]] static bool ReadAcknowledged(std::string_view originalJson);

protected:
    [[nodiscard]] std::string TypeFullName() const override;

private:
    // Kept apart from the finalized state: an acknowledged consumable sets this flag but isn't
    // marked finalized by it, since it still has to be consumed.
    bool acknowledged_ = false;
};

// A refused purchase that holds both the common failure reason and the store's own answer, which
// callers can reach through IGooglePlayStoreFailedPurchase without knowing this class.
class GoogleFailedPurchase final : public FailedPurchase, public IGooglePlayStoreFailedPurchase {
public:
    // For a failure without a store answer: the response code stays 0 and both texts stay empty.
    GoogleFailedPurchase(const IInAppPurchasesService& service, const std::string& productId,
                         PurchaseFailureReason reason)
        : FailedPurchase("GoogleFailedPurchase", service, productId, reason) {}
    GoogleFailedPurchase(const IInAppPurchasesService& service, const std::string& productId,
                         PurchaseFailureReason reason, int billingResponseCode)
        : FailedPurchase("GoogleFailedPurchase", service, productId, reason),
          billingResponseCode_(billingResponseCode) {}
    // Finds the application's product id from the store's id and derives the reason from the
    // billing response code.
    GoogleFailedPurchase(const IInAppPurchasesService& service,
                         const NativePlugins::NativeObject& javaPurchase);

    [[nodiscard]] int BillingResponseCode() const override { return billingResponseCode_; }
    [[nodiscard]] std::string BillingResponse() const override { return billingResponse_; }
    [[nodiscard]] std::string DebugMessage() const override { return debugMessage_; }

protected:
    [[nodiscard]] std::string TypeFullName() const override;

private:
    // The raw code as given, including those the reason table maps to None.
    int billingResponseCode_ = 0;
    std::string billingResponse_;
    std::string debugMessage_;
};

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore
