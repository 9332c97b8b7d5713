#pragma once

#include <string>

namespace Velmora::Metadata {

// A culture as the metadata service needs it: its name ("pt-BR") and two-letter language code.
// The invariant culture has the empty name and the code "iv", which matches no language entry.
struct CultureInfo {
    std::string Name;
    std::string TwoLetterISOLanguageName = "iv";
    [[nodiscard]] static CultureInfo InvariantCulture() { return {}; }
    bool operator==(const CultureInfo&) const = default;
};

// A region by its two-letter code ("BR"); empty for none.
struct RegionInfo {
    std::string TwoLetterISORegionName;
    bool operator==(const RegionInfo&) const = default;
};

// The device's language and region as the platform reports them. Until Initialize runs (once, at
// start, on the main thread) the culture is the invariant one. Main thread only.
class SystemLocaleProvider {
public:
    // Reads the runtime's device locale: the region from its country when that is a region code,
    // the culture from language and country, or from the language alone.
    static void Initialize();
    [[nodiscard]] static const CultureInfo& Culture();
    [[nodiscard]] static const RegionInfo& Region();
    // Back to the state before Initialize.
    static void Reset();
};

} // namespace Velmora::Metadata
