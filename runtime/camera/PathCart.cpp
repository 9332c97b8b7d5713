/*
 * Carries a node along a smooth curve by distance: an update adds speed times game time to the
 * stored position, brings it into the path's range and sets the local position to that point. The
 * curve is a cache that Path() rebuilds on demand, and both placement and queries go through it.
 */
#include "runtime/camera/PathCart.h"

#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Runtime {

void PathCart::SetWaypoints(std::vector<glm::vec3> points, bool loop) {
    waypoints = std::move(points);
    looped = loop;
}

const CatmullRomPath* PathCart::Path() const {
    if (!HasPath())
        return nullptr;
    // Comparing with the copied points is how direct edits of the public waypoints are noticed; it
    // costs a pass over them on each query.
    if (!path_ || pathLooped_ != looped || pathPoints_ != waypoints) {
        pathPoints_ = waypoints;
        pathLooped_ = looped;
        path_ = std::make_unique<CatmullRomPath>(pathPoints_, 16, pathLooped_);
    }
    return path_.get();
}

float PathCart::PathLength() const {
    const CatmullRomPath* path = Path();
    return path != nullptr ? path->Length() : 0.0f;
}

float PathCart::Normalized(float distance) const {
    const float length = PathLength();
    if (!std::isfinite(distance) || !(length > 0.0f))
        return 0.0f;
    if (!looped)
        return std::clamp(distance, 0.0f, length);
    // fmod keeps the sign of the distance: on a loop of length 10, 23 gives 3, while -3 stays -3
    // and becomes 7 below.
    float wrapped = std::fmod(distance, length);
    if (wrapped < 0.0f)
        wrapped += length;
    return wrapped;
}

glm::vec3 PathCart::EvaluatePosition(float distance) const {
    const CatmullRomPath* path = Path();
    if (path == nullptr)
        return waypoints.empty() ? glm::vec3(0.0f) : waypoints.front();
    return path->PointAtDistance(Normalized(distance));
}

void PathCart::SetPosition(float distance) {
    position = distance;
    Place();
}

void PathCart::Place() {
    if (!HasPath())
        return;
    position = Normalized(position);
    transform().SetLocalPosition(EvaluatePosition(position));
}

void PathCart::Update() {
    if (!HasPath() || !std::isfinite(speed))
        return;
    position += speed * Time::deltaTime();
    Place();
}

} // namespace Runtime
