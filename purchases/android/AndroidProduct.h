#pragma once

#include "purchases/Product.h"

namespace NativePlugins {
class NativeObject;
}

namespace Velmora::InAppPurchases::Android {

// A product of an Android store. The store's first description wins: values already set stay
// until the product is rebuilt.
class AndroidProduct : public InAppPurchases::Product {
public:
    using InAppPurchases::Product::Update;
    // Price, amount, currency and raw text where still unset, the type where still None; marks the
    // product described and recomputes the trimmed price.
    void Update(const NativePlugins::NativeObject& javaProduct);

protected:
    AndroidProduct() = default;
    AndroidProduct(std::string productId, std::string storeProductId,
                   ProductType type = ProductType::Consumable)
        : Product(std::move(productId), std::move(storeProductId), type) {}
};

} // namespace Velmora::InAppPurchases::Android
