/*
 * Runs the effects and the sinking of a vehicle on water. Awake finds the two particle systems,
 * Initialize starts the wake and works out the sinking force, and Update then matches the wake to
 * the quality setting. Once the ship is destroyed, Update stands back, PhysicsStep starts to push,
 * and the routine started by PlayExplosionParticles ends the wake.
 */
#include "game/enemies/ShipController.h"

#include "game/templates/NodePath.h"
#include "runtime/objects/GameObject.h"
#include "runtime/objects/Transform.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"

namespace Game {
namespace {

// Null when the path leads to no node or the node has no particle system; callers test for it, so
// a ship works without its effects.
Runtime::ParticleSystem* EffectAt(const Runtime::Component& owner, const std::string& path) {
    Runtime::Transform* node = FindNode(owner, path);
    return node != nullptr ? node->gameObject().GetComponent<Runtime::ParticleSystem>() : nullptr;
}

} // namespace

// `sinkingForce` is not copied: it stays zero in the copy until Initialize derives it from
// `sinkModifier`.
ShipController::ShipController(const ShipController& other)
    : Cloneable(other), waterExplosionParticleSystem(other.waterExplosionParticleSystem),
      trialParticles(other.trialParticles), sinkModifier(other.sinkModifier),
      waterExplosionParticleSystemPath(other.waterExplosionParticleSystemPath),
      trialParticlesPath(other.trialParticlesPath) {}

void ShipController::Awake() {
    VehicleController::Awake();
    // A reference that is already set wins over its path.
    if (!waterExplosionParticleSystem)
        waterExplosionParticleSystem = EffectAt(*this, waterExplosionParticleSystemPath);
    if (!trialParticles)
        trialParticles = EffectAt(*this, trialParticlesPath);
}

void ShipController::Initialize(ActorController* actor, bool player, bool hasExplosives,
                                DestroyablePart* driverReference) {
    VehicleController::Initialize(actor, player, hasExplosives, driverReference);
    if (Runtime::ParticleSystem* wake = trialParticles.Get(); wake != nullptr && lastQualitySetting != QualitySetting::Low)
        wake->Play();
    sinkingForce = glm::vec3(0.0f, 1.0f, 0.0f) * sinkModifier;
}

void ShipController::Update() {
    Runtime::ParticleSystem* wake = trialParticles.Get();
    // Leaving a destroyed ship alone keeps this method from restarting the wake that SecondSplash
    // stops.
    if (!initialized || IsDestroyed() || wake == nullptr)
        return;
    const bool wanted = lastQualitySetting != QualitySetting::Low;
    if (wanted && !wake->isPlaying())
        wake->Play();
    else if (!wanted && wake->isPlaying())
        wake->Stop();
}

void ShipController::PhysicsStep() {
    VehicleController::PhysicsStep();
    if (!initialized || !IsDestroyed())
        return;
    // Acceleration mode ignores the body's mass. With gravity at 9.81 and the default modifier of
    // 4, the ship goes down at about 5.81 instead of falling freely.
    if (Runtime::Rigidbody* body = vehicleRigidBody.Get())
        body->AddForce(sinkingForce, Runtime::ForceMode::Acceleration);
}

void ShipController::PlayExplosionParticles() {
    VehicleController::PlayExplosionParticles();
    if (Runtime::ParticleSystem* splash = waterExplosionParticleSystem.Get())
        splash->Play();
    StartRoutine(SecondSplash());
}

Runtime::Routine ShipController::SecondSplash() {
    co_await Runtime::WaitForSeconds{1.0f};
    if (Runtime::ParticleSystem* wake = trialParticles.Get())
        wake->Stop();
    if (Runtime::ParticleSystem* splash = waterExplosionParticleSystem.Get())
        splash->Play();
}

} // namespace Game
