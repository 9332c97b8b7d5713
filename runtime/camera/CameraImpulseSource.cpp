/*
 * Passes an impulse to the active, enabled camera brains found in this object's world. Only the
 * speed counts: amplitude 0.5 with velocity (3, 0, 4) gives strength 2.5.
 */
#include "runtime/camera/CameraImpulseSource.h"

#include "runtime/camera/VirtualCameraBrain.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"

#include <glm/geometric.hpp>

namespace Runtime {

void CameraImpulseSource::GenerateImpulse(const glm::vec3& velocity) const {
    const float strength = amplitude * glm::length(velocity);
    for (VirtualCameraBrain* brain : gameObject().world().FindObjectsOfType<VirtualCameraBrain>())
        if (brain->isActiveAndEnabled())
            brain->GenerateImpulse(strength, duration);
}

} // namespace Runtime
