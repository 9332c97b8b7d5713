/*
 * Declares the contract between code that needs translated text and the service that supplies it.
 * A system language becomes a name through ToString, and that name is the identifier by which
 * configured languages are found. Callers then work with the name or with a shared, read-only
 * language object; lookups that take neither leave the choice of language to the service. A change
 * of active language is announced in two ways, through registered observers and through an event.
 * Font checks and bidirectional text handling sit beside the lookups because they too depend on
 * the language.
 */
#pragma once

#include "core/base/Event.h"
#include "core/services/ICoreServiceBase.h"
#include "core/utility/FontUtility.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Localization {

// The device language as the platform reports it, numbered as the platform numbers it.
enum class SystemLanguage : std::int32_t {
    // The values are written out because they must agree with the platform's numbers and also
    // index the table in ToString. Inserting or reordering an entry here without the same change
    // there would give languages the wrong names.
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    Chinese = 6,
    Czech = 7,
    Danish = 8,
    Dutch = 9,
    English = 10,
    Estonian = 11,
    Faroese = 12,
    Finnish = 13,
    French = 14,
    German = 15,
    Greek = 16,
    Hebrew = 17,
    Hungarian = 18,
    Icelandic = 19,
    Indonesian = 20,
    Italian = 21,
    Japanese = 22,
    Korean = 23,
    Latvian = 24,
    Lithuanian = 25,
    Norwegian = 26,
    Polish = 27,
    Portuguese = 28,
    Romanian = 29,
    Russian = 30,
    SerboCroatian = 31,
    Slovak = 32,
    Slovenian = 33,
    Spanish = 34,
    Swedish = 35,
    Thai = 36,
    Turkish = 37,
    Ukrainian = 38,
    Vietnamese = 39,
    ChineseSimplified = 40,
    ChineseTraditional = 41,
    // Has to stay the highest value, since ToString falls back to the last name in its table.
    Unknown = 42,
};
// The name of a system language, which is also the identifier a configured language carries.
[[nodiscard]] inline std::string_view ToString(SystemLanguage language) {
    // One name per enumerator, in the same order: French is 14, so names[14] must be "French". The
    // views point at string literals, so a returned name stays valid for the whole run.
    static constexpr std::string_view names[] = {"Afrikaans",
                                                 "Arabic",
                                                 "Basque",
                                                 "Belarusian",
                                                 "Bulgarian",
                                                 "Catalan",
                                                 "Chinese",
                                                 "Czech",
                                                 "Danish",
                                                 "Dutch",
                                                 "English",
                                                 "Estonian",
                                                 "Faroese",
                                                 "Finnish",
                                                 "French",
                                                 "German",
                                                 "Greek",
                                                 "Hebrew",
                                                 "Hungarian",
                                                 "Icelandic",
                                                 "Indonesian",
                                                 "Italian",
                                                 "Japanese",
                                                 "Korean",
                                                 "Latvian",
                                                 "Lithuanian",
                                                 "Norwegian",
                                                 "Polish",
                                                 "Portuguese",
                                                 "Romanian",
                                                 "Russian",
                                                 "SerboCroatian",
                                                 "Slovak",
                                                 "Slovenian",
                                                 "Spanish",
                                                 "Swedish",
                                                 "Thai",
                                                 "Turkish",
                                                 "Ukrainian",
                                                 "Vietnamese",
                                                 "ChineseSimplified",
                                                 "ChineseTraditional",
                                                 "Unknown"};
    // The conversion to an unsigned type turns a negative value into a very large one, so the
    // single upper-bound test below covers both ends of the range.
    const auto index = static_cast<std::size_t>(language);
    // The table has 43 entries, indices 0 to 42. A value of 43 or -1 fails the test and yields
    // names[42], "Unknown", instead of reading outside the array.
    return index < std::size(names) ? names[index] : names[std::size(names) - 1];
}

// A culture by its language tag ("en-US"); the invariant culture has an empty name.
struct CultureInfo {
    // Equality compares this text exactly, so "en-US" and "en-us" count as different cultures.
    std::string name;
    [[nodiscard]] bool IsInvariant() const { return name.empty(); }
    bool operator==(const CultureInfo&) const = default;
};

