#pragma once

#include "runtime/objects/Ref.h"
#include "runtime/routines/Routine.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Runtime {

class Component;
class RoutineScheduler;

enum class RoutineWait : int {
    None = 0,
    NextFrame = 1,
    EndOfFrame = 2,
    GameTime = 3,
    RealTime = 4,
    Until = 5
};

// One started routine: its outermost frame and what it waits for.
struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    Ref<Component> owner;
    Routine routine;
    std::coroutine_handle<> resumePoint; // the innermost frame, suspended at a wait
    RoutineWait wait = RoutineWait::None;
    std::int64_t waitFrame = 0;     // the frame in which the wait began
    std::uint64_t waitSequence = 0; // order of the wait among all waits
    double until = 0.0;
    std::function<bool()> predicate;
    bool running = false;
    bool failed = false;
    bool finished = false;
    bool stopped = false;
};

// Runs routines for the frame loop. Routines resume in the order they were started; a wait
// begun during a pass is never served by that same pass, so `NextFrame` always means the next
// frame and `EndOfFrame` awaited at the end of a frame means the end of the next one.
// Main thread only.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait. With an owner, the routine ends when the owner is
    // destroyed or its object deactivated (`StopOwnedBy`); an owner that is not active in the
    // hierarchy cannot start one (error line, empty handle).
    RoutineHandle Start(Routine routine, Component* owner = nullptr);
    // Ends a routine (and the routines it awaits); its frames are freed now, or, when the routine
    // stops itself, as soon as it has suspended.
    void Stop(RoutineHandle handle);
    void StopOwnedBy(const Component& owner);
    void StopAll();
    [[nodiscard]] bool IsRunning(RoutineHandle handle) const;
    // The owner of a running routine; nullptr for host routines and ended ones.
    [[nodiscard]] Component* OwnerOf(RoutineHandle handle) const;
    [[nodiscard]] std::size_t runningCount() const;

    // Loop: after Update (next frame, game and real time, predicates) and after rendering.
    void ResumeAfterUpdate();
    void ResumeAtEndOfFrame();

private:
    friend struct Routine::promise_type;
    void Resume(RoutineState& state);
    void End(RoutineState& state);
    void Compact();
    [[nodiscard]] RoutineState* Find(RoutineHandle handle) const;

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextSequence_ = 1;
    int passDepth_ = 0;
};

} // namespace Runtime
