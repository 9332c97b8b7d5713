/*
 * Answers culture and country questions from ICU's locale data. A language tag is parsed to an ICU
 * name, matched against a set of available names and written back in canonical form, while the
 * country lookup goes straight to ICU.
 */
#include "runtime/locale/Cultures.h"

#include <unicode/uloc.h>

#include <cctype>

#include <set>

namespace Runtime {
namespace {

// A locale name with its likely script and region filled in ("zh_HK" -> "zh_Hant_HK"), so that a
// tag matches the available locale however ICU happens to list it.
std::string Maximized(const char* name) {
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(name, buffer, sizeof buffer, &status);
    return U_FAILURE(status) ? std::string(name) : std::string(buffer);
}

// Built once, on the first call. Each locale is entered both as ICU lists it and maximized, so a
// short and a full name can both match.
const std::set<std::string>& AvailableLocales() {
    static const std::set<std::string> locales = [] {
        std::set<std::string> names;
        for (int32_t i = 0, count = uloc_countAvailable(); i < count; ++i) {
            names.insert(uloc_getAvailable(i));
            names.insert(Maximized(uloc_getAvailable(i)));
        }
        return names;
    }();
    return locales;
}

} // namespace

std::optional<std::string> FindCulture(std::string_view tag) {
    if (tag.empty() || tag.size() >= ULOC_FULLNAME_CAPACITY)
        return std::nullopt;
    const std::string text(tag);
    char name[ULOC_FULLNAME_CAPACITY] = {};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(text.c_str(), name, sizeof name, &parsed, &status);
    // ICU stops at the first ill-formed subtag without reporting an error, so the tag counts only
    // if every character was parsed.
    if (U_FAILURE(status) || parsed != static_cast<int32_t>(text.size()) || name[0] == '\0')
        return std::nullopt;
    const auto& available = AvailableLocales();
    if (!available.contains(name) && !available.contains(Maximized(name)))
        return std::nullopt;
    char canonical[ULOC_FULLNAME_CAPACITY] = {};
    status = U_ZERO_ERROR;
    uloc_toLanguageTag(name, canonical, sizeof canonical, false, &status);
    return U_FAILURE(status) ? text : std::string(canonical);
}

std::string Iso3Country(std::string_view iso2) {
    if (iso2.size() != 2 || !std::isalpha(static_cast<unsigned char>(iso2[0])) ||
        !std::isalpha(static_cast<unsigned char>(iso2[1])))
        return {};
    // ICU reads a country out of a locale name, so "DE" is asked as "und_DE", with the language
    // undetermined.
    const std::string locale = "und_" + std::string(iso2);
    const char* iso3 = uloc_getISO3Country(locale.c_str());
    return iso3 != nullptr ? std::string(iso3) : std::string();
}

} // namespace Runtime
