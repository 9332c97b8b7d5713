#pragma once

#include "runtime/base/Event.h"
#include "runtime/physics/Physics.h"
#include "runtime/tween/TweenEngine.h"

namespace Runtime {
class App;
}

namespace Rovanto {

// What every run of the game has beside its scenes: the scene's physics stepped in the fixed
// steps, and kept objects that advance tweens and particles. (The framework's input service makes
// the interface's event system.) Held by main for the whole run.
class EngineSystems {
public:
    explicit EngineSystems(Runtime::App& app);
    EngineSystems(const EngineSystems&) = delete;
    EngineSystems& operator=(const EngineSystems&) = delete;

private:
    Runtime::Physics physics_;
    // The run's tweens (the interface's animations), advanced by the kept tween runner.
    Runtime::TweenEngine tweens_;
    Runtime::ScopedConnection physicsSteps_;
};

} // namespace Rovanto
