#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Runtime {

// The canonical BCP 47 tag of a culture the locale data knows ("zh-HK", "en-US"), or none when the
// tag does not parse or names no available locale.
[[nodiscard]] std::optional<std::string> FindCulture(std::string_view tag);

} // namespace Runtime
