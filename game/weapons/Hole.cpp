/*
 * Places a bullet mark or a water splash on a hit node and reports through an event when its time
 * is over. SetHole starts the clock that Update checks; the listener decides what happens to the
 * hole.
 */
#include "game/weapons/Hole.h"

#include "runtime/camera/VirtualCamera.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

namespace Game {

void Hole::Awake() {
    if (!holeObject)
        if (auto* decal = transform().Find("Decal"))
            holeObject = &decal->gameObject();
    if (!waterShootParticle)
        waterShootParticle = gameObject().GetComponentInChildren<Runtime::ParticleSystem>(true);
}

void Hole::SetHole(Runtime::Transform* parent, glm::vec3 position, glm::vec3 normal, bool water) {
    spawnTime = Runtime::Time::time();
    transform().SetParent(parent, true);
    transform().SetPositionAndRotation(position, Runtime::VirtualCamera::LookRotation(normal));
    // Set both ways, since a reused hole may have had its decal hidden by an earlier water hit.
    if (auto* decal = holeObject.Get())
        decal->SetActive(!water);
    if (water)
        if (auto* splash = waterShootParticle.Get())
            splash->Play();
}

// With a lifeTime of 1, a hole set at 12.0 reports from 13.0 on.
void Hole::Update() {
    if (Runtime::Time::time() - spawnTime >= lifeTime)
        destroyed.Raise(*this);
}

void Hole::OnDestroy() { destroyed.Raise(*this); }

} // namespace Game
