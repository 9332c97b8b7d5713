#include "purchases/Product.h"

#include "core/text/Format.h"

#include <cstdint>

namespace Velmora::InAppPurchases {

namespace {

// One UTF-8 sequence at `at`: its code point and length. A malformed byte reads as itself,
// one byte long, and matches nothing below.
std::pair<char32_t, std::size_t> Decode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return {0xFFFD, 1};
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {0xFFFD, 1};
        point = (point << 6) | (next & 0x3F);
    }
    return {point, length};
}

// Decimal digits as stores write prices: ASCII, Arabic-Indic, Extended Arabic-Indic, Devanagari,
// Bengali and full-width.
bool IsDigit(char32_t c) {
    constexpr char32_t zeros[] = {U'0', 0x0660, 0x06F0, 0x0966, 0x09E6, 0xFF10};
    for (const char32_t zero : zeros)
        if (c >= zero && c <= zero + 9)
            return true;
    return false;
}

bool IsSeparator(char32_t c) { return c == U' ' || c == 0x00A0 || c == U',' || c == U'.'; }

} // namespace

Product::Product(std::string productId, std::string storeProductId, ProductType type)
    : id_(std::move(productId)), storeId_(std::move(storeProductId)), type_(type) {}

ProductType Product::ResolveProductType(std::string_view) const { return ProductType::None; }

void Product::Update(const IProduct& other) {
    if (auto value = other.Id(); !value.empty())
        id_ = std::move(value);
    if (auto value = other.StoreId(); !value.empty())
        storeId_ = std::move(value);
    if (auto value = other.Price(); !value.empty())
        price_ = std::move(value);
    if (auto value = other.CurrencyCode(); !value.empty())
        currencyCode_ = std::move(value);
    if (auto value = other.OriginalJson(); !value.empty())
        originalJson_ = std::move(value);
    initialized_ = other.Initialized();
    if (other.PriceAmount() > 0)
        priceAmount_ = other.PriceAmount();
    if (other.Type() != ProductType::None)
        type_ = other.Type();
    TrimPrice();
}

std::string_view Product::FindPriceNumber(std::string_view price) {
    // A digit, any run of digits and separators, a digit: the longest such run from the first
    // digit that has one, as a greedy match that backs off to the last digit would take it.
    for (std::size_t start = 0; start < price.size();) {
        const auto [first, firstLength] = Decode(price, start);
        if (!IsDigit(first)) {
            start += firstLength;
            continue;
        }
        std::size_t end = 0;
        for (std::size_t at = start + firstLength; at < price.size();) {
            const auto [c, length] = Decode(price, at);
            if (!IsDigit(c) && !IsSeparator(c))
                break;
            at += length;
            if (IsDigit(c))
                end = at;
        }
        if (end != 0)
            return price.substr(start, end - start);
        start += firstLength;
    }
    return {};
}

void Product::TrimPrice() {
    if (const auto number = FindPriceNumber(price_); !number.empty())
        trimmedPrice_ = std::string(number);
}

std::string Product::ToString() const {
    return TypeFullName() + ":\n  Id=" + id_ + "\n  StoreId=" + storeId_ + "\n" +
           Format("  Type={0}\n", InAppPurchases::ToString(type_)) + "  Price=" + price_ + "\n" +
           Format("  PriceAmount={0}\n", priceAmount_) + "  CurrencyCode=" + currencyCode_;
}

} // namespace Velmora::InAppPurchases
