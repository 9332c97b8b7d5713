#pragma once

#include "runtime/base/Event.h"
#include "runtime/loop/AppBackend.h"
#include "runtime/objects/World.h"
#include "runtime/scene/SceneManager.h"
#include "runtime/time/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Runtime {

class Window;

// The frame loop. Each frame, in every backend:
//   1. OS events: pointer events (to `Input::pointerEvents()` listeners, then the polled state),
//      focus, pause, quit (window closed, SIGINT, SIGTERM).
//   2. Fixed steps, as many as game time needs: FixedUpdate of every component, then `fixedStep`.
//   3. Update of every component in creation order, then routines waiting for the next frame,
//      game or real time, or a condition, then due millisecond waits (`Delay`).
//   4. LateUpdate.
//   5. Render: the backend clears, `render` runs, the backend presents (headless: only `render`).
//   6. Routines waiting for the end of the frame.
//   7. Destroyed objects go away; a requested scene load happens.
//
// Other layers plug in through the events below instead of editing the loop:
//   fixedStep          after FixedUpdate in each fixed step: the physics step and its contact and
//                      trigger callbacks. `Time::deltaTime()` is the fixed step there.
//   render             step 5, with the window's GL context current (desktop) and already
//                      cleared; headless runs raise it too, for offscreen renderers.
//   applicationPause / applicationFocus / applicationQuit
//                      after the components' hooks of the same name.
// Pointer input is `Input::pointerEvents()`. The window (desktop only) is `window()`.
//
// Headless: frames of exactly 1/60 s, real time and the wall clock virtual (`virtualClock()`,
// from 2024-01-01), every frame run back to back. Desktop: real clocks; while minimised, or
// unfocused without `Time::runInBackground()`, no frames run.
class App final : private AppEventSink {
public:
    explicit App(std::unique_ptr<AppBackend> backend);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // A window when `headless` is false and a display is there, else headless. False, with the
    // reason in `error`, when the window cannot be made.
    [[nodiscard]] static std::unique_ptr<App> Create(bool headless, std::string& error);
    [[nodiscard]] static bool DisplayAvailable();

    [[nodiscard]] static App* Current();

    [[nodiscard]] World& world() { return world_; }
    [[nodiscard]] SceneManager& scenes() { return scenes_; }
    [[nodiscard]] AppBackend& backend() { return *backend_; }
    [[nodiscard]] Window* window() { return backend_->window(); }
    [[nodiscard]] bool headless() const { return backend_->headless(); }
    // Headless runs only: the wall clock of the run, which tests may move.
    [[nodiscard]] VirtualClock* virtualClock() { return virtualClock_.get(); }

    Event<> fixedStep;
    Event<> render;
    Event<bool> applicationPause;
    Event<bool> applicationFocus;
    Event<> applicationQuit;

    // One whole frame.
    void RunFrame();
    // Frames until quit, or until `maxFrames` frames have run; then `Shutdown`. Returns the exit
    // code (0).
    int Run(std::optional<std::int64_t> maxFrames = std::nullopt);
    // Ends the run after the current frame.
    void Quit() { quitRequested_ = true; }
    // True from the start of a frame `Run` will end after: its frame limit is reached, or a quit
    // was asked for before this frame or during it (so far). A headless run that draws only what
    // is looked at draws this frame.
    [[nodiscard]] bool isLastFrame() const {
        return quitRequested_ || (maxFrames_ && framesRun_ + 1 >= *maxFrames_);
    }
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }
    [[nodiscard]] bool isFocused() const { return focused_; }
    [[nodiscard]] bool isPaused() const { return paused_; }
    // OnApplicationQuit and `applicationQuit`, then every object is destroyed. Runs once.
    void Shutdown();

private:
    void OnPointer(const PointerEvent& event) override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuitRequested() override { Quit(); }

    std::unique_ptr<AppBackend> backend_;
    std::shared_ptr<VirtualClock> virtualClock_;
    World world_;
    SceneManager scenes_{world_};
    bool quitRequested_ = false;
    bool focused_ = true;
    bool paused_ = false;
    bool shutDown_ = false;
    std::optional<std::int64_t> maxFrames_; // of the current `Run`
    std::int64_t framesRun_ = 0;
    App* previous_;
};

} // namespace Runtime
