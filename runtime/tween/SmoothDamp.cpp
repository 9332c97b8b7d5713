/*
 * Moves a value toward a target as a damped spring, one step per call, with the caller holding the
 * velocity between calls. The scalar and vector forms share the decay and the time check; they
 * differ in how they cap the gap and detect passing the goal.
 */
#include "runtime/tween/SmoothDamp.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace Runtime {
namespace {

constexpr float kMinimumSmoothTime = 0.0001f;

// The decay of the spring over one step, by a cubic fit of exp(-x) that stays stable for large x.
float Decay(float omega, float deltaTime) {
    // A step as long as the smooth time gives x = 2 and a decay of about 0.147, near exp(-2) =
    // 0.135.
    const float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

float ValidTime(float smoothTime) {
    return std::isfinite(smoothTime) ? std::max(kMinimumSmoothTime, smoothTime) : kMinimumSmoothTime;
}

} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // The negated comparison also catches NaN.
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime))
        return current;
    smoothTime = ValidTime(smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Decay(omega, deltaTime);
    // Kept because `target` is moved below when the gap is capped.
    const float goal = target;
    float change = current - target;
    if (!std::isnan(maxSpeed)) {
        // Speed is limited by shortening the gap the spring sees: a cap of 10 with smooth time 0.5
        // lets it pull as if at most 5 units away.
        const float maxChange = maxSpeed * smoothTime;
        change = std::clamp(change, -maxChange, maxChange);
    }
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((goal - current > 0.0f) == (output > goal)) { // past the goal: stop there
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime))
        return current;
    smoothTime = ValidTime(smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = Decay(omega, deltaTime);
    glm::vec3 change = current - target;
    if (!std::isnan(maxSpeed)) {
        const float maxLength = maxSpeed * smoothTime;
        const float length = glm::length(change);
        // Scales the whole vector, not each axis, so the direction of travel is kept.
        if (length > maxLength && length > 0.0f)
            change *= maxLength / length;
    }
    const glm::vec3 limitedTarget = current - change;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 output = limitedTarget + (change + temp) * decay;
    // Positive when the output lies beyond the target as seen from the current position.
    if (glm::dot(target - current, output - target) > 0.0f) { // past the goal: stop there
        output = target;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

} // namespace Runtime
