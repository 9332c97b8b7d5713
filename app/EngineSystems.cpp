#include "app/EngineSystems.h"

#include "runtime/loop/App.h"
#include "runtime/physics/PhysicsStepper.h"
#include "runtime/render/ParticleRunner.h"
#include "runtime/tween/TweenRunner.h"
#include "runtime/ui/EventSystem.h"

namespace Rovanto {

EngineSystems::EngineSystems(Runtime::App& app) : physicsSteps_(Runtime::StepPhysicsInFixedSteps(app, physics_)) {
    Runtime::World& world = app.world();
    (void)Runtime::CreateTweenRunner(world);
    (void)Runtime::CreateParticleRunner(world);
    Runtime::GameObject& events = world.CreateGameObject("EventSystem");
    events.AddComponent<Runtime::UI::EventSystem>();
    world.DontDestroyOnLoad(events);
}

} // namespace Rovanto
