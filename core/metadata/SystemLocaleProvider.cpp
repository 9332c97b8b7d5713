/*
 * Turns the device's locale into a culture and a region kept in two function-local statics.
 * Initialize checks the runtime's codes and normalizes their case. Culture and Region return
 * references to the statics, so a reference held across Initialize or Reset shows the new values.
 */
#include "core/metadata/SystemLocaleProvider.h"

#include "runtime/platform/Device.h"

#include <algorithm>
#include <string_view>

namespace Velmora::Metadata {
namespace {

CultureInfo& CurrentCulture() {
    static CultureInfo culture;
    return culture;
}

RegionInfo& CurrentRegion() {
    static RegionInfo region;
    return region;
}

// Only ASCII letters count, so a numeric region such as "419" is refused.
[[nodiscard]] bool Letters(std::string_view text, std::size_t minimum, std::size_t maximum) {
    return text.size() >= minimum && text.size() <= maximum &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

[[nodiscard]] std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

[[nodiscard]] std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

} // namespace

// The region is settled first because the culture's name is built from it. A refused country
// leaves the stored region as it was.
void SystemLocaleProvider::Initialize() {
    const Runtime::SystemLocale& locale = Runtime::CurrentDevice().locale;
    // The runtime names a language always (English when the system names none).
    if (Letters(locale.country, 2, 2))
        CurrentRegion() = {Upper(locale.country)};
    // Three-letter codes pass too and are stored whole in TwoLetterISOLanguageName. A refused
    // language leaves the culture unchanged, though the region may already be set.
    if (!Letters(locale.language, 2, 3))
        return;
    const std::string language = Lower(locale.language);
    // "PT" with country "br" gives the name "pt-BR" and the code "pt"; with no region both are
    // "pt".
    CurrentCulture() = {CurrentRegion().TwoLetterISORegionName.empty()
                            ? language
                            : language + "-" + CurrentRegion().TwoLetterISORegionName,
                        language};
}

const CultureInfo& SystemLocaleProvider::Culture() {
    return CurrentCulture();
}

const RegionInfo& SystemLocaleProvider::Region() {
    return CurrentRegion();
}

void SystemLocaleProvider::Reset() {
    CurrentCulture() = CultureInfo::InvariantCulture();
    CurrentRegion() = {};
}

} // namespace Velmora::Metadata
