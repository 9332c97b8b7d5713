/*
 * Turns what the Java plug-in reports into the products, purchases and failures that the purchase
 * service works with. Two tables translate the store's numbers, and small helpers handle letter
 * case, dates and product ids. The constructors read the Java object's fields once and keep the
 * values. Input that is unknown or unreadable gives a neutral value, such as None, Unspecified or
 * false.
 */
#include "purchases/google/GooglePurchases.h"

#include "core/json/JsonParser.h"
#include "core/text/Format.h"
#include "plugins/support/NativeObject.h"
#include "purchases/IInAppPurchasesService.h"
#include "purchases/IPlatformInAppPurchasesService.h"

#include <exception>

namespace Velmora::InAppPurchases::Android::GooglePlayStore {

namespace {

// Changes only the ASCII letters a to z, so the result doesn't depend on the locale and other
// bytes pass unchanged.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (auto& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Milliseconds since 1970 as a date; the minimum date for none.
DateTime FromUnixMilliseconds(std::int64_t milliseconds) {
    constexpr std::int64_t epoch = 621'355'968'000'000'000;
    // The limit is divided rather than the input multiplied, so the test itself can't overflow.
    // For 1,000 ms the result is the epoch plus 10,000,000 ticks.
    if (milliseconds <= 0 || milliseconds > (DateTime::MaxTicks - epoch) / 10'000)
        return DateTime{};
    return DateTime{epoch + milliseconds * 10'000};
}

} // namespace

// A state outside the table, such as 0, gives Unspecified and so counts as neither success nor
// failure.
PurchaseState ResolvePurchaseState(int javaState) {
    switch (javaState) {
    case -1:
        return PurchaseState::Failed;
    case 1:
        return PurchaseState::Succeeded;
    case 2:
        return PurchaseState::Pending;
    default:
        return PurchaseState::Unspecified;
    }
}

// Several codes share one reason, and unlisted ones, such as 5, give None. GoogleFailedPurchase
// keeps the raw code as well, so the detail lost here can still be read there.
PurchaseFailureReason ResolvePurchaseFailureReason(int billingResponseCode) {
    switch (billingResponseCode) {
    case -2:
    case -1:
    case 2:
    case 3:
        return PurchaseFailureReason::PurchasingUnavailable;
    case 1:
        return PurchaseFailureReason::UserCancelled;
    case 4:
        return PurchaseFailureReason::ProductNotConfigured;
    case 7:
        return PurchaseFailureReason::AlreadyOwned;
    default:
        return PurchaseFailureReason::None;
    }
}

// --- GoogleProduct -------------------------------------------------------------------------------

GoogleProduct::GoogleProduct(const NativePlugins::NativeObject& javaProduct, ProductType type) {
    Update(javaProduct);
    // Applied after the store's data, so the caller's type is the last one set.
    Update(type);
}

GoogleProduct::GoogleProduct(const NativePlugins::NativeObject& javaProduct) {
    Update(javaProduct);
}

ProductType GoogleProduct::ResolveProductType(std::string_view text) const {
    const auto upper = Upper(text);
    if (upper == ProductTypeIap)
        return ProductType::Consumable;
    if (upper == ProductTypeSubscription)
        return ProductType::Subscription;
    return ProductType::None;
}

std::string GoogleProduct::TypeFullName() const {
    return "Velmora.InAppPurchases.Android.GooglePlayStore.GoogleProduct";
}

// --- GooglePurchase ------------------------------------------------------------------------------

GooglePurchase::GooglePurchase(const IInAppPurchasesService& service,
                               const NativePlugins::NativeObject& javaPurchase)
    : AndroidPurchase("GooglePurchase") {
    // Must come first, as the lines below use the text and the product it reads. It is called from
    // this body and not from the base constructor, so virtual calls made during it reach this
    // class's overrides, such as ResolvePurchaseState.
    Read(service, javaPurchase);
    acknowledged_ = ReadAcknowledged(originalJson_);
    // The store keeps a non-consumable's acknowledgement; one it already has is not asked again.
    if (acknowledged_ && product_ != nullptr && product_->Type() != ProductType::Consumable)
        finalized_ = true;
    date_ = FromUnixMilliseconds(javaPurchase.GetLong("purchaseTime"));
}

bool GooglePurchase::ReadAcknowledged(std::string_view originalJson) {
    if (originalJson.empty())
        return false;
    try {
        const auto tree = Serialization::Json::JsonParser::ParseJsonToPropertyTree(originalJson);
        // A sequence at the top level has no named entries to search, so it counts as not
        // acknowledged.
        if (tree == nullptr || tree->HasSequentialLayout())
            return false;
        const auto* cell = tree->Properties().Find("acknowledged");
        // Tests both the lookup and the pointer it leads to: the entry may be missing, or present
        // without a node.
        if (cell == nullptr || *cell == nullptr)
            return false;
        // Comparing in upper case accepts "true", "True" and "TRUE" alike; "1" or "yes" stays
        // false.
        return Upper((*cell)->Value()) == "TRUE";
    } catch (const std::exception&) {
        // A malformed store text must not stop the purchase from being built, so a parse error
        // reads as not acknowledged.
        return false;
    }
}

PurchaseState GooglePurchase::ResolvePurchaseState(int javaState) const {
    // The namespace has to be spelled out: inside the class the bare name finds this method, which
    // would call itself without end.
    return GooglePlayStore::ResolvePurchaseState(javaState);
}

// An acknowledgement is never taken back: true here and false in the newer report stays true. A
// purchase of another type leaves the flag as it is.
void GooglePurchase::Update(const InAppPurchases::Purchase& other) {
    AndroidPurchase::Update(other);
    if (const auto* google = dynamic_cast<const GooglePurchase*>(&other))
        acknowledged_ = acknowledged_ || google->acknowledged_;
}

std::string GooglePurchase::ToString() const {
    return AndroidPurchase::ToString() + "\n" + Format("Acknowledged={0}", acknowledged_);
}

std::string GooglePurchase::TypeFullName() const {
    return "Velmora.InAppPurchases.Android.GooglePlayStore.GooglePurchase";
}

// --- GoogleFailedPurchase ------------------------------------------------------------------------

namespace {

// A platform service answers for itself; for any other, the products are searched and the first
// with this store id wins. No match gives an empty id.
std::string ProductIdFor(const IInAppPurchasesService& service, const std::string& storeProductId) {
    if (const auto* platform = dynamic_cast<const IPlatformInAppPurchasesService*>(&service))
        return platform->GetProductId(storeProductId);
    for (const auto& [id, product] : service.Products())
        if (product != nullptr && product->StoreId() == storeProductId)
            return product->Id();
    return {};
}

} // namespace

// The response code is read from the Java object twice because the base class is built before the
// members, so billingResponseCode_ has no value yet when the reason is worked out.
GoogleFailedPurchase::GoogleFailedPurchase(const IInAppPurchasesService& service,
                                           const NativePlugins::NativeObject& javaPurchase)
    : FailedPurchase("GoogleFailedPurchase", service,
                     ProductIdFor(service, javaPurchase.GetString("productId")),
                     ResolvePurchaseFailureReason(javaPurchase.GetInt("billingResponseCode"))),
      billingResponseCode_(javaPurchase.GetInt("billingResponseCode")),
      billingResponse_(javaPurchase.GetString("billingResponse")),
      debugMessage_(javaPurchase.GetString("debugMessage")) {}

std::string GoogleFailedPurchase::TypeFullName() const {
    return "Velmora.InAppPurchases.Android.GooglePlayStore.GoogleFailedPurchase";
}

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore
