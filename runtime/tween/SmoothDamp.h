#pragma once

#include <glm/vec3.hpp>

#include <limits>

namespace Runtime {

// Critically damped easing toward a moving target (a spring that never overshoots), for cameras
// and followers that must settle without wobble. `velocity` is the filter's state: keep it
// between calls. About `smoothTime` seconds to close most of the gap; times below 0.0001 count
// as 0.0001. The speed may be capped by `maxSpeed`. A step of zero or negative time, or one that
// is not finite, leaves everything as it is.
[[nodiscard]] float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                               float maxSpeed = std::numeric_limits<float>::infinity());
[[nodiscard]] glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                   float smoothTime, float deltaTime,
                                   float maxSpeed = std::numeric_limits<float>::infinity());

} // namespace Runtime
