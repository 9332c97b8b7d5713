#pragma once

#include "runtime/ui/RectMath.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Runtime::UI {

// What the canvas hands to the renderer each frame: triangles and glyph runs in draw order, in
// screen pixels (origin bottom-left, y up), drawn after the 3D scene with alpha blending. Texture
// 0 is plain white, so untextured shapes are just coloured.
struct UiVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 colour{1.0f};
};

// One glyph to draw: the renderer looks the code point up in its atlas for the font and size and
// places the glyph's origin on `baseline`, scaled by `scale` (the canvas scale) and turned by
// `rotationDegrees` around that origin.
struct UiGlyph {
    char32_t codePoint = 0;
    glm::vec2 baseline{0.0f};
    float pixelSize = 0.0f;
    float scale = 1.0f;
    float rotationDegrees = 0.0f;
    glm::vec4 colour{1.0f};
};

enum class UiDrawKind : int { Triangles = 0, Glyphs = 1 };

struct UiDrawCommand {
    UiDrawKind kind = UiDrawKind::Triangles;
    std::uint32_t texture = 0; // texture for triangles, font for glyphs (0: the default font)
    bool greyscale = false;
    std::optional<Rect> clip; // screen pixels; nothing outside it is drawn
    std::uint32_t first = 0;  // first index (triangles) or first glyph
    std::uint32_t count = 0;
};

class UiDrawList {
public:
    void Clear();

    // A polygon drawn as a fan around its first vertex: convex, or star-shaped around that vertex.
    void AddConvexPolygon(std::span<const UiVertex> vertices, std::uint32_t texture, bool greyscale,
                          const std::optional<Rect>& clip);
    void AddGlyphs(std::span<const UiGlyph> glyphs, std::uint32_t font, const std::optional<Rect>& clip);

    [[nodiscard]] const std::vector<UiVertex>& Vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<std::uint32_t>& Indices() const { return indices_; }
    [[nodiscard]] const std::vector<UiGlyph>& Glyphs() const { return glyphs_; }
    [[nodiscard]] const std::vector<UiDrawCommand>& Commands() const { return commands_; }

private:
    // Consecutive draws with the same state share one command.
    UiDrawCommand& CommandFor(UiDrawKind kind, std::uint32_t texture, bool greyscale,
                              const std::optional<Rect>& clip, std::uint32_t first);

    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<UiGlyph> glyphs_;
    std::vector<UiDrawCommand> commands_;
};

} // namespace Runtime::UI
