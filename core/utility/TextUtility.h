#pragma once

#include "core/utility/TextCaseFormat.h"

#include <string>
#include <string_view>

namespace Velmora::Utility {

// Letter case of displayed text by a culture's rules, and the right-to-left test. Text is UTF-8;
// a culture is a language tag ("tr-TR"); the current culture is the device's.
class TextUtility {
public:
    [[nodiscard]] static std::string CurrentCulture();

    // Throws ArgumentOutOfRangeException for a value outside TextCaseFormat.
    [[nodiscard]] static std::string ToCase(std::string_view item, TextCaseFormat format);
    [[nodiscard]] static std::string ToCase(std::string_view item, TextCaseFormat format,
                                            std::string_view culture);
    // Every sentence (split at `delimiter`) starts upper-case and goes on lower-case; the text is
    // trimmed, the spacing after each delimiter stays, and a final delimiter only when there was one.
    [[nodiscard]] static std::string ToSentenceCase(std::string_view item, std::string_view delimiter = ".");
    [[nodiscard]] static std::string ToSentenceCase(std::string_view item, std::string_view delimiter,
                                                    std::string_view culture);
    // Lower-cased by the culture, then the first letter of every word upper-cased.
    [[nodiscard]] static std::string ToTitleCase(std::string_view item);
    [[nodiscard]] static std::string ToTitleCase(std::string_view item, std::string_view culture);

    // The text in its case format; right-to-left reordering is the localization layer's work.
    [[nodiscard]] static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text,
                                                                            bool rightToLeft,
                                                                            TextCaseFormat caseFormat);
    [[nodiscard]] static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text,
                                                                            bool rightToLeft,
                                                                            TextCaseFormat caseFormat,
                                                                            std::string_view culture);

    // Whether any code point is a right-to-left letter (bidirectional class R or AL). Malformed
    // UTF-8 is an error for Exceptions::Throw, and false when only logged.
    [[nodiscard]] static bool IsAnyCharacterRightToLeft(std::string_view text);
    // Whether the code point starting at byte `position` is a right-to-left letter.
    [[nodiscard]] static bool IsCharacterRAndAlCat(std::string_view text, std::size_t position);
    [[nodiscard]] static bool IsRightToLeftCodePoint(char32_t codePoint);
};

} // namespace Velmora::Utility
