/*
 * Turns the purchase enumerations into text for logs and cuts lists into pieces. Each ToString
 * overload tries the named members and hands other values to Unnamed. The returned views point to
 * literals, so they stay valid without being copied.
 */
#include "purchases/PurchaseTypes.h"

#include <algorithm>
#include <array>
#include <string>

namespace Velmora::InAppPurchases {

namespace {

// Numbers 0..9 for values outside the named ones (enough for every field read from a store).
std::string_view Unnamed(int value) {
    // A value of 5 gives "5", while 12 or -1 gives "?".
    static constexpr std::array<std::string_view, 10> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return value >= 0 && value < 10 ? digits[static_cast<std::size_t>(value)] : std::string_view("?");
}

} // namespace

// The switch has no default, so compilers that check enum switches can point out a member added
// without a name here.
std::string_view ToString(ProductType value) {
    switch (value) {
    case ProductType::None: return "None";
    case ProductType::Consumable: return "Consumable";
    case ProductType::NonConsumable: return "NonConsumable";
    case ProductType::Subscription: return "Subscription";
    }
    return Unnamed(static_cast<int>(value));
}

std::string_view ToString(PurchaseState value) {
    switch (value) {
    case PurchaseState::Unspecified: return "Unspecified";
    case PurchaseState::Succeeded: return "Succeeded";
    case PurchaseState::Failed: return "Failed";
    case PurchaseState::Pending: return "Pending";
    }
    return Unnamed(static_cast<int>(value));
}

// PurchaseFailureReason has no member for 5, so that value falls through to Unnamed and reads "5".
std::string_view ToString(PurchaseFailureReason value) {
    switch (value) {
    case PurchaseFailureReason::None: return "None";
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ProductNotConfigured: return "ProductNotConfigured";
    case PurchaseFailureReason::AlreadyOwned: return "AlreadyOwned";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::ConsumeFailed: return "ConsumeFailed";
    }
    return Unnamed(static_cast<int>(value));
}

std::string_view ToString(SubscriptionState value) {
    switch (value) {
    case SubscriptionState::Inactive: return "Inactive";
    case SubscriptionState::Active: return "Active";
    case SubscriptionState::FreeTrial: return "FreeTrial";
    case SubscriptionState::OnHold: return "OnHold";
    case SubscriptionState::GracePeriod: return "GracePeriod";
    }
    return Unnamed(static_cast<int>(value));
}

std::vector<std::string> SplitAll(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    // The test is <= so that a trailing separator still yields its empty last piece: "a,b," gives
    // "a", "b" and "". An empty text gives one empty piece, not none.
    for (std::size_t start = 0; start <= text.size();) {
        // Without the clamp to the text's size, a missing separator would leave end at npos, end +
        // 1 would wrap to 0 and the loop would start over.
        const auto end = std::min(text.find(separator, start), text.size());
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace Velmora::InAppPurchases
