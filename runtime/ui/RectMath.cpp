/*
 * Resolves anchors against a parent rectangle and builds the 2D matrices that carry a local
 * rectangle outwards. Point tests run the other way, through the inverse matrix, so that a turned
 * rectangle can be checked as an axis-aligned one. Screen-wide scale and safe-area anchors are
 * derived here too, and nothing is stored between calls.
 */
#include "runtime/ui/RectMath.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime::UI {

Placement Place(const Rect& parentRect, const RectLayout& layout) {
    const glm::vec2 parentSize = parentRect.Size();
    const glm::vec2 anchorSpan = layout.anchorMax - layout.anchorMin;
    // A parent 200 wide with anchors at 0.25 and 0.75 and a `sizeDelta.x` of -20 gives 200 * 0.5 -
    // 20 = 80.
    const glm::vec2 size = parentSize * anchorSpan + layout.sizeDelta;
    // The anchored position is measured from the point of the anchor box that the pivot would take.
    const glm::vec2 reference = parentRect.min + parentSize * (layout.anchorMin + anchorSpan * layout.pivot);
    return {reference + layout.anchoredPosition, size};
}

Rect LocalRect(glm::vec2 size, glm::vec2 pivot) {
    return {-pivot * size, (glm::vec2(1.0f) - pivot) * size};
}

glm::mat3 LocalMatrix(glm::vec2 position, float rotationZDegrees, glm::vec2 scale) {
    const float radians = glm::radians(rotationZDegrees);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * scale.x, s * scale.x, 0.0f);
    m[1] = glm::vec3(-s * scale.y, c * scale.y, 0.0f);
    m[2] = glm::vec3(position, 1.0f);
    return m;
}

glm::vec2 TransformPoint(const glm::mat3& matrix, glm::vec2 point) {
    const glm::vec3 p = matrix * glm::vec3(point, 1.0f);
    return {p.x, p.y};
}

bool ContainsWorldPoint(const glm::mat3& toWorld, const Rect& localRect, glm::vec2 worldPoint) {
    const float det = toWorld[0][0] * toWorld[1][1] - toWorld[1][0] * toWorld[0][1];
    // For an affine matrix the 2x2 part alone decides whether an inverse exists, so this test has
    // to come before `glm::inverse`.
    if (std::abs(det) < 1e-12f)
        return false;
    return localRect.Contains(TransformPoint(glm::inverse(toWorld), worldPoint));
}

float ReferenceScaleFactor(glm::vec2 screenSize, glm::vec2 referenceResolution, float match) {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
        screenSize.y <= 0.0f)
        return 1.0f;
    const float t = std::clamp(match, 0.0f, 1.0f);
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // Blending exponents lets opposite ratios cancel: a width ratio of 2 and a height ratio of 0.5
    // at match 0.5 give 1, where a plain average would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

RectLayout SafeAreaAnchors(const Rect& safeArea, glm::vec2 screenSize, bool conformX, bool conformY) {
    Rect area = safeArea;
    if (!conformX) {
        area.min.x = 0.0f;
        area.max.x = screenSize.x;
    }
    if (!conformY) {
        area.min.y = 0.0f;
        area.max.y = screenSize.y;
    }
    RectLayout layout;
    // Both screen dimensions must be above zero. A safe area from 50 to 950 on a screen 1000 wide
    // gives anchors 0.05 and 0.95.
    layout.anchorMin = area.min / screenSize;
    layout.anchorMax = area.max / screenSize;
    layout.anchoredPosition = glm::vec2(0.0f);
    layout.sizeDelta = glm::vec2(0.0f);
    return layout;
}

} // namespace Runtime::UI
