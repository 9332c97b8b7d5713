#pragma once

#include "runtime/objects/Component.h"
#include "runtime/objects/Ref.h"

#include <glm/vec3.hpp>

namespace Runtime {
class Transform;
}

namespace Game {

// Spins its node by `rotation` degrees per second of game time about its local axes.
class Rotation final : public Runtime::Cloneable<Rotation> {
public:
    glm::vec3 rotation{0.0f};

protected:
    void Awake() override;
    void Update() override;

private:
    Runtime::Ref<Runtime::Transform> rotationTransform_;
};

} // namespace Game
