/*
 * Turns the configured translations into the property tree that lookups read, and matches fonts to
 * their settings. Writer and readers must build the language segment with the same
 * ConvertLanguageToConfigString, or stored translations are not found.
 */
#include "localization/configuration/LocalizationConfigNode.h"

#include "runtime/locale/CaseMapping.h"
#include "runtime/text/FontLocator.h"

namespace Velmora::Localization {

std::shared_ptr<PropertyTree> LanguageTranslationsCollection::Serialize() const {
    auto tree = std::make_shared<PropertyTree>();
    for (const auto& language : languageTranslations) {
        if (language.languageName.empty())
            continue;
        const std::string segment = ConvertLanguageToConfigString(language.languageName);
        // Names that differ in case share a segment: "English" and "english" both write into
        // "english", so the subtree is reused instead of added twice.
        auto subtree = tree->ContainsPropertyTreeKey(segment)
                           ? tree->GetPropertyTree(segment)
                           : tree->AddPropertyTree(segment, std::make_shared<PropertyTree>());
        if (!subtree)
            continue;
        for (const auto& pair : language.translationKeyValues)
            if (!pair.key.empty())
                subtree->AddOrUpdateProperty(pair.key, pair.value);
    }
    return tree;
}

std::string ConvertLanguageToConfigString(std::string_view languageName) {
    return Runtime::ToLower(languageName, "");
}

std::string FontName(const Font& font) {
    if (!font)
        return {};
    if (font->File().filename() == Runtime::kArialMetricFontFile)
        return "Arial";
    return font->FamilyName();
}

// The pointer leads into fontsConfiguration and is valid until that vector changes. A null font
// has the name "", so it can match just an entry whose fontName is empty.
const FontConfiguration* LocalizationConfigNode::FindFontConfiguration(const Font& font) const {
    const std::string name = FontName(font);
    for (const auto& configuration : fontsConfiguration)
        if (configuration.fontName == name)
            return &configuration;
    return nullptr;
}

} // namespace Velmora::Localization
