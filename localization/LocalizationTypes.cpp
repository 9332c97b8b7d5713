/*
 * Describes the localization data types and the service to the type registry, so that they can be
 * handled by name. Plain records come first, then the configuration nodes with their base types,
 * and last the service with its start-up dependency. The function only fills the registry it is
 * given and creates no service.
 */
#include "localization/LocalizationTypes.h"

#include "core/reflection/TypeRegistry.h"
#include "core/services/ServiceAttributes.h"
#include "localization/LocalizationService.h"
#include "localization/configuration/LocalizationConfigNode.h"

namespace Velmora::Localization {

// Field names are string literals beside member pointers. Renaming a member breaks the build here,
// but a changed or mistyped literal does not, so the two must be kept in step by hand.
void RegisterLocalizationTypes(TypeRegistry& types) {
    constexpr const char* Module = "Core";
    types.Record<Language>("Velmora.Localization.Language", Module)
        .Field("name", &Language::name)
        .Field("isSupported", &Language::isSupported)
        .Field("translatedName", &Language::translatedName)
        .Field("rightToLeft", &Language::rightToLeft)
        .Field("cultureInfoName", &Language::cultureInfoName);
    // unsupportedLanguages is the list that FontSupportsLanguage consults before it scans any
    // text.
    types.Record<FontConfiguration>("Velmora.Localization.FontConfiguration", Module)
        .Field("fontName", &FontConfiguration::fontName)
        .Field("lineHeightOffset", &FontConfiguration::lineHeightOffset)
        .Field("unsupportedLanguages", &FontConfiguration::unsupportedLanguages);
    types.Record<TranslationKeyValue>("Velmora.Localization.TranslationKeyValue", Module)
        .Field("key", &TranslationKeyValue::key)
        .Field("value", &TranslationKeyValue::value);
    // Pairs one language name with its list of key and value records, the type registered just
    // above.
    types.Record<LanguageTranslations>("Velmora.Localization.LanguageTranslations", Module)
        .Field("languageName", &LanguageTranslations::languageName)
        .Field("translationKeyValues", &LanguageTranslations::translationKeyValues);
    // Also registered as implementing the custom JSON interface, unlike the other records here.
    types
        .Record<LanguageTranslationsCollection>("Velmora.Localization.LanguageTranslationsCollection", Module)
        .Implements<Serialization::Json::ICustomJsonSerialization>()
        .Field("languageTranslations", &LanguageTranslationsCollection::languageTranslations);
    types.Record<TranslationsGoogleSheetCache>("Velmora.Localization.TranslationsGoogleSheetCache", Module)
        .Field("translationsSheetUrl", &TranslationsGoogleSheetCache::translationsSheetUrl)
        .Field("translationsSheetName", &TranslationsGoogleSheetCache::translationsSheetName)
        .Field("languages", &TranslationsGoogleSheetCache::languages);
    // Start-up of the service reads forceDefaultLanguage, defaultLanguage and languages from this
    // node. An empty languages list ends that start-up early, with no active language.
    types.Record<LocalizationConfigNode>("Velmora.Localization.LocalizationConfigNode", Module)
        .Base<Config::ConfigNode>()
        .Field("useSystemLanguageDetectionInEditor",
               &LocalizationConfigNode::useSystemLanguageDetectionInEditor)
        .Field("languagesSheetUrl", &LocalizationConfigNode::languagesSheetUrl)
        .Field("languagesDocSheetName", &LocalizationConfigNode::languagesDocSheetName)
        .Field("translationsGoogleSheetCache", &LocalizationConfigNode::translationsGoogleSheetCache)
        .Field("forceEditorLanguage", &LocalizationConfigNode::forceEditorLanguage)
        .Field("activeEditorLanguage", &LocalizationConfigNode::activeEditorLanguage)
        .Field("forceDefaultLanguage", &LocalizationConfigNode::forceDefaultLanguage)
        .Field("defaultLanguage", &LocalizationConfigNode::defaultLanguage)
        .Field("returnDebugInfoInLocalizedStrings",
               &LocalizationConfigNode::returnDebugInfoInLocalizedStrings)
        .Field("languages", &LocalizationConfigNode::languages)
        .Field("languageTranslationsCollection", &LocalizationConfigNode::languageTranslationsCollection)
        .Field("fontsConfiguration", &LocalizationConfigNode::fontsConfiguration);
    // Adds no fields of its own here; it is registered with LocalizationConfigNode as its base.
    types.Record<LocaleConfigNode>("Velmora.Localization.LocaleConfigNode", Module)
        .Base<LocalizationConfigNode>();
    // The data service has to be initialized first because OnInitialize asks it for the stored
    // language. If Core::Data() gave null at that point, the choice would be kept in memory only
    // and the stored one not read. The dependency is given as a string, so it must match the name
    // under which that interface is known.
    types.Record<LocalizationService>("Velmora.Localization.LocalizationService", Module)
        .Base<AsyncCoreService>()
        .Implements<ILocalizationService>()
        .With(InitializeAfterServicesAttribute(std::vector<std::string>{"Velmora.Data.IDataService"}));
}

} // namespace Velmora::Localization
