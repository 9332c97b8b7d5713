/*
 * Passes its world's particle systems to SceneRenderer for simulation in each LateUpdate, and sets
 * up the object that does so.
 */
#include "runtime/render/ParticleRunner.h"

#include "runtime/objects/GameObject.h"
#include "runtime/objects/World.h"
#include "runtime/render/SceneRenderer.h"
#include "runtime/time/Time.h"

namespace Runtime {

void ParticleRunner::LateUpdate() {
    SceneRenderer::SimulateParticles(gameObject().world(), Time::deltaTime(), systems_);
}

GameObject& CreateParticleRunner(World& world) {
    GameObject& object = world.CreateGameObject("ParticleRunner");
    object.AddComponent<ParticleRunner>();
    // Otherwise particles would stop moving after a scene load.
    world.DontDestroyOnLoad(object);
    return object;
}

} // namespace Runtime
