#pragma once

#include "core/base/Event.h"
#include "runtime/objects/Component.h"

namespace Velmora {

// Tells listeners when the scene object it sits on is destroyed, enabled or disabled.
class BehaviourWatcher final : public Runtime::Cloneable<BehaviourWatcher> {
public:
    BehaviourWatcher() = default;
    // A copy starts without listeners.
    BehaviourWatcher(const BehaviourWatcher& other) : Cloneable(other) {}

    Event<> Destroyed;
    Event<> Enabled;
    Event<> Disabled;

protected:
    void OnEnable() override { Enabled.Raise(); }
    void OnDisable() override { Disabled.Raise(); }
    void OnDestroy() override { Destroyed.Raise(); }
};

} // namespace Velmora
