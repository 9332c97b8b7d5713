#pragma once

#include <cstdint>

namespace Velmora::FilteredLogger {

// Severities are flags: a filter is a set of them.
enum class Severity : std::int32_t { None = 0, Info = 1, Warning = 2, Error = 4, All = 7 };

// The code default of every filter: every bit but the sign bit, so every severity passes.
inline constexpr Severity EverySeverity = static_cast<Severity>(2147483647);

[[nodiscard]] constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
[[nodiscard]] constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
[[nodiscard]] constexpr bool Any(Severity flags) {
    return flags != Severity::None;
}

using Priority = std::uint32_t;

} // namespace Velmora::FilteredLogger
