/*
 * Builds the outline of a partly filled unit square, for straight and for radial fills. Amounts
 * are clamped to 0..1, and zero gives an empty outline.
 */
#include "runtime/ui/FillGeometry.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Runtime::UI {

std::vector<FillPoint> LinearFillOutline(FillMethod method, int origin, float amount) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    if (a <= 0.0f)
        return {};
    glm::vec2 lo(0.0f);
    glm::vec2 hi(1.0f);
    const int axis = method == FillMethod::Vertical ? 1 : 0;
    // An origin other than 0 fills from the far edge: a horizontal amount of 0.25 then covers x
    // from 0.75 to 1.
    if (origin == 0)
        hi[axis] = a;
    else
        lo[axis] = 1.0f - a;
    return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
}

namespace {

// The point where a ray from the centre at `degrees` leaves the unit square.
FillPoint EdgePoint(float degrees) {
    const float radians = glm::radians(degrees);
    const glm::vec2 direction(std::cos(radians), std::sin(radians));
    // The nearer side ends the ray. A direction almost parallel to an axis gets a huge distance
    // for the sides it can't reach, which avoids dividing by zero.
    const float tx = std::abs(direction.x) > 1e-6f ? 0.5f / std::abs(direction.x) : 1e9f;
    const float ty = std::abs(direction.y) > 1e-6f ? 0.5f / std::abs(direction.y) : 1e9f;
    return glm::vec2(0.5f) + direction * std::min(tx, ty);
}

} // namespace

std::vector<FillPoint> RadialFillOutline(RadialOrigin origin, bool clockwise, float amount) {
    const float a = std::clamp(amount, 0.0f, 1.0f);
    if (a <= 0.0f)
        return {};
    // A full sweep would start and end on the same edge point, so the plain square is returned
    // instead.
    if (a >= 1.0f)
        return {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static constexpr std::array<float, 4> startAngles{-90.0f, 0.0f, 90.0f, 180.0f};
    const float start = startAngles[static_cast<std::size_t>(origin) & 3u];
    const float direction = clockwise ? -1.0f : 1.0f;
    const float sweep = a * 360.0f;

    // Corners passed by the sweep, in the order it passes them.
    std::array<std::pair<float, FillPoint>, 4> corners{
        {{45.0f, {1.0f, 1.0f}}, {135.0f, {0.0f, 1.0f}}, {225.0f, {0.0f, 0.0f}}, {315.0f, {1.0f, 0.0f}}}};
    // Turns each corner's angle into the degrees swept before reaching it, within 0..360.
    // Clockwise from the bottom (-90), the corner at 225 gives -315, which wraps to 45 and comes
    // first.
    for (auto& [angle, point] : corners)
        angle = std::fmod(std::fmod((angle - start) * direction, 360.0f) + 360.0f, 360.0f);
    std::sort(corners.begin(), corners.end(), [](const auto& l, const auto& r) { return l.first < r.first; });

    std::vector<FillPoint> outline{glm::vec2(0.5f), EdgePoint(start)};
    // A corner exactly at the end of the sweep is left out, since the closing edge point lands
    // there.
    for (const auto& [offset, point] : corners)
        if (offset > 0.0f && offset < sweep)
            outline.push_back(point);
    outline.push_back(EdgePoint(start + direction * sweep));
    return outline;
}

} // namespace Runtime::UI
