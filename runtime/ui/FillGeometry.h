#pragma once

#include "runtime/ui/RectMath.h"

#include <glm/vec2.hpp>

#include <vector>

namespace Runtime::UI {

enum class FillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 4 };
// Where a radial fill starts. A horizontal fill starts at the left (origin 0) or right (1), a
// vertical one at the bottom (0) or top (1).
enum class RadialOrigin : int { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// One corner of a filled shape: where it lies as a fraction of the rectangle (0..1 on both axes);
// the caller maps that to positions and texture coordinates.
using FillPoint = glm::vec2;

// The convex outline of the filled part of the unit square, in order around it (a fan from the
// first point); empty when nothing shows. Radial fills sweep from the centre, starting at the
// middle of the origin's side, so a quarter covers one quadrant whatever the rectangle's aspect.
[[nodiscard]] std::vector<FillPoint> LinearFillOutline(FillMethod method, int origin, float amount);
[[nodiscard]] std::vector<FillPoint> RadialFillOutline(RadialOrigin origin, bool clockwise, float amount);

[[nodiscard]] inline glm::vec2 PointInRect(const Rect& rect, FillPoint fraction) {
    return rect.min + rect.Size() * fraction;
}

} // namespace Runtime::UI
