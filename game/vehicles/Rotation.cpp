/*
 * Scales the turn by the frame's length, so 90 degrees per second over 0.1 seconds turns the node
 * by 9.
 */
#include "game/vehicles/Rotation.h"

#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

#include <glm/gtc/quaternion.hpp>

namespace Game {

void Rotation::Awake() { rotationTransform_ = &transform(); }

void Rotation::Update() {
    if (Runtime::Transform* node = rotationTransform_.Get())
        node->Rotate(glm::quat(glm::radians(rotation * Runtime::Time::deltaTime())));
}

} // namespace Game
