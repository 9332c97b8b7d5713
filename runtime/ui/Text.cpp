/*
 * Produces glyphs for the draw list in two stages. `Layout` arranges the text in an origin-based
 * box and caches the result, and `Populate` carries it to the screen with the current matrix,
 * alpha and clip. Moving, turning or fading a label therefore reuses the cached layout, while a
 * new size, string, setting or metrics object rebuilds it.
 */
#include "runtime/ui/Text.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <vector>

namespace Runtime::UI {

namespace {
const MonospaceTextMetrics fallbackMetrics;

// Decides whether the cache survives, so a setting that affects the layout but is not compared
// here would leave stale glyphs.
bool SameSettings(const TextSettings& a, const TextSettings& b) {
    return a.fontSize == b.fontSize && a.colour == b.colour && a.alignment == b.alignment &&
           a.horizontalOverflow == b.horizontalOverflow && a.verticalOverflow == b.verticalOverflow &&
           a.lineSpacing == b.lineSpacing && a.richText == b.richText;
}
} // namespace

// Labels let touches through to what they sit on unless made a target.
Text::Text() {
    raycastTarget = false;
    colour = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

const TextLayoutResult& Text::Layout() {
    const ITextMetrics& used = metrics ? *metrics : fallbackMetrics;
    const Rect& local = rectTransform().LocalRectangle();
    settings.colour = colour; // the element's colour is the colour of untagged text
    // Metrics are compared by address; changing the same object in place does not trigger a new
    // layout.
    if (cached_.size != local.Size() || cached_.metrics != &used || cached_.text != text ||
        !SameSettings(cached_.settings, settings)) {
        cached_.text = text;
        cached_.settings = settings;
        cached_.size = local.Size();
        cached_.metrics = &used;
        // Laid out at the origin so that a moved node keeps its layout.
        cached_.result = LayOutText(text, settings, used, Rect{{0.0f, 0.0f}, local.Size()});
    }
    return cached_.result;
}

const std::string& Text::ShownText() {
    return Layout().shownText;
}

void Text::Populate(UiDrawList& list, const DrawContext& context) {
    const auto& layout = Layout();
    if (layout.glyphs.empty())
        return;
    const RectTransform& rect = rectTransform();
    const glm::mat3& world = rect.WorldMatrix();
    // Shifts the origin-based layout back to the pivot: for a 200 by 50 box with a centred pivot,
    // a baseline at (10, 30) becomes (-90, 5).
    const glm::vec2 origin = rect.LocalRectangle().min;
    // The first column is the image of the local x axis, so its length is the scale and its angle
    // the turn: (0, 2) means scale 2 at 90 degrees.
    const glm::vec2 axis(world[0][0], world[0][1]);
    const float scale = glm::length(axis);
    const float rotation = glm::degrees(std::atan2(axis.y, axis.x));
    std::vector<UiGlyph> glyphs;
    glyphs.reserve(layout.glyphs.size());
    for (const auto& glyph : layout.glyphs) {
        // Alpha from the context is applied to a copy, so the cached colours stay valid for the
        // next draw.
        const glm::vec4 tint(glm::vec3(glyph.colour), glyph.colour.a * context.alpha);
        glyphs.push_back({glyph.codePoint, TransformPoint(world, origin + glyph.baseline), glyph.size, scale,
                          rotation, tint});
    }
    list.AddGlyphs(glyphs, font, context.clip);
}

} // namespace Runtime::UI
