/*
 * Works out which culture a configured language formats with. The tag comes from the record or the
 * current culture, then from a table keyed by language name, and is checked against the locale
 * data; the result is kept in the language object, so later calls skip these steps.
 */
#include "localization/configuration/Language.h"

#include "core/utility/TextUtility.h"
#include "runtime/locale/Cultures.h"

#include <array>
#include <utility>

namespace Velmora::Localization {

std::string Language::CultureInfoName() const {
    return cultureInfoNameIsAbsent ? Utility::TextUtility::CurrentCulture() : cultureInfoName;
}

const CultureInfo& Language::GetCultureInfo() const {
    // Changing name or cultureInfoName after the first call does not refresh the kept culture;
    // assigning a whole Language does, as that resets it.
    if (!culture_) {
        std::string tag = CultureInfoName();
        // A language named "Polish" with an empty tag gets "pl-PL" here, while "polish" misses the
        // table and ends with the empty culture name.
        if (tag.empty())
            tag = std::string(CultureInfos(name).value_or(""));
        culture_ = CultureInfo{tag.empty() ? std::string() : Runtime::FindCulture(tag).value_or("")};
    }
    return *culture_;
}

std::optional<std::string_view> Language::CultureInfos(std::string_view languageName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> table{{
        {"English", "en-US"},
        {"Hindi", "hi-IN"},
        {"Portuguese", "pt-PT"},
        {"Arabic", "ar-SA"},
        {"Indonesian", "id-ID"},
        {"Russian", "ru-RU"},
        {"ChineseSimplified", "zh-CN"},
        {"Italian", "it-IT"},
        {"Spanish", "es-ES"},
        {"ChineseTraditional", "zh-HK"},
        {"Japanese", "ja-JP"},
        {"Swedish", "sv-SE"},
        {"Danish", "da-DK"},
        {"Korean", "ko-KR"},
        {"Thai", "th-TH"},
        {"Dutch", "nl-NL"},
        {"Malay", "ms-MY"},
        {"Turkish", "tr-TR"},
        {"Finnish", "fi-FI"},
        {"Norwegian", "nb-NO"},
        {"Vietnamese", "vi-VN"},
        {"French", "fr-FR"},
        {"Polish", "pl-PL"},
        {"German", "de-DE"},
    }};
    for (const auto& [key, tag] : table)
        if (key == languageName)
            return tag;
    return std::nullopt;
}

} // namespace Velmora::Localization
