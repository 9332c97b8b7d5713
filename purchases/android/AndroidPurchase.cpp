/*
 * Fills a purchase from the plug-in's object and merges later reports of it. Reading overwrites
 * the fields, while merging keeps what the newer report leaves empty.
 */
#include "purchases/android/AndroidPurchase.h"

#include "plugins/support/NativeObject.h"
#include "purchases/IInAppPurchasesService.h"

namespace Velmora::InAppPurchases::Android {

void AndroidPurchase::Read(const IInAppPurchasesService& service,
                           const NativePlugins::NativeObject& javaPurchase) {
    // A virtual call made during construction, so it must come from the store class's constructor,
    // where that class's override is already in place.
    state_ = ResolvePurchaseState(javaPurchase.GetInt("state"));
    token_ = javaPurchase.GetString("purchaseToken");
    restored_ = javaPurchase.GetBool("restored");
    originalJson_ = javaPurchase.GetString("originalJson");
    signature_ = javaPurchase.GetString("signature");
    orderId_ = javaPurchase.GetString("orderId");
    const auto storeId = javaPurchase.GetString("productId");
    // The store reports its own product id, so the products are searched by `StoreId()`; the first
    // match wins.
    for (const auto& [id, product] : service.Products())
        if (product != nullptr && product->StoreId() == storeId) {
            product_ = product;
            break;
        }
}

void AndroidPurchase::Update(const InAppPurchases::Purchase& other) {
    InAppPurchases::Purchase::Update(other);
    // A purchase of another class has none of these three fields, so only the base merge applies.
    if (const auto* android = dynamic_cast<const AndroidPurchase*>(&other)) {
        if (!android->originalJson_.empty())
            originalJson_ = android->originalJson_;
        if (!android->signature_.empty())
            signature_ = android->signature_;
        if (!android->orderId_.empty())
            orderId_ = android->orderId_;
    }
}

std::string AndroidPurchase::ToString() const {
    return InAppPurchases::Purchase::ToString() + "\nOrderId=" + orderId_;
}

} // namespace Velmora::InAppPurchases::Android
