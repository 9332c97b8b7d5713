/*
 * Adds a second, elevating joint to the base turret's aiming. `Initialize` finds that joint,
 * `RotateBodyToTarget` raises it according to the projectile's throw angle, and `GetShotDirection`
 * then reads its forward axis, so a shot depends on how far the barrel has already turned.
 */
#include "game/weapons/CannonGunner.h"

#include "game/weapons/Projectile.h"
#include "runtime/objects/Transform.h"

#include <glm/geometric.hpp>

namespace Game {

void CannonGunner::Initialize() {
    if (!barrelHeightTransform && !barrelHeightTransformPath.empty())
        barrelHeightTransform = transform().Find(barrelHeightTransformPath);
    Gunner::Initialize();
}

void CannonGunner::RotateBodyToTarget(glm::vec3 target) {
    Gunner::RotateBodyToTarget(target);
    Runtime::Transform* rotation = rotationTransform.Get();
    Runtime::Transform* elevation = barrelHeightTransform.Get();
    if (rotation == nullptr || elevation == nullptr)
        return;
    const glm::vec3 flat = target - rotation->position();
    const float a = glm::length(glm::vec2(flat.x, flat.z));
    const Projectile* projectile = ProjectileTemplate();
    const float angle = projectile != nullptr ? projectile->throwAngle : 0.0f;
    // The angle shifts part of the distance from forward to upward: at 45 degrees and 10 units
    // away h is 5, leaving 5 along the barrel's heading and adding 5 to the height. At 0 degrees
    // nothing is raised.
    const float h = glm::mix(0.0f, a, angle / 90.0f);
    const glm::vec3 forward = elevation->forward();
    TurnToward(*elevation, glm::vec3((a - h) * forward.x, target.y + h - elevation->position().y, (a - h) * forward.z));
}

glm::vec3 CannonGunner::GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset) {
    if (!overrideShotDirection || !barrelHeightTransform)
        return Gunner::GetShotDirection(from, target, offset);
    // The forward axis is stretched to the target's distance before the offset is added, so a
    // given offset bends a distant shot less than a near one.
    return NormalizedOr(offset + glm::length(target - from) * barrelHeightTransform->forward(),
                        barrelHeightTransform->forward());
}

} // namespace Game
