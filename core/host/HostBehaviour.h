#pragma once

#include "core/base/Event.h"
#include "runtime/objects/Component.h"

#include <memory>

namespace Velmora::Engine {

// The engine's notifications of the host object, as plain events.
struct HostEvents {
    Event<> FrameUpdateEvent;
    Event<> LateFrameUpdateEvent;
    Event<bool> ApplicationPauseEvent;
    Event<bool> ApplicationFocusEvent;
    Event<> ApplicationQuitEvent;
    Event<> DisableEvent;
};

// The component on the hidden "BehaviourHost" object. Each frame it raises FrameUpdateEvent and
// then runs the callbacks other threads posted for the main thread, so those run after every
// frame handler of the host; its late tick, pause, focus, quit and disabling (also on destruction)
// raise their events. Handlers run in subscription order. The events may be shared with the
// service that made the component, so that subscriptions do not depend on the object's life.
class HostBehaviour final : public Runtime::Component {
public:
    HostBehaviour() : events_(std::make_shared<HostEvents>()) {}
    explicit HostBehaviour(std::shared_ptr<HostEvents> events) : events_(std::move(events)) {}

    [[nodiscard]] HostEvents& Events() const { return *events_; }

    // A copy has events of its own.
    [[nodiscard]] std::unique_ptr<Runtime::Component> Clone() const override {
        return std::make_unique<HostBehaviour>();
    }

protected:
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDisable() override;

private:
    std::shared_ptr<HostEvents> events_;
};

} // namespace Velmora::Engine
