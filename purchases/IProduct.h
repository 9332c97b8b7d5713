#pragma once

#include "core/time/DateTime.h"
#include "purchases/PurchaseTypes.h"

#include <memory>
#include <string>

namespace Velmora::InAppPurchases {

// The store-agnostic purchase contract that game code and the attribution provider read: products
// by product id, purchases by purchase token, and the state of a subscription.

class IProduct {
public:
    virtual ~IProduct() = default;
    [[nodiscard]] virtual std::string Id() const = 0;
    [[nodiscard]] virtual std::string StoreId() const = 0;
    [[nodiscard]] virtual bool Initialized() const = 0;
    [[nodiscard]] virtual std::string Price() const = 0;
    [[nodiscard]] virtual std::string TrimmedPrice() const = 0;
    [[nodiscard]] virtual double PriceAmount() const = 0;
    [[nodiscard]] virtual std::string CurrencyCode() const = 0;
    [[nodiscard]] virtual ProductType Type() const = 0;
    [[nodiscard]] virtual std::string OriginalJson() const = 0;
    [[nodiscard]] virtual std::string ToString() const = 0;
};

class ISubscriptionInfo {
public:
    virtual ~ISubscriptionInfo() = default;
    [[nodiscard]] virtual bool Live() const = 0;
    [[nodiscard]] virtual bool Active() const = 0;
    [[nodiscard]] virtual DateTime ExpiryDate() const = 0;
    [[nodiscard]] virtual SubscriptionState State() const = 0;
};

class IPurchase {
public:
    virtual ~IPurchase() = default;
    [[nodiscard]] virtual PurchaseState State() const = 0;
    // Absent when no configured product has the purchase's product id.
    [[nodiscard]] virtual std::shared_ptr<IProduct> Product() const = 0;
    [[nodiscard]] virtual std::string Token() const = 0;
    // UTC; the minimum date when the store gave none.
    [[nodiscard]] virtual DateTime Date() const = 0;
    [[nodiscard]] virtual bool Restored() const = 0;
    [[nodiscard]] virtual std::string BaseCost() const = 0;
    [[nodiscard]] virtual bool Sandboxed() const = 0;
    [[nodiscard]] virtual std::shared_ptr<ISubscriptionInfo> SubscriptionInfo() const = 0;
    [[nodiscard]] virtual bool Consumed() const = 0;
    [[nodiscard]] virtual bool Finalized() const = 0;
    [[nodiscard]] virtual PurchaseFailureReason FailureReason() const = 0;
    [[nodiscard]] virtual std::string ToString() const = 0;
};

} // namespace Velmora::InAppPurchases
