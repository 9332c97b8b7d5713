#pragma once

#include "purchases/IProduct.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Velmora::InAppPurchases {

class IInAppPurchasesService;

// The base of the store layers' purchases: one store report of a purchase, keyed by its token.
// A purchase whose product id names no configured product has no product and is unusable.
//
// Its save text, as the local subscription store keeps it: "pt:" and the token, "|", "si:" and
// the subscription data text.
class Purchase : public IPurchase {
public:
    static constexpr std::string_view KeyPurchaseToken = "pt";
    static constexpr std::string_view KeySubscriptionInfo = "si";
    // Product id and purchase token.
    using Args = std::pair<std::string, std::string>;

    // Tokens are redacted: this text goes to logs.
    [[nodiscard]] std::string ToString() const override;
    [[nodiscard]] PurchaseState State() const override { return state_; }
    [[nodiscard]] std::shared_ptr<IProduct> Product() const override { return product_; }
    [[nodiscard]] std::string Token() const override { return token_; }
    [[nodiscard]] DateTime Date() const override { return date_; }
    [[nodiscard]] bool Restored() const override { return restored_; }
    [[nodiscard]] std::string BaseCost() const override { return baseCost_; }
    [[nodiscard]] bool Sandboxed() const override { return sandboxed_; }
    [[nodiscard]] std::shared_ptr<ISubscriptionInfo> SubscriptionInfo() const override { return subscriptionInfo_; }
    [[nodiscard]] bool Consumed() const override { return finalized_; }
    [[nodiscard]] bool Finalized() const override { return finalized_; }
    [[nodiscard]] PurchaseFailureReason FailureReason() const override { return failureReason_; }
    // Rebuilt from, or matched against, the local subscription store.
    [[nodiscard]] bool Cached() const { return cached_; }

    void SetFinalized(bool value) { finalized_ = value; }
    void SetCached(bool value) { cached_ = value; }
    void SetRestored(bool value) { restored_ = value; }
    void SetSubscriptionInfo(std::shared_ptr<ISubscriptionInfo> info) { subscriptionInfo_ = std::move(info); }

    // Only for purchases that have a subscription state.
    [[nodiscard]] std::string GetSaveData() const;
    // Merges a newer report of the same purchase into this one; the failure reason stays.
    virtual void Update(const Purchase& other);
    // The product of that id from the service's products, with an error logged when there is none.
    void Update(const IInAppPurchasesService& service, const std::string& productId);

    // The class's name for logs, as "{0}::" prefixes write it.
    [[nodiscard]] const std::string& ClassName() const { return className_; }

protected:
    // Each constructor takes the store class's name first, for the logs written while it resolves
    // the product.
    explicit Purchase(std::string className);
    Purchase(std::string className, const IInAppPurchasesService& service, const std::string& productId);
    Purchase(std::string className, const IInAppPurchasesService& service, const Args& args);
    // From a save text: the token and subscription state it holds, `Cached` set.
    Purchase(std::string className, const IInAppPurchasesService& service, const std::string& productId,
             std::string_view dataString);
    [[nodiscard]] virtual std::string TypeFullName() const = 0;

    std::string className_;
    PurchaseState state_ = PurchaseState::Unspecified;
    std::shared_ptr<IProduct> product_;
    std::string token_;
    DateTime date_;
    bool restored_ = false;
    std::string baseCost_;
    bool sandboxed_ = false;
    std::shared_ptr<ISubscriptionInfo> subscriptionInfo_;
    bool finalized_ = false;
    PurchaseFailureReason failureReason_ = PurchaseFailureReason::None;
    bool cached_ = false;
};

// A purchase the store refused; AlreadyOwned counts as restored.
class FailedPurchase : public Purchase {
protected:
    FailedPurchase(std::string className, const IInAppPurchasesService& service, const std::string& productId,
                   PurchaseFailureReason reason);
};

// A purchase the store holds back (a payment still to be made).
class PendingPurchase final : public Purchase {
public:
    PendingPurchase(const IInAppPurchasesService& service, const std::string& productId);

protected:
    [[nodiscard]] std::string TypeFullName() const override;
};

// Writes a date for logs: "yyyy-MM-dd HH:mm:ss".
[[nodiscard]] std::string FormatDate(DateTime date);

} // namespace Velmora::InAppPurchases
