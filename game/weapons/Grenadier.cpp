/*
 * Splits a throw into two moments: a shot request checks readiness and triggers the fire clip, and
 * the clip's event later launches the projectile. `lastTarget` links the two, so the throw is
 * aimed at where the target stands on release. `Shot` is raised only once a projectile exists.
 */
#include "game/weapons/Grenadier.h"

#include "game/actors/DestroyablePart.h"
#include "game/weapons/Grenade.h"
#include "runtime/anim/Animator.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/time/Time.h"

namespace Game {

// Keeps the height difference that the base gunner drops, so the node also tilts up or down toward
// the target.
void Grenadier::RotateBodyToTarget(glm::vec3 target) {
    if (auto* rotation = rotationTransform.Get())
        TurnToward(*rotation, target - rotation->position());
}

void Grenadier::TryShot(std::uint32_t /*layerMask*/, Runtime::Transform* target, glm::vec3 /*targetPosition*/,
                        glm::vec3 /*randomOffset*/) {
    if (IsDestroyed() || !CanShot())
        return;
    lastTarget = target;
    if (auto* animator = gunnerAnimator.Get())
        animator->SetTrigger(Fire);
    // The rate of fire counts from the start of the animation, not from the release.
    lastFireTime = static_cast<float>(Runtime::Time::time());
}

void Grenadier::ThrowGrenade() {
    Runtime::Transform* target = lastTarget.Get();
    if (target == nullptr)
        return;
    if (disableProjectile)
        if (auto* held = projectileObject.Get())
            held->SetActive(false);
    const glm::vec3 from = projectileObject ? projectileObject->transform().position() : Barrel().position();
    Projectile* projectile = LaunchProjectile(from, target->position());
    if (projectile == nullptr)
        return;
    if (auto* thrown = dynamic_cast<Grenade*>(projectile))
        thrown->SetDeflectTarget(GetDestroyablePart());
    InvokeOnShot(projectile);
}

void Grenadier::OnAnimationEvent(const std::string& function) {
    if (function == "ThrowGrenade")
        ThrowGrenade();
    else
        Gunner::OnAnimationEvent(function);
}

} // namespace Game
