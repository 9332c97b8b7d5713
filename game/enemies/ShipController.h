#pragma once

#include "game/actors/VehicleController.h"
#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"

#include <glm/vec3.hpp>

#include <string>

namespace Runtime {
class ParticleSystem;
}

namespace Game {

// An enemy boat: a wake behind it (not at `Low` quality), a splash when it blows up and again a
// second later as the wake dies, and a slow sink afterwards (an upward acceleration of
// `sinkModifier` against gravity).
class ShipController : public Runtime::Cloneable<ShipController, VehicleController> {
public:
    Runtime::Ref<Runtime::ParticleSystem> waterExplosionParticleSystem;
    // The wake.
    Runtime::Ref<Runtime::ParticleSystem> trialParticles;
    float sinkModifier = 4.0f;
    glm::vec3 sinkingForce{0.0f};

    // Template paths of the effects, found when the ship wakes.
    std::string waterExplosionParticleSystemPath;
    std::string trialParticlesPath;

    ShipController() = default;
    ShipController(const ShipController& other);

    void Initialize(ActorController* actor, bool player, bool hasExplosives, DestroyablePart* driverReference) override;
    void PlayExplosionParticles() override;
    void PhysicsStep() override;

protected:
    void Awake() override;
    void Update() override;

private:
    Runtime::Routine SecondSplash();
};

} // namespace Game
