/*
 * Keeps the started routines in start order and resumes those whose wait is over, in one pass
 * after Update and one after rendering. `Resume` runs a routine until it suspends again, then
 * frees its frame if it ended, failed or was stopped. Ended entries stay in the list, marked by
 * flags, until `Compact` removes them outside a pass. A routine may start or stop others, or
 * itself, while a pass is under way.
 */
#include "runtime/routines/RoutineScheduler.h"

#include "runtime/base/Log.h"
#include "runtime/objects/GameObject.h"
#include "runtime/time/Time.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Runtime {
namespace {

// Frame times are sums of single-precision steps; a wait of exactly n frames must not slip to
// n + 1 by a rounding error.
constexpr double kTimeTolerance = 1e-6;

} // namespace

RoutineScheduler::~RoutineScheduler() {
    routines_.clear();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    // An empty or completed routine yields the empty handle. On both early returns the parameter's
    // destructor frees the frame without running its body.
    if (routine.done())
        return {};
    if (owner != nullptr && (owner->IsDestroying() || !owner->gameObject().activeInHierarchy())) {
        WriteLog(LogLevel::Error, "A routine could not be started because the game object '" + owner->name() +
                                      "' is inactive or destroyed.");
        return {};
    }
    auto state = std::make_unique<RoutineState>();
    state->scheduler = this;
    state->id = nextId_++;
    state->owner = owner;
    state->routine = std::move(routine);
    state->routine.handle_.promise().state = state.get();
    state->resumePoint = state->routine.handle_;
    RoutineState& started = *state;
    // Listed before its first step, so the routine can already be found by handle, and routines it
    // starts get higher ids and land behind it, which keeps the list sorted. The reference
    // survives growth of the vector because the states are held by pointer.
    routines_.push_back(std::move(state));
    Resume(started);
    return RoutineHandle{started.id};
}

void RoutineScheduler::End(RoutineState& state) {
    state.stopped = true;
    state.wait = RoutineWait::None;
    state.predicate = {};
    // A frame that is executing must not be destroyed; `Resume` frees it once it has suspended.
    // Otherwise, destroying the outermost frame also destroys the nested routines it holds.
    if (!state.running)
        state.routine = Routine{};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (RoutineState* state = Find(handle))
        End(*state);
    Compact();
}

void RoutineScheduler::StopOwnedBy(const Component& owner) {
    const Ref<Component> key(const_cast<Component*>(&owner));
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->owner == key && !routines_[i]->stopped)
            End(*routines_[i]);
    Compact();
}

void RoutineScheduler::StopAll() {
    for (std::size_t i = 0; i < routines_.size(); ++i)
        End(*routines_[i]);
    Compact();
}

RoutineState* RoutineScheduler::Find(RoutineHandle handle) const {
    if (!handle)
        return nullptr;
    // Started in order of id, so a binary search finds it.
    const auto found = std::lower_bound(routines_.begin(), routines_.end(), handle.id,
                                        [](const auto& state, std::uint64_t id) { return state->id < id; });
    return found != routines_.end() && (*found)->id == handle.id ? found->get() : nullptr;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const RoutineState* state = Find(handle);
    // An ended entry can still be listed until the next `Compact`, so being found is not enough.
    return state != nullptr && !state->finished && !state->stopped;
}

Component* RoutineScheduler::OwnerOf(RoutineHandle handle) const {
    const RoutineState* state = Find(handle);
    return state != nullptr && !state->stopped && !state->finished ? state->owner.Get() : nullptr;
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& state) {
        return !state->finished && !state->stopped;
    }));
}

void RoutineScheduler::Resume(RoutineState& state) {
    // Cleared before resuming, since the routine writes its next wait here while it runs; clearing
    // afterwards would lose it.
    state.wait = RoutineWait::None;
    state.predicate = {};
    state.running = true;
    state.resumePoint.resume();
    state.running = false;
    // A routine that stopped itself may have begun another wait before suspending, but `stopped`
    // still ends it here.
    if (state.finished || state.failed || state.stopped) {
        state.finished = true;
        state.routine = Routine{};
    }
}

void RoutineScheduler::ResumeAfterUpdate() {
    const std::uint64_t limit = nextSequence_;
    const std::int64_t frame = Time::frameCount();
    ++passDepth_;
    // Walks by index because a resumed routine can start others and reallocate the vector.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        // The frame test also holds back waits begun earlier in this frame: one begun in frame 10
        // is first looked at in frame 11, even a wait of zero seconds.
        RoutineState& state = *routines_[i];
        if (state.running || state.stopped || state.finished || state.waitSequence >= limit ||
            state.waitFrame >= frame)
            continue;
        bool ready = false;
        switch (state.wait) {
        case RoutineWait::NextFrame:
            ready = true;
            break;
        case RoutineWait::GameTime:
            // With a deadline of 2.0, a clock reading 1.9999995 already counts as reached.
            ready = Time::time() >= state.until - kTimeTolerance;
            break;
        case RoutineWait::RealTime:
            ready = Time::realtimeSinceStartup() >= state.until - kTimeTolerance;
            break;
        case RoutineWait::Until:
            try {
                ready = state.predicate();
            } catch (const std::exception& error) {
                WriteLog(LogLevel::Error, std::string("A routine's wait condition threw: ") + error.what());
                // Ends just this routine; the pass goes on with the rest.
                End(state);
            }
            break;
        case RoutineWait::None:
        case RoutineWait::EndOfFrame:
            break;
        }
        // The predicate itself may have stopped this routine, so the flag is tested again.
        if (ready && !state.stopped)
            Resume(state);
    }
    --passDepth_;
    Compact();
}

void RoutineScheduler::ResumeAtEndOfFrame() {
    const std::uint64_t limit = nextSequence_;
    ++passDepth_;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineState& state = *routines_[i];
        // There is no frame test here, so a wait begun during this frame's Update is served at the
        // end of the same frame. The sequence limit alone holds back waits begun within this pass.
        if (state.wait == RoutineWait::EndOfFrame && !state.running && !state.stopped && !state.finished &&
            state.waitSequence < limit)
            Resume(state);
    }
    --passDepth_;
    Compact();
}

void RoutineScheduler::Compact() {
    // Entries stay put while a pass walks them by index.
    if (passDepth_ > 0)
        return;
    // A running entry is kept even when stopped, because `Resume` still uses its state after the
    // routine suspends. Erasing keeps the order, which the binary search in `Find` relies on.
    std::erase_if(routines_,
                  [](const auto& state) { return !state->running && (state->finished || state->stopped); });
}

} // namespace Runtime
