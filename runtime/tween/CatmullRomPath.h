#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace Runtime {

// A smooth curve through every point (uniform Catmull-Rom, ends extended by repeating the end
// points), walked at an even speed: `PointAt(fraction)` measures the fraction along its length.
class CatmullRomPath {
public:
    explicit CatmullRomPath(std::vector<glm::vec3> points, int samplesPerSegment = 16);

    [[nodiscard]] float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    [[nodiscard]] glm::vec3 PointAt(float fraction) const;
    // Point at parameter t in [0, 1] of segment `segment` (between points segment and segment + 1).
    [[nodiscard]] glm::vec3 SegmentPoint(std::size_t segment, float t) const;

private:
    std::vector<glm::vec3> points_;
    int samples_;
    std::vector<float> lengths_; // path length at each sample, from the start
};

} // namespace Runtime
