#pragma once

#include "runtime/objects/Component.h"

#include <glm/vec4.hpp>

namespace Runtime {

// The scene's directional light: it shines along its object's forward axis.
class Light final : public Cloneable<Light> {
public:
    glm::vec4 color{1.0f, 0.96f, 0.84f, 1.0f};
    float intensity = 1.0f;
};

} // namespace Runtime
