/*
 * Builds a table of cumulative lengths along a Catmull-Rom curve and uses it to turn a distance
 * into a curve point. The constructor samples each segment at equal parameter steps and sums the
 * chords. A lookup finds the chord holding the distance, converts it back to segment and
 * parameter, and evaluates the curve there.
 */
#include "runtime/tween/CatmullRomPath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>

namespace Runtime {

CatmullRomPath::CatmullRomPath(std::vector<glm::vec3> points, int samplesPerSegment, bool closed)
    : points_(std::move(points)), samples_(std::max(samplesPerSegment, 1)), closed_(closed) {
    // With fewer than two points the table stays empty and `Length` is 0.
    if (points_.size() < 2)
        return;
    const std::size_t segments = closed_ ? points_.size() : points_.size() - 1;
    lengths_.reserve(segments * static_cast<std::size_t>(samples_) + 1);
    lengths_.push_back(0.0f);
    glm::vec3 previous = points_.front();
    for (std::size_t segment = 0; segment < segments; ++segment)
        for (int i = 1; i <= samples_; ++i) {
            const glm::vec3 point =
                SegmentPoint(segment, static_cast<float>(i) / static_cast<float>(samples_));
            lengths_.push_back(lengths_.back() + glm::distance(previous, point));
            previous = point;
        }
}

const glm::vec3& CatmullRomPath::Point(std::ptrdiff_t index) const {
    const auto count = static_cast<std::ptrdiff_t>(points_.size());
    // The double modulo handles negative indices: with 4 points, -1 gives 3. An open path repeats
    // its end points instead. Needs at least one point.
    if (closed_)
        return points_[static_cast<std::size_t>(((index % count) + count) % count)];
    return points_[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, count - 1))];
}

glm::vec3 CatmullRomPath::SegmentPoint(std::size_t segment, float t) const {
    const auto at = static_cast<std::ptrdiff_t>(segment);
    const glm::vec3& p0 = Point(at - 1);
    const glm::vec3& p1 = Point(at);
    const glm::vec3& p2 = Point(at + 1);
    const glm::vec3& p3 = Point(at + 2);
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

glm::vec3 CatmullRomPath::PointAt(float fraction) const {
    return PointAtDistance(std::clamp(fraction, 0.0f, 1.0f) * Length());
}

glm::vec3 CatmullRomPath::PointAtDistance(float distance) const {
    if (points_.empty())
        return glm::vec3(0.0f);
    // Coinciding points give length 0, so there is no distance to walk.
    if (points_.size() == 1 || !(Length() > 0.0f))
        return points_.front();
    distance = std::isfinite(distance) ? std::clamp(distance, 0.0f, Length()) : 0.0f;
    const auto above = std::lower_bound(lengths_.begin(), lengths_.end(), distance);
    // Kept at 1 or more because distance 0 finds entry 0, which has no chord before it.
    const std::size_t sample =
        std::clamp<std::size_t>(static_cast<std::size_t>(above - lengths_.begin()), 1, lengths_.size() - 1);
    const float before = lengths_[sample - 1];
    const float span = lengths_[sample] - before;
    const float within = span > 0.0f ? (distance - before) / span : 0.0f;
    // Entry 0 is the start, so chord `sample - 1` decides the segment. With 16 samples, sample 20
    // is chord 19: segment 1, t = (3 + within) / 16.
    const std::size_t segment = (sample - 1) / static_cast<std::size_t>(samples_);
    const float t = (static_cast<float>((sample - 1) % static_cast<std::size_t>(samples_)) + within) /
                    static_cast<float>(samples_);
    return SegmentPoint(segment, t);
}

} // namespace Runtime
