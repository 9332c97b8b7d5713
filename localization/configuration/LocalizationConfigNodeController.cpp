/*
 * Answers language and translation queries from one loaded configuration document. Load must come
 * first: it keeps the config node for the languages, the translations subtree for the texts, and a
 * list of language pointers into the node. String queries go through Lookup, which fills the
 * output even when it fails, so callers have something to show. The format variants then put
 * values into the text that was found.
 */
#include "localization/configuration/LocalizationConfigNodeController.h"

#include "core/logging/Log.h"
#include "core/text/Format.h"

#include <algorithm>

namespace Velmora::Localization {
namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::shared_ptr<PropertyTree> Subtree(const PropertyTree& tree, std::string_view key) {
    return tree.ContainsPropertyTreeKey(key) ? tree.GetPropertyTree(key) : nullptr;
}

} // namespace

// Values are placed by position: "{0} of {1}" with "3" and "5" gives "3 of 5".
std::string FormatWithValues(std::string_view format, std::span<const std::string> values) {
    std::vector<FormatArg> args;
    args.reserve(values.size());
    for (const auto& value : values)
        args.push_back(FormatArg::Of(value));
    return FormatList(format, args);
}

// Only A to Z are folded, so other bytes must match exactly. Names of different length are
// unequal, because both ranges are passed with their ends.
bool SameLanguageName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

void LocalizationConfigNodeController::Load(const std::shared_ptr<Config::Config>& coreConfig,
                                            bool useUnsupportedLanguages) {
    // A null document leaves whatever an earlier Load stored in place.
    if (!coreConfig)
        return;
    localizationPropertyTree_.reset();
    std::shared_ptr<PropertyTree> languagesTree;
    // Subtree gives null for a missing key, so a document without translations leaves
    // localizationPropertyTree_ null and later lookups report their keys as not found.
    if (const auto localization = Subtree(*coreConfig, LocalizationConfigNode::ConfigKey)) {
        localizationPropertyTree_ = Subtree(*localization, "languageTranslationsCollection");
        languagesTree = Subtree(*localization, "languages");
    }
    // Without a stored node the defaults apply, so configNode_ is set after any Load with a
    // document and English is still available.
    configNode_ = coreConfig->GetConfigNode<LocalizationConfigNode>(LocalizationConfigNode::ConfigKey);
    if (!configNode_)
        configNode_ = std::make_shared<LocalizationConfigNode>();

    // A stored record without "cultureInfoName" reads the current culture's name, not "".
    if (languagesTree)
        for (std::size_t i = 0; i < configNode_->languages.size(); ++i)
            if (const auto entry = Subtree(*languagesTree, std::to_string(i)))
                configNode_->languages[i].cultureInfoNameIsAbsent = !entry->ContainsKey("cultureInfoName");

    // The cached pointers share ownership of the node but point at elements of its languages
    // vector. A language handed out therefore survives a later Load, but adding or removing
    // elements in that vector would leave the pointers dangling.
    languagesCache_.clear();
    for (const auto& language : configNode_->languages)
        if (language.isSupported || useUnsupportedLanguages)
            languagesCache_.emplace_back(configNode_, &language);
}

// The first entry with a matching name decides, even if a later duplicate is supported. Support is
// judged by isSupported alone, so a language that Load listed through useUnsupportedLanguages is
// still refused here.
LanguagePtr LocalizationConfigNodeController::GetLanguage(std::string_view languageName) const {
    if (configNode_) {
        for (const auto& language : configNode_->languages) {
            if (!SameLanguageName(language.name, languageName))
                continue;
            if (!language.isSupported) {
                Log::WarningFormat("Language `{0}` is in config, but is unsupported.", language.name);
                return nullptr;
            }
            // The cached entry, so that every caller sees the same object for a language.
            for (const auto& cached : languagesCache_)
                if (cached.get() == &language)
                    return cached;
            // Reached when the entry was not cached by Load, for instance because isSupported was
            // switched on afterwards.
            return LanguagePtr(configNode_, &language);
        }
    }
    Log::ErrorFormat("There's no language with identifier: '{0}' in the Localization Config Node.",
                     languageName);
    return nullptr;
}

