/*
 * Runs Simulate on each fixed step through a callback that holds `physics` by reference without
 * owning it.
 */
#include "runtime/physics/PhysicsStepper.h"

#include "runtime/loop/App.h"
#include "runtime/physics/Physics.h"
#include "runtime/time/Time.h"

namespace Runtime {

ScopedConnection StepPhysicsInFixedSteps(App& app, Physics& physics) {
    return app.fixedStep.Add([&physics] { physics.Simulate(Time::deltaTime()); });
}

} // namespace Runtime
