/*
 * Maps a device locale to one SystemLanguage value. Chinese is settled first, because its variant
 * depends on the country; other codes are looked up in a fixed table, and a code missing there
 * ends as Unknown. Codes are compared exactly, so "EN" or "en-US" in the language field finds
 * nothing.
 */
#include "localization/SystemLanguages.h"

#include <array>
#include <string_view>
#include <utility>

namespace Velmora::Localization {

SystemLanguage SystemLanguageOf(const Runtime::SystemLocale& locale) {
    using enum SystemLanguage;
    // A "zh" locale with country "SG", or with no country, falls to ChineseSimplified.
    if (locale.language == "zh") {
        const auto& c = locale.country;
        return c == "TW" || c == "HK" || c == "MO" ? ChineseTraditional : ChineseSimplified;
    }
    // Several codes may share a language, as the older "iw" does with "he". The array size must
    // match the rows: a larger one would add pairs with an empty code, which a locale without a
    // language would match.
    static constexpr std::array<std::pair<std::string_view, SystemLanguage>, 46> codes{{
        {"af", Afrikaans},     {"ar", Arabic},        {"eu", Basque},        {"be", Belarusian},
        {"bg", Bulgarian},     {"ca", Catalan},       {"cs", Czech},         {"da", Danish},
        {"nl", Dutch},         {"en", English},       {"et", Estonian},      {"fo", Faroese},
        {"fi", Finnish},       {"fr", French},        {"de", German},        {"el", Greek},
        {"he", Hebrew},        {"iw", Hebrew},        {"hu", Hungarian},     {"is", Icelandic},
        {"id", Indonesian},    {"in", Indonesian},    {"it", Italian},       {"ja", Japanese},
        {"ko", Korean},        {"lv", Latvian},       {"lt", Lithuanian},    {"nb", Norwegian},
        {"nn", Norwegian},     {"no", Norwegian},     {"pl", Polish},        {"pt", Portuguese},
        {"ro", Romanian},      {"ru", Russian},       {"sh", SerboCroatian}, {"sr", SerboCroatian},
        {"hr", SerboCroatian}, {"bs", SerboCroatian}, {"sk", Slovak},        {"sl", Slovenian},
        {"es", Spanish},       {"sv", Swedish},       {"th", Thai},          {"tr", Turkish},
        {"uk", Ukrainian},     {"vi", Vietnamese},
    }};
    for (const auto& [code, language] : codes)
        if (code == locale.language)
            return language;
    return Unknown;
}

} // namespace Velmora::Localization
