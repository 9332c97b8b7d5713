#pragma once

#include <string>

namespace Velmora::InAppPurchases::Android {

// What an Android store adds to a purchase: the store's raw purchase text and its signature.
class IAndroidPurchase {
public:
    virtual ~IAndroidPurchase() = default;
    [[nodiscard]] virtual std::string OriginalJson() const = 0;
    [[nodiscard]] virtual std::string Signature() const = 0;
    [[nodiscard]] virtual std::string OrderId() const = 0;
};

} // namespace Velmora::InAppPurchases::Android
