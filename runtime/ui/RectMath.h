#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

// The geometry of the interface canvas. Canvas space is y-up; screen points are pixels with the
// origin at the bottom-left corner of the screen (the GL convention), so a canvas maps to the
// screen by one scale and one translation.
namespace Runtime::UI {

// An axis-aligned rectangle given by its two corners.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    [[nodiscard]] static Rect FromPositionSize(glm::vec2 position, glm::vec2 size) {
        return {position, position + size};
    }
    [[nodiscard]] glm::vec2 Size() const { return max - min; }
    [[nodiscard]] float Width() const { return max.x - min.x; }
    [[nodiscard]] float Height() const { return max.y - min.y; }
    [[nodiscard]] glm::vec2 Center() const { return (min + max) * 0.5f; }
    [[nodiscard]] bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    [[nodiscard]] bool Overlaps(const Rect& other) const {
        return min.x <= other.max.x && other.min.x <= max.x && min.y <= other.max.y && other.min.y <= max.y;
    }
    bool operator==(const Rect&) const = default;
};

// How a rectangle sits in its parent's rectangle: anchors are fractions of the parent, the pivot
// a fraction of the rectangle itself. With both anchors equal the rectangle has a fixed size
// (`sizeDelta`); with anchors apart it stretches by the parent's size plus `sizeDelta`.
struct RectLayout {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
    bool operator==(const RectLayout&) const = default;
};

// A rectangle placed in its parent: where its pivot lies in the parent's local space and its size.
struct Placement {
    glm::vec2 localPosition{0.0f};
    glm::vec2 size{0.0f};
};

[[nodiscard]] Placement Place(const Rect& parentRect, const RectLayout& layout);

// The rectangle in its own local space (the pivot at the origin).
[[nodiscard]] Rect LocalRect(glm::vec2 size, glm::vec2 pivot);

// The 2D affine matrix (column vectors, homogeneous) of translate * rotate(z, degrees) * scale.
[[nodiscard]] glm::mat3 LocalMatrix(glm::vec2 position, float rotationZDegrees, glm::vec2 scale);

[[nodiscard]] glm::vec2 TransformPoint(const glm::mat3& matrix, glm::vec2 point);

// Whether a point (in the space of `toWorld`) lies inside `localRect` carried by `toWorld`;
// a degenerate matrix (zero scale) contains nothing.
[[nodiscard]] bool ContainsWorldPoint(const glm::mat3& toWorld, const Rect& localRect, glm::vec2 worldPoint);

// How large the canvas draws compared with its reference resolution: the logarithmic blend of the
// width and height ratios by `match` (0 follows the width, 1 the height), as a scaler with
// "match width or height" does.
[[nodiscard]] float ReferenceScaleFactor(glm::vec2 screenSize, glm::vec2 referenceResolution, float match);

// The anchors that fit a rectangle stretched in a full-screen parent to `safeArea` (screen
// pixels). Without `conformX` (`conformY`) the full width (height) is kept.
[[nodiscard]] RectLayout SafeAreaAnchors(const Rect& safeArea, glm::vec2 screenSize, bool conformX,
                                         bool conformY);

} // namespace Runtime::UI
