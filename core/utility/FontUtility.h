#pragma once

#include "runtime/text/FontFace.h"

#include <memory>
#include <string_view>

namespace Velmora::Utility {

// Checks that a font can show a text, and falls back to the built-in font when it cannot.
class FontUtility {
public:
    using Font = std::shared_ptr<const Runtime::FontFace>;

    // The built-in fallback ("Arial.ttf": the system's face with Arial's metrics), loaded on the
    // first read and again after it was cleared (set to null). Null when no such font is installed.
    [[nodiscard]] static Font DefaultFont();
    static void DefaultFont(Font font);

    // Tab, line feed, carriage return, delete, no-break space and the right single quotation mark
    // always pass; anything else is the font's own answer (none without a font).
    [[nodiscard]] static bool FontHasCharacter(const Font& font, char32_t character);
    // The source font when it has every character of the text (characters outside the basic plane
    // are not checked), else the default font, with a warning naming the first missing character.
    [[nodiscard]] static Font ValidateText(const Font& sourceFont, std::string_view text);
};

} // namespace Velmora::Utility
