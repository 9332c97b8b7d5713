#pragma once

#include "runtime/input/Input.h"

namespace Runtime {

class Window;

// What a backend reports from the OS, on the main thread, during `PollEvents`.
class AppEventSink {
public:
    virtual void OnPointer(const PointerEvent& event) = 0;
    virtual void OnFocus(bool focused) = 0;
    virtual void OnPause(bool paused) = 0;
    virtual void OnQuitRequested() = 0;

protected:
    ~AppEventSink() = default;
};

// The platform under the app loop: a clock, the OS's events and a place to present frames.
class AppBackend {
public:
    virtual ~AppBackend() = default;

    [[nodiscard]] virtual bool headless() const = 0;
    // Seconds since the backend started, on its clock (virtual when headless).
    [[nodiscard]] virtual double Realtime() const = 0;
    // Waits until the next frame is due (a target of 0 or less: the display's pace) and returns
    // the length of the frame that just ended, in seconds.
    [[nodiscard]] virtual double WaitForNextFrame(int targetFrameRate) = 0;
    virtual void PollEvents(AppEventSink& sink) = 0;
    // Blocks for a while or until an event comes; used while frames are held (paused, unfocused).
    virtual void WaitForEvents(AppEventSink& sink) { PollEvents(sink); }
    // Around the render hook: clear the frame, then show it.
    virtual void BeginRender() {}
    virtual void Present() {}
    [[nodiscard]] virtual Window* window() { return nullptr; }
};

// Fixed frames of 1/60 s on a virtual clock; no OS events, nothing presented.
class HeadlessBackend final : public AppBackend {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    [[nodiscard]] bool headless() const override { return true; }
    [[nodiscard]] double Realtime() const override { return realtime_; }
    [[nodiscard]] double WaitForNextFrame(int /*targetFrameRate*/) override {
        realtime_ += kFrameSeconds;
        return kFrameSeconds;
    }
    void PollEvents(AppEventSink& /*sink*/) override {}

private:
    double realtime_ = 0.0;
};

} // namespace Runtime
