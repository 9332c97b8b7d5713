#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Privacy {

// The player's privacy consents, as flags so that one request can ask for several.
enum class ConsentType : std::int32_t {
    None = 0,
    PrivacyPolicy = 1,
    Analytics = 2,
    Profiling = 4,
    AdvertisingIdentifier = 8,
    Over16YearsOld = 16,
    All = 31,
};

[[nodiscard]] constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
[[nodiscard]] constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
[[nodiscard]] constexpr ConsentType operator~(ConsentType a) {
    return static_cast<ConsentType>(~static_cast<std::int32_t>(a) & static_cast<std::int32_t>(ConsentType::All));
}
constexpr ConsentType& operator|=(ConsentType& a, ConsentType b) { return a = a | b; }
// Whether the two masks share a type.
[[nodiscard]] constexpr bool Overlaps(ConsentType a, ConsentType b) { return (a & b) != ConsentType::None; }
// Whether `mask` holds every type of `types`.
[[nodiscard]] constexpr bool Covers(ConsentType mask, ConsentType types) { return (mask & types) == types; }

// The five single types in value order.
inline constexpr std::array<ConsentType, 5> SingleConsentTypes{
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
    ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};
[[nodiscard]] constexpr bool IsSingleConsentType(ConsentType type) {
    for (const auto single : SingleConsentTypes)
        if (single == type)
            return true;
    return false;
}

enum class ConsentStatus : std::int32_t {
    Unknown = 0,
    Granted = 1,
    Denied = 2,
};

// A mask by its enumeration names, several joined by ", " in value order ("PrivacyPolicy, Analytics");
// "None" and "All" as themselves.
[[nodiscard]] std::string ToString(ConsentType type);
[[nodiscard]] std::string_view ToString(ConsentStatus status);

struct ConsentState {
    Privacy::ConsentType ConsentType = Privacy::ConsentType::None;
    Privacy::ConsentStatus ConsentStatus = Privacy::ConsentStatus::Unknown;

    ConsentState() = default;
    ConsentState(Privacy::ConsentType type, Privacy::ConsentStatus status) : ConsentType(type), ConsentStatus(status) {}
    bool operator==(const ConsentState&) const = default;
};

// What a consent view or a request gives: the answered states, or an error text.
class ConsentViewResult {
public:
    explicit ConsentViewResult(std::vector<ConsentState> states) : ConsentsStates(std::move(states)) {}
    explicit ConsentViewResult(std::string error) : Error(std::move(error)) {}

    // Empty on success.
    std::string Error;
    // Absent on error.
    std::optional<std::vector<ConsentState>> ConsentsStates;

    [[nodiscard]] bool Succeeded() const { return Error.empty() && ConsentsStates.has_value(); }
};

} // namespace Velmora::Privacy
