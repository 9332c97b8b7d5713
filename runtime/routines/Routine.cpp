/*
 * Turns each `co_await` into an entry in the RoutineState that a routine shares with its nested
 * routines. A wait records its condition and the frame to resume, then suspends, which hands
 * control back to the scheduler. Awaiting a routine runs it at once in the same step, and its end
 * passes control back to the awaiting frame.
 */
#include "runtime/routines/Routine.h"

#include "runtime/base/Log.h"
#include "runtime/routines/RoutineScheduler.h"
#include "runtime/time/Time.h"

#include <exception>
#include <string>

namespace Runtime {

Routine::WaitAwaiter Routine::promise_type::BeginWait(RoutineWait wait, double until,
                                                      std::function<bool()> predicate) {
    // This may be a nested frame, so the scheduler can resume the innermost routine directly.
    state->resumePoint = Handle::from_promise(*this);
    state->wait = wait;
    state->waitFrame = Time::frameCount();
    // A pass takes `nextSequence_` as its limit, so a wait begun during that pass gets a number at
    // or above the limit and is left for a later one.
    state->waitSequence = state->scheduler->nextSequence_++;
    state->until = until;
    state->predicate = std::move(predicate);
    return {};
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    RoutineState& state = *promise.state;
    // After a failure the awaiting frame is not resumed; the whole chain counts as finished and
    // `Resume` frees it.
    if (promise.continuation && !state.failed) {
        state.resumePoint = promise.continuation;
        return promise.continuation;
    }
    state.finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    RoutineState* state = parent.promise().state;
    // The state must be handed down before the child runs, because its first wait writes to it.
    child.promise().state = state;
    child.promise().continuation = parent;
    state->resumePoint = child;
    return child;
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    WriteLog(LogLevel::Error, "A routine ended with an exception: " + what);
    // Set before the final suspend, where FinalAwaiter reads it.
    state->failed = true;
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return BeginWait(RoutineWait::NextFrame);
}
Routine::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
    return BeginWait(RoutineWait::EndOfFrame);
}
Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSeconds wait) {
    // At game time 10.0, a wait of 0.5 seconds gives a deadline of 10.5.
    return BeginWait(RoutineWait::GameTime, Time::time() + wait.seconds);
}
Routine::WaitAwaiter Routine::promise_type::await_transform(WaitForSecondsRealtime wait) {
    return BeginWait(RoutineWait::RealTime, Time::realtimeSinceStartup() + wait.seconds);
}
Routine::WaitAwaiter Routine::promise_type::await_transform(WaitUntil wait) {
    return BeginWait(RoutineWait::Until, 0.0, std::move(wait.predicate));
}
Routine::WaitAwaiter Routine::promise_type::await_transform(RoutineHandle other) {
    RoutineScheduler* scheduler = state->scheduler;
    // An empty handle or an ended routine does not suspend the caller at all.
    if (!scheduler->IsRunning(other))
        return WaitAwaiter{true};
    return BeginWait(RoutineWait::Until, 0.0, [scheduler, other] { return !scheduler->IsRunning(other); });
}

} // namespace Runtime