class ILanguage {
public:
    virtual ~ILanguage() = default;
    // Returned by reference, as are the translated name and the culture, so keep the LanguagePtr
    // for as long as the reference is used.
    [[nodiscard]] virtual const std::string& Name() const = 0;
    [[nodiscard]] virtual const std::string& TranslatedName() const = 0;
    [[nodiscard]] virtual bool RightToLeft() const = 0;
    [[nodiscard]] virtual const CultureInfo& GetCultureInfo() const = 0;
};
using LanguagePtr = std::shared_ptr<const ILanguage>;

// Told about language changes by the localization service, while it holds its observer lock.
class ILanguageChangeObserver {
public:
    virtual ~ILanguageChangeObserver() = default;
    virtual void OnRegisteredToLanguageChanges() = 0;
    virtual void OnUnregisteredFromLanguageChanges() = 0;
    // Both overloads are pure virtual, so an observer has to implement the object form and the
    // name form alike.
    virtual void OnLanguageChanged(const LanguagePtr& language) = 0;
    virtual void OnLanguageChanged(const std::string& language) = 0;
};

using Font = Utility::FontUtility::Font;

// Languages and translations, published as Core::Localization. Lookups before start-up, or
// without an active language, answer as for a missing language.
class ILocalizationService : public virtual ICoreService {
public:
    // The service can be without an active language, so test the pointer before using it.
    [[nodiscard]] virtual LanguagePtr ActiveLanguage() const = 0;
    [[nodiscard]] virtual LanguagePtr GetLanguage(std::string_view languageName) = 0;
    [[nodiscard]] virtual std::string GetString(std::string_view key) = 0;
    [[nodiscard]] virtual std::string GetString(std::string_view key, std::string_view languageName) = 0;
    [[nodiscard]] virtual std::string GetString(std::string_view key, const LanguagePtr& language) = 0;
    // A format error of the translation reaches the caller as FormatException.
    [[nodiscard]] virtual std::string GetStringFormat(std::string_view key,
                                                      std::span<const std::string> values) = 0;
    // GetString returns only text, which leaves a miss hard to tell from a translation; use this
    // form where the difference matters, and read `value` only after true.
    virtual bool TryGetString(std::string_view key, std::string& value) = 0;
    virtual bool TryGetString(std::string_view key, std::string_view languageName, std::string& value) = 0;
    virtual bool TryGetString(std::string_view key, const LanguagePtr& language, std::string& value) = 0;
    virtual bool TryGetStringFormat(std::string_view key, std::string& value,
                                    std::span<const std::string> values) = 0;
    [[nodiscard]] virtual std::string ApplyBiDi(std::string_view text) = 0;
    [[nodiscard]] virtual std::string ApplyBiDi(std::string_view text, const LanguagePtr& language) = 0;
    // The enum value corresponds to a language name, "French" for French, and not to a culture tag
    // such as "fr-FR".
    virtual void SetActiveLanguage(SystemLanguage language) = 0;
    virtual void SetActiveLanguage(std::string_view languageName) = 0;
    virtual void SetActiveLanguage(const LanguagePtr& language) = 0;
    [[nodiscard]] virtual std::vector<std::string> GetAllLanguageNames() = 0;
    // Refers to a list held elsewhere, unlike the name, locale and string queries, which return
    // vectors of their own; copy it before keeping it.
    [[nodiscard]] virtual const std::vector<LanguagePtr>& GetAllLanguages() = 0;
    [[nodiscard]] virtual std::vector<std::string> GetAllLocales(std::string_view languageName) = 0;
    [[nodiscard]] virtual std::vector<std::string> GetAllLocales() = 0;
    [[nodiscard]] virtual std::vector<std::string> GetAllStrings(const LanguagePtr& language) = 0;
    [[nodiscard]] virtual std::vector<std::string> GetAllStrings() = 0;
    [[nodiscard]] virtual bool ValidateFont(const Font& font, std::string_view languageName) = 0;
    [[nodiscard]] virtual bool FontSupportsLanguage(const Font& font, const LanguagePtr& language) = 0;
    // Answers with a font rather than a yes or no, so the caller must go on with the returned one.
    [[nodiscard]] virtual Font ValidateFontForCurrentLanguage(const Font& font) = 0;
    // The plain pointer carries no ownership: the observer must outlive its registration and be
    // unregistered before it is destroyed.
    virtual void RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) = 0;
    virtual void UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) = 0;
    // Suits listeners that need only the new language; an observer is also told of its own
    // registration and removal.
    [[nodiscard]] virtual Event<const LanguagePtr&>& LanguageChanged() = 0;
};

// Former name.
class ILocalizationModule : public ILocalizationService {};

} // namespace Velmora::Localization
