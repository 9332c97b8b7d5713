#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/objects/Transform.h"
#include "runtime/tween/TweenEngine.h"

namespace Runtime {

// How a rotation tween reaches its euler angles (degrees, applied Z, then X, then Y).
enum class RotateMode : int {
    Fast = 0,          // the shortest way on every axis, never more than 180 degrees
    FastBeyond360 = 1, // from the current angles to the given ones, full turns included
    WorldAxisAdd = 2,  // turns by the angles about the world axes, added to the rotation
    LocalAxisAdd = 3,  // turns by the angles about the object's own axes
};

[[nodiscard]] glm::quat EulerToQuat(glm::vec3 degrees);
// Angles in [0, 360) that EulerToQuat turns back into the same rotation.
[[nodiscard]] glm::vec3 QuatToEuler(glm::quat rotation);

// Shortcuts on the current TweenEngine. Each tween is tied to its transform: it dies with it.
std::shared_ptr<Tweener<glm::vec3>> TweenMove(Transform& transform, glm::vec3 end, float duration);
std::shared_ptr<Tweener<glm::vec3>> TweenLocalMove(Transform& transform, glm::vec3 end, float duration);
std::shared_ptr<Tweener<glm::vec3>> TweenScale(Transform& transform, glm::vec3 end, float duration);
std::shared_ptr<Tweener<glm::vec3>> TweenScale(Transform& transform, float end, float duration);
std::shared_ptr<Tweener<float>> TweenRotate(Transform& transform, glm::vec3 eulerDegrees, float duration,
                                            RotateMode mode = RotateMode::Fast);
std::shared_ptr<Tweener<float>> TweenLocalRotate(Transform& transform, glm::vec3 eulerDegrees, float duration,
                                                 RotateMode mode = RotateMode::Fast);
// Along a Catmull-Rom curve from the current position through every waypoint.
std::shared_ptr<Tweener<float>> TweenPath(Transform& transform, std::vector<glm::vec3> waypoints,
                                          float duration, bool local = false);

// Colours are RGBA in 0..1. `target`, when given, ties the tween to that object.
std::shared_ptr<Tweener<glm::vec4>> TweenColor(std::function<glm::vec4()> getter,
                                               std::function<void(const glm::vec4&)> setter, glm::vec4 end,
                                               float duration, const Object* target = nullptr);
// Only the alpha of a colour.
std::shared_ptr<Tweener<float>> TweenAlpha(std::function<glm::vec4()> getter,
                                           std::function<void(const glm::vec4&)> setter, float end,
                                           float duration, const Object* target = nullptr);

} // namespace Runtime
