#pragma once

#include "core/reflection/TypeInfo.h"

#include <string>
#include <vector>

namespace Velmora {

// Field annotations for the authoring tools. They carry display options only: the running
// application never reads them, and most offer no choices outside the tools.

// A drop-down of values for a configuration field.
struct SelectorAttribute : Attribute {
    // The choices offered, a new list on each call.
    [[nodiscard]] virtual std::vector<std::string> Elements() const = 0;
};

// A drop-down of the values one field takes under a configuration path.
struct ConfigValueSelectorAttribute : SelectorAttribute {
    ConfigValueSelectorAttribute(std::string path, std::string field)
        : configPath(std::move(path)), fieldName(std::move(field)) {}
    [[nodiscard]] std::vector<std::string> Elements() const override { return {}; }

    std::string configPath;
    std::string fieldName;
};

// A picker of an asset path.
struct AssetPathAttribute : Attribute {};

} // namespace Velmora