// Unlike GetLanguage this logs nothing, so it suits a plain check for a name that may be missing.
bool LocalizationConfigNodeController::IsConfigured(std::string_view languageName) const {
    return configNode_ &&
           std::any_of(configNode_->languages.begin(), configNode_->languages.end(),
                       [&](const Language& l) { return SameLanguageName(l.name, languageName); });
}

// Every path sets stringValue, and the result tells a translation from a fallback. If "menu.play"
// is missing for English, the text is "menu.play", or "key not found in lang English / menu.play"
// with debug info on. The warning text is passed in so that the log names the public method.
bool LocalizationConfigNodeController::Lookup(std::string_view key, const LanguagePtr& language,
                                              std::string& stringValue,
                                              const char* nullLanguageWarning) const {
    if (key.empty()) {
        stringValue = DebugInfo() ? "key is empty" : "";
        return false;
    }
    if (!language) {
        Log::Warning(nullLanguageWarning);
        stringValue = DebugInfo() ? "language is null / " + std::string(key) : std::string(key);
        return false;
    }
    if (localizationPropertyTree_) {
        if (const auto segment =
                Subtree(*localizationPropertyTree_, ConvertLanguageToConfigString(language->Name())))
            if (const auto* cell = segment->Properties().Find(key); cell && *cell) {
                // An empty stored translation counts as found and gives "" with true.
                stringValue = (*cell)->Value();
                return true;
            }
    }
    Log::WarningFormat("Key '{0}' not found in localization data for '{1}'", key, language->Name());
    stringValue = DebugInfo() ? "key not found in lang " + language->Name() + " / " + std::string(key)
                              : std::string(key);
    return false;
}

bool LocalizationConfigNodeController::TryGetString(std::string_view key, const LanguagePtr& language,
                                                    std::string& stringValue) const {
    return Lookup(key, language, stringValue, "Language passed to 'TryGetString' is null.");
}

// The result flag is dropped, so a missing key comes back as the fallback text from Lookup.
std::string LocalizationConfigNodeController::GetString(std::string_view key,
                                                        const LanguagePtr& language) const {
    std::string value;
    (void)TryGetString(key, language, value);
    return value;
}

bool LocalizationConfigNodeController::TryGetStringFormat(std::string_view key, const LanguagePtr& language,
                                                          std::string& stringValue,
                                                          std::span<const std::string> values) const {
    // A fallback text is returned unformatted, so braces in a key or debug message are never
    // parsed as placeholders.
    if (!Lookup(key, language, stringValue, "Language passed to 'TryGetStringFormat' is null."))
        return false;
    // If formatting throws, stringValue still holds the unformatted translation, since the
    // assignment has not happened yet.
    stringValue = FormatWithValues(stringValue, values);
    return true;
}

std::string LocalizationConfigNodeController::GetStringFormat(std::string_view key,
                                                              const LanguagePtr& language,
                                                              std::span<const std::string> values) const {
    std::string value;
    (void)TryGetStringFormat(key, language, value, values);
    return value;
}

// Returns the texts without their keys, in the order the tree yields them. A null language or
// missing translations give an empty list without a log entry.
std::vector<std::string> LocalizationConfigNodeController::GetAllStrings(const LanguagePtr& language) const {
    std::vector<std::string> strings;
    if (!language || !localizationPropertyTree_)
        return strings;
    if (const auto segment =
            Subtree(*localizationPropertyTree_, ConvertLanguageToConfigString(language->Name())))
        for (const auto& [key, cell] : segment->Properties())
            if (cell)
                strings.push_back(cell->Value());
    return strings;
}

} // namespace Velmora::Localization
