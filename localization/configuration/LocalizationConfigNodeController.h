#pragma once

#include "core/config/Config.h"
#include "localization/configuration/LocalizationConfigNode.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Localization {

// Languages and translations of one configuration document, as the localization service asks for
// them. Translations are read from the document's tree "localization/languageTranslationsCollection".
class LocalizationConfigNodeController {
public:
    void Load(const std::shared_ptr<Config::Config>& coreConfig, bool useUnsupportedLanguages);

    [[nodiscard]] const std::shared_ptr<LocalizationConfigNode>& ConfigNode() const { return configNode_; }
    [[nodiscard]] LanguagePtr GetLanguage(std::string_view languageName) const;
    [[nodiscard]] const std::vector<LanguagePtr>& GetAllLanguages() const { return languagesCache_; }
    // Whether the node lists a language of that name (ignoring case), supported or not.
    [[nodiscard]] bool IsConfigured(std::string_view languageName) const;

    bool TryGetString(std::string_view key, const LanguagePtr& language, std::string& stringValue) const;
    [[nodiscard]] std::string GetString(std::string_view key, const LanguagePtr& language) const;
    // The translation used as a composite format with `values`; a format error reaches the caller.
    bool TryGetStringFormat(std::string_view key, const LanguagePtr& language, std::string& stringValue,
                            std::span<const std::string> values) const;
    [[nodiscard]] std::string GetStringFormat(std::string_view key, const LanguagePtr& language,
                                              std::span<const std::string> values) const;
    [[nodiscard]] std::vector<std::string> GetAllStrings(const LanguagePtr& language) const;

private:
    bool Lookup(std::string_view key, const LanguagePtr& language, std::string& stringValue,
                const char* nullLanguageWarning) const;
    [[nodiscard]] bool DebugInfo() const {
        return configNode_ && configNode_->returnDebugInfoInLocalizedStrings;
    }

    std::shared_ptr<LocalizationConfigNode> configNode_;
    std::vector<LanguagePtr> languagesCache_;
    std::shared_ptr<PropertyTree> localizationPropertyTree_;
};

// A translation or raw text used as a composite format with text values; throws FormatException.
[[nodiscard]] std::string FormatWithValues(std::string_view format, std::span<const std::string> values);

// Whether two language identifiers are the same, ignoring case (ordinal).
[[nodiscard]] bool SameLanguageName(std::string_view a, std::string_view b);

} // namespace Velmora::Localization
