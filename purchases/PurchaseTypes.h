#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Velmora::InAppPurchases {

// Stored and compared by these values.
enum class ProductType : int { None = 0, Consumable = 1, NonConsumable = 2, Subscription = 3 };
enum class PurchaseState : int { Unspecified = 0, Succeeded = 1, Failed = 2, Pending = 3 };
// 5 is reserved: nothing in this system produces it.
enum class PurchaseFailureReason : int {
    None = 0,
    PurchasingUnavailable = 1,
    ProductNotConfigured = 2,
    AlreadyOwned = 3,
    UserCancelled = 4,
    ConsumeFailed = 6,
};
enum class SubscriptionState : int { Inactive = 0, Active = 1, FreeTrial = 2, OnHold = 3, GracePeriod = 4 };

// Member names, as logs write them; a value without a name is written as its number.
[[nodiscard]] std::string_view ToString(ProductType value);
[[nodiscard]] std::string_view ToString(PurchaseState value);
[[nodiscard]] std::string_view ToString(PurchaseFailureReason value);
[[nodiscard]] std::string_view ToString(SubscriptionState value);

// The pieces of a stored or configured list, cut at every separator; empty pieces are kept.
[[nodiscard]] std::vector<std::string> SplitAll(std::string_view text, char separator);

} // namespace Velmora::InAppPurchases
