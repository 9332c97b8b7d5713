/*
 * Turns consent masks and statuses into text. A mask is taken apart along `SingleConsentTypes`,
 * each set bit is named by the helper, and the names are joined in that order.
 */
#include "services/privacy/ConsentTypes.h"

namespace Velmora::Privacy {

namespace {

[[nodiscard]] std::string_view SingleName(ConsentType type) {
    switch (type) {
    case ConsentType::PrivacyPolicy:
        return "PrivacyPolicy";
    case ConsentType::Analytics:
        return "Analytics";
    case ConsentType::Profiling:
        return "Profiling";
    case ConsentType::AdvertisingIdentifier:
        return "AdvertisingIdentifier";
    case ConsentType::Over16YearsOld:
        return "Over16YearsOld";
    default:
        return {};
    }
}

} // namespace

std::string ToString(ConsentType type) {
    if (type == ConsentType::None)
        return "None";
    // Checked before the loop, which would otherwise spell out all five names for 31.
    if (type == ConsentType::All)
        return "All";
    std::string text;
    // A mask of 10 holds the bits 2 and 8 and reads "Analytics, AdvertisingIdentifier".
    for (const auto single : SingleConsentTypes)
        if (Overlaps(type, single)) {
            if (!text.empty())
                text += ", ";
            text += SingleName(single);
        }
    // Bits outside the five types have no name; they read as their number, as an enumeration does.
    const auto rest = static_cast<std::int32_t>(type) & ~static_cast<std::int32_t>(ConsentType::All);
    // The number, taken from the whole value, appears only when no named bit is set: 32 reads
    // "32".
    if (rest != 0)
        text = text.empty() ? std::to_string(static_cast<std::int32_t>(type)) : text;
    return text;
}

std::string_view ToString(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::Unknown:
        return "Unknown";
    case ConsentStatus::Granted:
        return "Granted";
    case ConsentStatus::Denied:
        return "Denied";
    }
    return "Unknown";
}

} // namespace Velmora::Privacy
