#pragma once

#include "purchases/IProduct.h"

#include <string>
#include <string_view>

namespace Velmora::InAppPurchases {

// The base of the store layers' products: the configured ids and type, and the store's details
// once it reported them. Abstract: each store derives its own class.
class Product : public IProduct {
public:
    [[nodiscard]] std::string ToString() const override;
    [[nodiscard]] std::string Id() const override { return id_; }
    [[nodiscard]] std::string StoreId() const override { return storeId_; }
    [[nodiscard]] bool Initialized() const override { return initialized_; }
    [[nodiscard]] std::string Price() const override { return price_; }
    [[nodiscard]] std::string TrimmedPrice() const override { return trimmedPrice_; }
    [[nodiscard]] double PriceAmount() const override { return priceAmount_; }
    [[nodiscard]] std::string CurrencyCode() const override { return currencyCode_; }
    [[nodiscard]] ProductType Type() const override { return type_; }
    [[nodiscard]] std::string OriginalJson() const override { return originalJson_; }
    // Maps a store's type text to a type; the base knows none.
    [[nodiscard]] virtual ProductType ResolveProductType(std::string_view text) const;

    void Update(ProductType type) { type_ = type; }
    // Takes the other's non-empty texts, its flag, a positive amount and a type other than None,
    // then recomputes the trimmed price from the resulting price.
    void Update(const IProduct& other);
    // The number part of the price: the first run that starts and ends with a digit and holds
    // only digits, spaces, no-break spaces, commas and full stops in between. No such run (a
    // single digit, say) keeps the trimmed price as it was.
    void TrimPrice();
    // The run TrimPrice takes from a UTF-8 text; empty when there is none.
    [[nodiscard]] static std::string_view FindPriceNumber(std::string_view price);

protected:
    Product() = default;
    Product(std::string productId, std::string storeProductId, ProductType type = ProductType::Consumable);
    [[nodiscard]] virtual std::string TypeFullName() const = 0;

    std::string id_;
    std::string storeId_;
    bool initialized_ = false;
    std::string price_;
    std::string trimmedPrice_;
    double priceAmount_ = 0.0;
    std::string currencyCode_;
    ProductType type_ = ProductType::None;
    std::string originalJson_;
};

} // namespace Velmora::InAppPurchases
