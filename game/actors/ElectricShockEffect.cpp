/*
 * Runs a timed flicker between two meshes with particles over it, measured on the game clock.
 * PlayEffect starts a run or pushes its end back; Update swaps the meshes and ends the run. Awake
 * has to come first: it looks up the references not yet set and hides the skeleton, so a run
 * starts with it hidden.
 */
#include "game/actors/ElectricShockEffect.h"

#include "game/templates/NodePath.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/time/Time.h"

namespace Game {

void ElectricShockEffect::Awake() {
    if (!mainMesh)
        if (Runtime::Transform* node = FindNode(*this, mainMeshPath))
            mainMesh = &node->gameObject();
    if (!skeletonMesh)
        if (Runtime::Transform* node = FindNode(*this, skeletonMeshPath))
            skeletonMesh = &node->gameObject();
    if (!shockParticles)
        if (Runtime::Transform* node = FindNode(*this, shockParticlesPath))
            shockParticles = node->gameObject().GetComponent<Runtime::ParticleSystem>();
    if (auto* skeleton = skeletonMesh.Get())
        skeleton->SetActive(false);
}

void ElectricShockEffect::PlayEffect() {
    // Set before the early return, so a hit during a run restarts the full time without touching
    // the swap rhythm.
    effectStartTime = static_cast<float>(Runtime::Time::time());
    if (isPlaying)
        return;
    isPlaying = true;
    lastSwapTime = effectStartTime;
    if (auto* particles = shockParticles.Get())
        particles->Play();
}

void ElectricShockEffect::Update() {
    if (!isPlaying)
        return;
    const auto now = static_cast<float>(Runtime::Time::time());
    if (now - effectStartTime >= kDuration) {
        isPlaying = false;
        if (auto* particles = shockParticles.Get())
            particles->Stop();
        // A run can end on either mesh, so both are set outright here instead of toggled.
        if (auto* main = mainMesh.Get())
            main->SetActive(true);
        if (auto* skeleton = skeletonMesh.Get())
            skeleton->SetActive(false);
        return;
    }
    if (now - lastSwapTime >= kSwapInterval) {
        lastSwapTime = now;
        if (auto* main = mainMesh.Get())
            main->SetActive(!main->activeSelf());
        if (auto* skeleton = skeletonMesh.Get())
            skeleton->SetActive(!skeleton->activeSelf());
    }
}

} // namespace Game
