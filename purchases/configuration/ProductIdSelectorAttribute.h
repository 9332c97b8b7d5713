#pragma once

#include "core/config/SelectorAttribute.h"
#include "purchases/PurchaseTypes.h"

namespace Velmora::InAppPurchases::Configuration {

// Marks a configuration field that holds a product id; the authoring tools offer products of
// `Type`. A running application has no catalogue to offer.
struct ProductIdSelectorAttribute : SelectorAttribute {
    explicit ProductIdSelectorAttribute(ProductType type = ProductType::None) : Type(type) {}
    [[nodiscard]] std::vector<std::string> Elements() const override { return {}; }

    ProductType Type;
};

} // namespace Velmora::InAppPurchases::Configuration
