/*
 * Changes letter case through ICU: each function decodes the UTF-8 text, maps it under the
 * culture's locale and encodes the result again.
 */
#include "runtime/locale/CaseMapping.h"

#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/unistr.h>

namespace Runtime {
namespace {

// ICU names use underscores, so "tr-TR" becomes "tr_TR"; an empty culture takes the root locale,
// not the default one of the process.
icu::Locale LocaleOf(std::string_view culture) {
    std::string name(culture);
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name.empty() ? icu::Locale::getRoot() : icu::Locale(name.c_str());
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

std::string ToUpper(std::string_view text, std::string_view culture) {
    auto unicode = FromUtf8(text);
    // The mapping can change the length: "ß" becomes "SS".
    return ToUtf8(unicode.toUpper(LocaleOf(culture)));
}

std::string ToLower(std::string_view text, std::string_view culture) {
    auto unicode = FromUtf8(text);
    return ToUtf8(unicode.toLower(LocaleOf(culture)));
}

std::string ToTitle(std::string_view text, std::string_view culture) {
    // "hELLO" becomes "HELLO", since the option keeps ICU from lowering the rest of the word.
    auto unicode = FromUtf8(text);
    // Words by the locale's word boundaries; only the first letter of each changes.
    return ToUtf8(unicode.toTitle(nullptr, LocaleOf(culture), U_TITLECASE_NO_LOWERCASE));
}

} // namespace Runtime
