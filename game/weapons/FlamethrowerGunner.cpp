/*
 * Ties a flame's particles and sounds to the input and keeps the barrel and the flame's end on the
 * target. Pressing starts the particles and the loop; releasing the input or disabling the gunner
 * goes through `StopFlame`, so both end the same way. `CreateTrial` places the barrier for a shot,
 * and without a barrier or a start node it does nothing.
 */
#include "game/weapons/FlamethrowerGunner.h"

#include "game/weapons/Projectile.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/render/ParticleSystem.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Game {

void FlamethrowerGunner::Initialize() {
    // References already set are kept, and an empty path leaves its part unset; later uses test
    // for that.
    if (!flameParticles && !flameParticlesPath.empty())
        if (auto* node = transform().Find(flameParticlesPath))
            flameParticles = node->gameObject().GetComponent<Runtime::ParticleSystem>();
    if (!barrier && !barrierPath.empty())
        barrier = transform().Find(barrierPath);
    Gunner::Initialize();
}

void FlamethrowerGunner::OnInputChanged(bool input) {
    if (!input) {
        StopFlame();
        return;
    }
    if (auto* flame = flameParticles.Get())
        flame->Play();
    StartWeaponSound(weaponAudioSource, "flamethrower_trigger", "flamethrower_loop");
}

void FlamethrowerGunner::StopFlame() {
    if (auto* flame = flameParticles.Get())
        flame->Stop();
    StopWeaponSound(weaponAudioSource, "flamethrower_tail");
}

void FlamethrowerGunner::RotateBodyToTarget(glm::vec3 target) {
    Gunner::RotateBodyToTarget(target);
    // The barrel is aimed from its own position, in addition to the turn the base class makes.
    if (auto* barrel = gunBarrel.Get())
        TurnToward(*barrel, target - barrel->position());
}

void FlamethrowerGunner::CreateTrial(Runtime::Transform* startTransform, Runtime::Transform* targetTransform,
                                     glm::vec3 targetLocalPosition) {
    Runtime::Transform* end = barrier.Get();
    if (end == nullptr || startTransform == nullptr)
        return;
    // Without a target node the offset counts from the start node instead. It is added as it is,
    // without the anchor's rotation, so it runs along the world axes.
    const Runtime::Transform& anchor = targetTransform != nullptr ? *targetTransform : *startTransform;
    const glm::vec3 position = anchor.position() + targetLocalPosition;
    end->SetPosition(position);
    // Its up axis points back at the barrel.
    const glm::vec3 back = NormalizedOr(startTransform->position() - position, glm::vec3(0, 1, 0));
    // This quaternion is the shortest turn from the up axis to `back`; should the barrel and the
    // barrier coincide, `back` is up and the barrier stands unrotated.
    end->SetRotation(glm::quat(glm::vec3(0, 1, 0), back));
}

void FlamethrowerGunner::DisableGunner() {
    Gunner::DisableGunner();
    StopFlame();
}

} // namespace Game
