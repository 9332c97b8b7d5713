/*
 * Tests a text against a font's glyphs and falls back to a shared default font. ValidateText walks
 * the UTF-8 text, puts each decoded character through FontHasCharacter, and leaves at the first
 * miss with DefaultFont's result. Both DefaultFont overloads work on the one static slot, so a
 * font set there is what later fallbacks return.
 */
#include "core/utility/FontUtility.h"

#include "core/logging/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/text/FontLocator.h"

#include <cstdint>

namespace Velmora::Utility {
namespace {

FontUtility::Font& DefaultFontSlot() {
    static FontUtility::Font font;
    return font;
}

} // namespace

FontUtility::Font FontUtility::DefaultFont() {
    auto& font = DefaultFontSlot();
    if (!font) {
        // When no file is found the slot stays null, so the next call searches again.
        if (const auto file = Runtime::FindFontFile(Runtime::kArialMetricFontFile))
            font = Runtime::FontFace::Load(*file);
    }
    return font;
}

void FontUtility::DefaultFont(Font font) {
    DefaultFontSlot() = std::move(font);
}

bool FontUtility::FontHasCharacter(const Font& font, char32_t character) {
    switch (character) {
    case 9:
    case 10:
    case 13:
    case 127:
    case 160:
    case 8217:
        return true;
    default:
        return font && font->HasGlyph(character);
    }
}

FontUtility::Font FontUtility::ValidateText(const Font& sourceFont, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = Runtime::DecodeUtf8At(text, at);
        // A byte that does not decode is stepped over alone and not reported, which keeps the loop
        // advancing.
        const std::size_t length = decoded ? decoded->second : 1;
        // Stored texts count UTF-16 units: a character beyond them is a surrogate pair, not checked.
        if (decoded && decoded->first <= 0xFFFF && !FontHasCharacter(sourceFont, decoded->first)) {
            Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", text.substr(at, length),
                               static_cast<std::uint32_t>(decoded->first), text);
            return DefaultFont();
        }
        at += length;
    }
    return sourceFont;
}

} // namespace Velmora::Utility
