#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Runtime {

// The root dictionary of a property list (XML or binary), each scalar value as text: strings as
// they are, booleans "True"/"False", integers in decimal, reals in their shortest round-trip form.
// Arrays, dictionaries, dates and data inside it are left out. An input that is not a property
// list, or whose root is no dictionary, reads as no values with `error` set.
struct PropertyListDictionary {
    std::map<std::string, std::string> values;
    std::string error;
};

[[nodiscard]] PropertyListDictionary ReadPropertyListDictionary(std::string_view data);

} // namespace Runtime
