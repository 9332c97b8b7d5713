#pragma once

#include "core/base/Event.h"
#include "core/services/ICoreServiceBase.h"
#include "runtime/routines/Routine.h"

#include <cstdint>
#include <functional>

namespace Velmora::Engine {

// Names one pending delayed call; empty when nothing was scheduled.
struct InvokeHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    bool operator==(const InvokeHandle&) const = default;
};

// Frame events and routines of the hidden host object, published as Core::BehaviourHost. Plain
// services use it for what the engine gives only to scene components: the per-frame ticks, pause,
// focus and quit, routines and delayed calls. Main thread only.
class IBehaviourHostService : public virtual ICoreService {
public:
    [[nodiscard]] virtual Event<>& FrameUpdate() = 0;
    [[nodiscard]] virtual Event<>& LateFrameUpdate() = 0;
    [[nodiscard]] virtual Event<bool>& ApplicationPause() = 0;
    [[nodiscard]] virtual Event<bool>& ApplicationFocus() = 0;
    [[nodiscard]] virtual Event<>& ApplicationQuit() = 0;
    [[nodiscard]] virtual Event<>& Disable() = 0;

    // Calls `callback` once after `seconds` of real time, whatever the time scale.
    virtual InvokeHandle InvokeAfterRealtime(std::function<void()> callback, float seconds) = 0;
    // Calls `callback` once after `seconds` of game time, which stands still at time scale 0.
    virtual InvokeHandle InvokeAfter(std::function<void()> callback, float seconds) = 0;
    // Cancels exactly the call the handle names, if it is still pending.
    virtual void CancelInvokeAfter(InvokeHandle handle) = 0;

    // Runs the routine on the host object; an empty handle when the host object is gone.
    virtual Runtime::RoutineHandle StartRoutine(Runtime::Routine routine) = 0;
    // The same, calling `callback` with the returned handle once the routine has run to its end.
    virtual Runtime::RoutineHandle StartRoutine(Runtime::Routine routine,
                                                std::function<void(Runtime::RoutineHandle)> callback) = 0;
    // Stops a routine started here; one started with a callback then never calls it.
    virtual void StopRoutine(Runtime::RoutineHandle routine) = 0;
};

// Former name.
class IBehaviourHostModule : public IBehaviourHostService {};

// Former name of the whole host, kept so that old code still names a type.
class [[deprecated("BehaviourHost is obsolete. Use BehaviourService instead.")]] BehaviourHost{};

} // namespace Velmora::Engine
