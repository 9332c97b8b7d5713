#pragma once

#include <string>
#include <string_view>

namespace Runtime {

// Letter case by the rules of a culture ("tr-TR", "de", "en_US"; empty for the root rules), on
// UTF-8 text: Turkish dotted and dotless i, the German sharp s, final sigma and the rest of the
// Unicode case mappings. Invalid UTF-8 comes back with its bad bytes replaced by U+FFFD.
[[nodiscard]] std::string ToUpper(std::string_view text, std::string_view culture);
[[nodiscard]] std::string ToLower(std::string_view text, std::string_view culture);
// The first letter of every word upper-case (title case), the rest of each word unchanged.
[[nodiscard]] std::string ToTitle(std::string_view text, std::string_view culture);

} // namespace Runtime
