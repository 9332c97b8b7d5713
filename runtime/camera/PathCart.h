#pragma once

#include "runtime/objects/Component.h"
#include "runtime/tween/CatmullRomPath.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace Runtime {

// A node carried along a waypoint path at a speed, for fly-bys and scripted vehicles. The
// waypoints are in the cart's parent space (the cart's local position is set to the point on the
// path), joined by a smooth curve through every one of them. `position` is the distance along the
// path in units and grows by `speed` units per second of game time, every frame: an open path
// stops the cart at either end, a looped one wraps it round. With fewer than two waypoints, or a
// speed that is not finite, the cart holds still where it is.
class PathCart final : public Cloneable<PathCart> {
public:
    // The path; a change is taken up at the next move or query.
    std::vector<glm::vec3> waypoints;
    bool looped = false;
    float speed = 0.0f;
    float position = 0.0f;

    PathCart() = default;
    // A copy runs on the same waypoints with a path of its own.
    PathCart(const PathCart& other)
        : Cloneable(other), waypoints(other.waypoints), looped(other.looped), speed(other.speed),
          position(other.position) {}

    // Replaces the path; the cart keeps its distance (clamped or wrapped on the next move).
    void SetWaypoints(std::vector<glm::vec3> points, bool loop = false);
    // Whether there is a path to run on (two waypoints or more).
    [[nodiscard]] bool HasPath() const { return waypoints.size() >= 2; }
    // Path length in units; 0 without a path.
    [[nodiscard]] float PathLength() const;
    // The point `distance` units along the path (wrapped on a loop, clamped otherwise), in the
    // cart's parent space; the first waypoint (or the origin) without a path.
    [[nodiscard]] glm::vec3 EvaluatePosition(float distance) const;
    // Places the cart at `position` at once, without moving it on.
    void SetPosition(float distance);

protected:
    void Update() override;

private:
    [[nodiscard]] const CatmullRomPath* Path() const;
    [[nodiscard]] float Normalized(float distance) const;
    void Place();

    // Built from the waypoints it was made of, again when they change.
    mutable std::unique_ptr<CatmullRomPath> path_;
    mutable std::vector<glm::vec3> pathPoints_;
    mutable bool pathLooped_ = false;
};

} // namespace Runtime
