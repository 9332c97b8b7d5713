#pragma once

#include "purchases/IProduct.h"

#include <map>
#include <string>
#include <string_view>

namespace Velmora::InAppPurchases {

// The state of a subscription, from a live store report or from the local subscription store.
// Its data text is "ed:" and the expiry in ticks; elements are joined with ";".
class SubscriptionInfo : public ISubscriptionInfo {
public:
    static constexpr std::string_view KeyExpiryDate = "ed";

    SubscriptionInfo() = default;
    // From a stored data text; a missing, malformed or out-of-range expiry reads as 0 ticks.
    explicit SubscriptionInfo(std::string_view dataString);
    // From a live report.
    explicit SubscriptionInfo(DateTime expiryDate);
    virtual ~SubscriptionInfo() = default;

    [[nodiscard]] bool Live() const override { return live_; }
    // Active and FreeTrial are active; OnHold, GracePeriod and Inactive are not.
    [[nodiscard]] bool Active() const override;
    [[nodiscard]] DateTime ExpiryDate() const override { return expiryDate_; }
    [[nodiscard]] SubscriptionState State() const override { return state_; }
    [[nodiscard]] DateTime ServerDate() const { return serverDate_; }

    [[nodiscard]] std::string GetDataString() const;
    // Takes the other's later-than-minimum dates and its state; anything but a SubscriptionInfo
    // (none included) makes this one Inactive.
    void Update(const ISubscriptionInfo* other);

    // Splits a stored text at `separator` into key/value pieces at each piece's first ':'.
    // Pieces without ':' are ignored; a later key replaces an earlier one.
    [[nodiscard]] static std::map<std::string, std::string, std::less<>> ParseElements(std::string_view text,
                                                                                       char separator);

protected:
    bool live_ = false;
    DateTime expiryDate_;
    SubscriptionState state_ = SubscriptionState::Inactive;
    DateTime serverDate_;
};

} // namespace Velmora::InAppPurchases
