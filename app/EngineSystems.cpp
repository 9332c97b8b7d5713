/*
 * Connects physics stepping to the app and creates the world's tween and particle runners.
 */
#include "app/EngineSystems.h"

#include "runtime/loop/App.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/render/ParticleRunner.h"
#include "runtime/tween/TweenRunner.h"

namespace Rovanto {

// physics_ is declared before physicsSteps_, so it outlives the connection made here.
EngineSystems::EngineSystems(Runtime::App& app) : physicsSteps_(Runtime::StepPhysicsInFixedSteps(app, physics_)) {
    (void)Runtime::CreateTweenRunner(app.world());
    (void)Runtime::CreateParticleRunner(app.world());
}

} // namespace Rovanto
