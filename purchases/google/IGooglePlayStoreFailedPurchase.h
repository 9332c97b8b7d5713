#pragma once

#include <string>

namespace Velmora::InAppPurchases::Android::GooglePlayStore {

// The store's own account of a refused purchase.
class IGooglePlayStoreFailedPurchase {
public:
    virtual ~IGooglePlayStoreFailedPurchase() = default;
    [[nodiscard]] virtual int BillingResponseCode() const = 0;
    [[nodiscard]] virtual std::string BillingResponse() const = 0;
    [[nodiscard]] virtual std::string DebugMessage() const = 0;
};

} // namespace Velmora::InAppPurchases::Android::GooglePlayStore
