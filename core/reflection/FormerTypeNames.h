#pragma once

#include <span>
#include <string_view>

namespace Velmora {

// The former names the framework's own types carry, by the current type's full name: the names
// under which data written before a rename or before the split into modules still finds them.
// The registry adds them when a type of that name is registered.
[[nodiscard]] std::span<const std::string_view> FixedFormerTypeNames(std::string_view currentFullName);

} // namespace Velmora
