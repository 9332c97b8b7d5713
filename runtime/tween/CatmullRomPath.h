#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace Runtime {

// A smooth curve through every point (uniform Catmull-Rom, ends extended by repeating the end
// points), walked at an even speed: `PointAt(fraction)` measures the fraction along its length.
// A closed path runs on from the last point back to the first, its tangents taken across the seam.
class CatmullRomPath {
public:
    explicit CatmullRomPath(std::vector<glm::vec3> points, int samplesPerSegment = 16, bool closed = false);

    [[nodiscard]] float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    [[nodiscard]] glm::vec3 PointAt(float fraction) const;
    // The point `distance` units along the path, clamped to its ends.
    [[nodiscard]] glm::vec3 PointAtDistance(float distance) const;
    // Point at parameter t in [0, 1] of segment `segment` (between points segment and segment + 1,
    // on a closed path the last segment ends at the first point).
    [[nodiscard]] glm::vec3 SegmentPoint(std::size_t segment, float t) const;
    [[nodiscard]] bool closed() const { return closed_; }

private:
    [[nodiscard]] const glm::vec3& Point(std::ptrdiff_t index) const;

    std::vector<glm::vec3> points_;
    int samples_;
    bool closed_;
    std::vector<float> lengths_; // path length at each sample, from the start
};

} // namespace Runtime
