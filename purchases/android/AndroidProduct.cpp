/*
 * Copies a store description into a product, field by field, then refreshes the trimmed price.
 */
#include "purchases/android/AndroidProduct.h"

#include "plugins/support/NativeObject.h"

namespace Velmora::InAppPurchases::Android {

void AndroidProduct::Update(const NativePlugins::NativeObject& javaProduct) {
    if (price_.empty())
        price_ = javaProduct.GetString("price");
    // The negated test also counts a NaN amount as unset.
    if (!(priceAmount_ > 0.0))
        priceAmount_ = javaProduct.GetDouble("priceAmount");
    if (currencyCode_.empty())
        currencyCode_ = javaProduct.GetString("currencyCode");
    if (originalJson_.empty())
        originalJson_ = javaProduct.GetString("originalJson");
    // Products default to Consumable, so only an explicit None takes the store's type.
    if (type_ == ProductType::None)
        type_ = ResolveProductType(javaProduct.GetString("type"));
    initialized_ = true;
    TrimPrice();
}

} // namespace Velmora::InAppPurchases::Android
