#pragma once

#include "core/config/SelectorAttribute.h"

namespace Velmora::Localization {

// Drop-downs of languages and of translation keys; their choices exist only in the authoring tools.
struct LanguageSelectorAttribute : SelectorAttribute {
    [[nodiscard]] std::vector<std::string> Elements() const override { return {}; }
};
struct LocalizedStringIdentifierSelectorAttribute : SelectorAttribute {
    [[nodiscard]] std::vector<std::string> Elements() const override { return {}; }
};

// Former name.
struct LocaleSelectorAttribute : LocalizedStringIdentifierSelectorAttribute {};

} // namespace Velmora::Localization
