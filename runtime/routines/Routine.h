#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace Runtime {

// What a routine can wait for:
//   co_await NextFrame{};                  resumes in the next frame, after Update
//   co_await EndOfFrame{};                 resumes after this frame was rendered
//   co_await WaitForSeconds{s};            game time: stalls while the time scale is 0
//   co_await WaitForSecondsRealtime{s};    real time: goes on whatever the time scale
//   co_await WaitUntil{predicate};         checked each frame after Update
//   co_await OtherRoutine();               runs the other routine as a part of this one
//   co_await handle;                       until a routine started elsewhere has ended
struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};

// Names one started routine; empty when starting failed. Stays valid (reading "not running")
// after the routine has ended.
struct RoutineHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct RoutineState;
enum class RoutineWait : int;

// A C++20 coroutine run step by step by the frame loop:
//   Runtime::Routine Blink(Lamp& lamp) { for (;;) { lamp.Toggle(); co_await WaitForSeconds{0.5f}; } }
//   StartRoutine(Blink(*this));
// It does nothing until started; starting runs it at once up to its first wait. Only the waits
// above can be awaited. An exception that escapes a routine is logged and ends it (and the
// routines awaiting it).
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct WaitAwaiter {
        bool ready = false; // nothing to wait for
        [[nodiscard]] bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter {
        Handle child;
        [[nodiscard]] bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation; // the routine awaiting this one, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(EndOfFrame);
        WaitAwaiter await_transform(WaitForSeconds wait);
        WaitAwaiter await_transform(WaitForSecondsRealtime wait);
        WaitAwaiter await_transform(WaitUntil wait);
        WaitAwaiter await_transform(RoutineHandle other);
        NestedAwaiter await_transform(Routine&& child) noexcept { return NestedAwaiter{child.handle_}; }
        NestedAwaiter await_transform(Routine& child) noexcept { return NestedAwaiter{child.handle_}; }

    private:
        WaitAwaiter BeginWait(RoutineWait wait, double until = 0.0, std::function<bool()> predicate = {});
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    [[nodiscard]] bool done() const { return !handle_ || handle_.done(); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}

    Handle handle_;
};

} // namespace Runtime
