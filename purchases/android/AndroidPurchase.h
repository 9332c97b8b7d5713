#pragma once

#include "purchases/Purchase.h"
#include "purchases/android/IAndroidPurchase.h"

namespace NativePlugins {
class NativeObject;
}

namespace Velmora::InAppPurchases::Android {

// A purchase of an Android store, with the store's raw purchase text, its signature and the
// order id.
class AndroidPurchase : public InAppPurchases::Purchase, public IAndroidPurchase {
public:
    using InAppPurchases::Purchase::Update;

    [[nodiscard]] std::string ToString() const override;
    [[nodiscard]] std::string OriginalJson() const override { return originalJson_; }
    [[nodiscard]] std::string Signature() const override { return signature_; }
    [[nodiscard]] std::string OrderId() const override { return orderId_; }
    // The store's purchase state number as a state.
    [[nodiscard]] virtual PurchaseState ResolvePurchaseState(int javaState) const = 0;

    // The merge of a purchase; the other's non-empty raw text, signature and order id replace these.
    void Update(const InAppPurchases::Purchase& other) override;

protected:
    using InAppPurchases::Purchase::Purchase;
    // Fills an empty purchase from a plug-in purchase object: state, token, restored flag, raw
    // text, signature and order id, and the cached product of its store id (none when none has
    // it). Called by the store class's constructor, whose state table it reads.
    void Read(const IInAppPurchasesService& service, const NativePlugins::NativeObject& javaPurchase);

    std::string originalJson_;
    std::string signature_;
    std::string orderId_;
};

} // namespace Velmora::InAppPurchases::Android
