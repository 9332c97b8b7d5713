#pragma once

#include "core/config/ConfigNode.h"
#include "core/json/ICustomJsonSerialization.h"
#include "localization/configuration/Language.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Localization {

// Per-font settings, matched to a font by its exact name.
struct FontConfiguration {
    std::string fontName;
    float lineHeightOffset = 1.0f;
    std::vector<std::string> unsupportedLanguages;
};

struct TranslationKeyValue {
    std::string key;
    std::string value;
};

struct LanguageTranslations {
    std::string languageName;
    std::vector<TranslationKeyValue> translationKeyValues;
};

// Written into the document as a tree "<language in lower case>/<key>" = text, and read at run
// time from that tree only; reading it back into this object does nothing.
class LanguageTranslationsCollection final : public Serialization::Json::ICustomJsonSerialization {
public:
    std::vector<LanguageTranslations> languageTranslations;

    [[nodiscard]] std::shared_ptr<PropertyTree> Serialize() const override;
    void Deserialize(const PropertyTree&) override {}
};

// The editor's spreadsheet import cache; kept for stored documents, never read at run time.
struct TranslationsGoogleSheetCache {
    std::string translationsSheetUrl;
    std::string translationsSheetName;
    std::vector<LanguageTranslations> languages;
};

// The language segment of the translations tree: the name lower-cased by invariant rules.
[[nodiscard]] std::string ConvertLanguageToConfigString(std::string_view languageName);
[[nodiscard]] inline std::string ConverLanguageToConfigString(std::string_view languageName) {
    return ConvertLanguageToConfigString(languageName);
}

class LocalizationConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigKey = "localization";
    static constexpr const char* DefaultNodeFileName = "Localization Config Node";

    bool useSystemLanguageDetectionInEditor = false;
    std::string languagesSheetUrl;
    std::string languagesDocSheetName = "languages";
    std::vector<TranslationsGoogleSheetCache> translationsGoogleSheetCache;
    bool forceEditorLanguage = false;
    std::string activeEditorLanguage = "English";
    bool forceDefaultLanguage = false;
    std::string defaultLanguage = "English";
    bool returnDebugInfoInLocalizedStrings = false;
    std::vector<Language> languages{Language("English", "English", false, "en-US")};
    std::shared_ptr<LanguageTranslationsCollection> languageTranslationsCollection;
    std::vector<FontConfiguration> fontsConfiguration{{"Arial", 0.94873f, {}}};

    [[nodiscard]] std::string Key() const override { return ConfigKey; }
    [[nodiscard]] bool SupportsGoogleSheets() const override { return false; }
    [[nodiscard]] bool WantsExternalUpdates() const override { return false; }

    // The first configuration whose name is the font's (see FontName), or none.
    [[nodiscard]] const FontConfiguration* FindFontConfiguration(const Font& font) const;
};

// The name a font goes by in the configuration. The configuration still calls the face with
// Arial's metrics "Arial"; every other face goes by its family name.
[[nodiscard]] std::string FontName(const Font& font);

// Former names.
class LocaleConfigNode : public LocalizationConfigNode {};
struct LocaleDoc : TranslationsGoogleSheetCache {};
struct LocaleLanguageData : LanguageTranslations {};
struct LocaleRecord : TranslationKeyValue {};

} // namespace Velmora::Localization
