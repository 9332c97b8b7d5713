#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Runtime {

// Fonts are the system's, found at run time (never shipped in the repository): the fonts folder of
// the user's data home first, then /usr/local/share/fonts and /usr/share/fonts, searched whole.
[[nodiscard]] std::optional<std::filesystem::path> FindFontFile(std::string_view fileName);

// The stand-ins: a default face, one with "Arial"'s metrics, one for Arabic, one for Hebrew and
// one for Japanese.
inline constexpr std::string_view kDefaultFontFile = "DejaVuSans.ttf";
inline constexpr std::string_view kArialMetricFontFile = "LiberationSans-Regular.ttf";
inline constexpr std::string_view kArabicFontFile = "NotoNaskhArabic-Regular.ttf";
inline constexpr std::string_view kHebrewFontFile = "NotoSansHebrew-Regular.ttf";
inline constexpr std::string_view kJapaneseFontFile = "VL-Gothic-Regular.ttf";

} // namespace Runtime
