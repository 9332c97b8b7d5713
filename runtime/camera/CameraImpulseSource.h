#pragma once

#include "runtime/objects/Component.h"

#include <glm/vec3.hpp>

namespace Runtime {

// Sends camera shakes from a scene object to every active camera brain of its world. A shake's
// strength is `amplitude` times the length of the velocity it is generated with, over `duration`
// seconds.
class CameraImpulseSource final : public Cloneable<CameraImpulseSource> {
public:
    float amplitude = 0.15f;
    float duration = 0.4f;

    CameraImpulseSource() = default;
    CameraImpulseSource(const CameraImpulseSource& other)
        : Cloneable(other), amplitude(other.amplitude), duration(other.duration) {}

    void GenerateImpulse(const glm::vec3& velocity) const;
};

} // namespace Runtime
