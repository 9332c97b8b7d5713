#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Runtime {

// The canonical BCP 47 tag of a culture the locale data knows ("zh-HK", "en-US"), or none when the
// tag does not parse or names no available locale.
[[nodiscard]] std::optional<std::string> FindCulture(std::string_view tag);

// The ISO 3166-1 alpha-3 code of a two-letter country ("DE" gives "DEU"), or "" when the locale
// data knows none.
[[nodiscard]] std::string Iso3Country(std::string_view iso2);

} // namespace Runtime
