#pragma once

#include "game/weapons/Gunner.h"

namespace Game {

// A turret that lobs its projectiles: it raises its barrel by the projectile's throw angle and,
// by default, shoots along the raised barrel.
class CannonGunner final : public Runtime::Cloneable<CannonGunner, Gunner> {
public:
    Runtime::Ref<Runtime::Transform> barrelHeightTransform; // the elevation node
    std::string barrelHeightTransformPath;
    bool overrideShotDirection = true;

    CannonGunner() = default;
    CannonGunner(const CannonGunner& other)
        : Cloneable(other), barrelHeightTransform(other.barrelHeightTransform),
          barrelHeightTransformPath(other.barrelHeightTransformPath), overrideShotDirection(other.overrideShotDirection) {}

    void Initialize() override;
    void RotateBodyToTarget(glm::vec3 target) override;
    [[nodiscard]] glm::vec3 GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset) override;
};

} // namespace Game
