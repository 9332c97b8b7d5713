#pragma once

#include "runtime/base/Event.h"

namespace Runtime {

class App;
class Physics;

// Steps `physics` in every fixed step of `app`, after FixedUpdate, by the fixed step's time.
// The connection ends the stepping; keep it as long as both live.
[[nodiscard]] ScopedConnection StepPhysicsInFixedSteps(App& app, Physics& physics);

} // namespace Runtime
