/*
 * Aims a gun by its turning node, fires along that node's forward axis and spins the barrel at a
 * speed taken from the weapon's shot interval.
 */
#include "game/weapons/MinigunGunner.h"

#include "game/weapons/Projectile.h"
#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace Game {

void MinigunGunner::Initialize() {
    if (!barrelTransform && !barrelTransformPath.empty())
        barrelTransform = transform().Find(barrelTransformPath);
    Gunner::Initialize();
}

void MinigunGunner::RotateBodyToTarget(glm::vec3 target) {
    if (auto* rotation = rotationTransform.Get())
        TurnToward(*rotation, target - rotation->position());
}

glm::vec3 MinigunGunner::GetShotDirection(glm::vec3 from, glm::vec3 target, glm::vec3 offset) {
    if (!rotationTransform)
        return Gunner::GetShotDirection(from, target, offset);
    // The offset is applied at the target's distance, so 1 unit sideways at 50 units bends the
    // shot by about 1.1 degrees.
    return NormalizedOr(offset + glm::length(target - from) * rotationTransform->forward(), rotationTransform->forward());
}

float MinigunGunner::SpinSpeed() const {
    // An interval of 0.1 gives 3600 degrees per second; the lower bound also keeps a zero interval
    // from dividing by zero.
    return 360.0f / std::max(weaponData.GetRateOfFire(), Runtime::Time::fixedDeltaTime());
}

void MinigunGunner::Update() {
    if (!initialized)
        return;
    if (auto* barrel = barrelTransform.Get())
        barrel->Rotate(glm::angleAxis(glm::radians(SpinSpeed() * Runtime::Time::deltaTime()), glm::vec3(0, 0, 1)));
}

} // namespace Game
