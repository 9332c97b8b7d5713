#pragma once

#include "runtime/ui/RectMath.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Runtime::UI {

// The few font measures that line layout needs, in pixels at a given pixel size. The renderer's
// fonts answer them from the face; `MonospaceTextMetrics` answers without any font, so layouts are
// the same on every machine (tests, headless bots).
class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    [[nodiscard]] virtual float Advance(char32_t codePoint, float pixelSize) const = 0;
    [[nodiscard]] virtual float LineHeight(float pixelSize) const = 0; // baseline to baseline
    [[nodiscard]] virtual float Ascent(float pixelSize) const = 0;     // top of the line to the baseline
};

class MonospaceTextMetrics final : public ITextMetrics {
public:
    [[nodiscard]] float Advance(char32_t, float pixelSize) const override { return pixelSize * 0.5f; }
    [[nodiscard]] float LineHeight(float pixelSize) const override { return pixelSize * 1.25f; }
    [[nodiscard]] float Ascent(float pixelSize) const override { return pixelSize; }
};

enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode : int { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int { Truncate = 0, Overflow = 1 };

struct TextSettings {
    float fontSize = 14.0f;
    glm::vec4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool richText = true;
};

// One character with the style its tags gave it. Rich text knows <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name> and <size=N> with their closing tags; anything else that looks like a tag, and a
// closing tag with nothing open, stays as text.
struct StyledChar {
    char32_t codePoint = 0;
    float size = 0.0f;
    glm::vec4 colour{1.0f};
};
[[nodiscard]] std::vector<StyledChar> ParseRichText(std::string_view utf8, float baseSize,
                                                    glm::vec4 baseColour, bool richText);

struct PlacedGlyph {
    char32_t codePoint = 0;
    glm::vec2 baseline{0.0f}; // in the space of the rectangle given to LayOutText
    float size = 0.0f;
    glm::vec4 colour{1.0f};
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs; // spaces and line breaks are not glyphs
    std::string shownText;           // the text without tags, cut where truncation cut it
    int lineCount = 0;
    bool truncated = false;
    glm::vec2 preferredSize{0.0f}; // the size the text takes without wrapping or truncation
};

// Breaks lines at spaces (a word longer than the width breaks between characters) and at "\n",
// aligns them in `rect` and drops the lines that do not fit wholly when truncating.
[[nodiscard]] TextLayoutResult LayOutText(std::string_view utf8, const TextSettings& settings,
                                          const ITextMetrics& metrics, const Rect& rect);

} // namespace Runtime::UI
