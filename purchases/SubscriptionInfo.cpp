/*
 * Keeps a subscription's expiry and derives its state from it. Both the stored-text and the live
 * constructor set the expiry first and then compare it with the clock. The state is a snapshot: it
 * does not change as time passes, only through Update.
 */
#include "purchases/SubscriptionInfo.h"

#include "runtime/time/Clock.h"

#include <charconv>

namespace Velmora::InAppPurchases {

namespace {

// The comparison is strict, so a subscription expiring exactly now is Inactive, and so is one
// whose expiry is 0 ticks.
SubscriptionState StateAt(DateTime expiry) {
    return expiry.ticks > Runtime::CurrentClock().UtcNow() ? SubscriptionState::Active : SubscriptionState::Inactive;
}

// Ticks of a representable date, or 0.
std::int64_t ParseTicks(std::string_view text) {
    std::int64_t ticks = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The whole text has to be a number: "12x" parses as 12 but stops before the end, so it gives
    // 0, as do "-5" and an empty text.
    if (error != std::errc() || end != text.data() + text.size() || ticks < 0 || ticks > DateTime::MaxTicks)
        return 0;
    return ticks;
}

} // namespace

std::map<std::string, std::string, std::less<>> SubscriptionInfo::ParseElements(std::string_view text,
                                                                                char separator) {
    std::map<std::string, std::string, std::less<>> elements;
    while (true) {
        const auto end = text.find(separator);
        // With no separator left, end is npos and the piece is the whole rest.
        const auto piece = text.substr(0, end);
        if (const auto colon = piece.find(':'); colon != std::string_view::npos)
            elements[std::string(piece.substr(0, colon))] = std::string(piece.substr(colon + 1));
        if (end == std::string_view::npos)
            return elements;
        text.remove_prefix(end + 1);
    }
}

SubscriptionInfo::SubscriptionInfo(std::string_view dataString) {
    const auto elements = ParseElements(dataString, ';');
    if (const auto found = elements.find(KeyExpiryDate); found != elements.end())
        expiryDate_.ticks = ParseTicks(found->second);
    state_ = StateAt(expiryDate_);
}

SubscriptionInfo::SubscriptionInfo(DateTime expiryDate) : live_(true), expiryDate_(expiryDate) {
    state_ = StateAt(expiryDate_);
}

bool SubscriptionInfo::Active() const {
    return state_ == SubscriptionState::Active || state_ == SubscriptionState::FreeTrial;
}

std::string SubscriptionInfo::GetDataString() const {
    // State and server date are not saved; on loading, the state is worked out again from the
    // expiry.
    return std::string(KeyExpiryDate) + ":" + std::to_string(expiryDate_.ticks);
}

void SubscriptionInfo::Update(const ISubscriptionInfo* other) {
    const auto* info = dynamic_cast<const SubscriptionInfo*>(other);
    if (info == nullptr) {
        state_ = SubscriptionState::Inactive;
        return;
    }
    // A date of 0 ticks means unknown and does not erase a known one. live_ is left as it was.
    if (info->expiryDate_.ticks > 0)
        expiryDate_ = info->expiryDate_;
    if (info->serverDate_.ticks > 0)
        serverDate_ = info->serverDate_;
    state_ = info->state_;
}

} // namespace Velmora::InAppPurchases
