/*
 * Drives a run from construction to shutdown. Construction resets the static time, delay and input
 * state and ties the clocks to the backend; frames then repeat until a quit or the frame limit.
 * The backend reports OS events through the private sink methods, which queue pointer events and
 * hand focus and pause changes to the world before the listeners.
 */
#include "runtime/loop/App.h"

#include "runtime/input/Input.h"
#include "runtime/loop/DesktopBackend.h"
#include "runtime/loop/QuitSignals.h"
#include "runtime/time/Delay.h"
#include "runtime/time/Time.h"

#include <cstdlib>

namespace Runtime {
namespace {

App* currentApp = nullptr;

} // namespace

App::App(std::unique_ptr<AppBackend> backend) : backend_(std::move(backend)), previous_(currentApp) {
    currentApp = this;
    Time::Reset();
    Delay::Reset();
    Input::Reset();
    AppBackend* source = backend_.get();
    // The lambda keeps a raw pointer to the backend, so the destructor clears the source before
    // `backend_` is destroyed.
    Time::SetRealtimeSource([source] { return source->Realtime(); });
    if (backend_->headless()) {
        virtualClock_ = std::make_shared<VirtualClock>();
        SetCurrentClock(virtualClock_);
    }
}

App::~App() {
    // Comes first, because quit hooks and listeners may still use the clocks and the backend.
    Shutdown();
    Delay::Reset();
    Time::SetRealtimeSource(nullptr);
    if (virtualClock_)
        SetCurrentClock(nullptr);
    if (currentApp == this)
        currentApp = previous_;
}

bool App::DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0')
            return true;
    return false;
}

std::unique_ptr<App> App::Create(bool headless, std::string& error) {
    if (headless || !DisplayAvailable())
        return std::make_unique<App>(std::make_unique<HeadlessBackend>());
    auto desktop = DesktopBackend::Create(error);
    if (!desktop)
        return nullptr;
    return std::make_unique<App>(std::move(desktop));
}

App* App::Current() {
    return currentApp;
}

void App::OnPointer(const PointerEvent& event) {
    Input::Queue(event);
}

void App::OnFocus(bool focused) {
    // Repeated reports of the same state stop here, so hooks and listeners see only changes.
    if (focused_ == focused)
        return;
    focused_ = focused;
    world_.ApplicationFocus(focused);
    applicationFocus.Raise(focused);
}

void App::OnPause(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    world_.ApplicationPause(paused);
    applicationPause.Raise(paused);
}

void App::RunFrame() {
    Time::BeginFrame(backend_->WaitForNextFrame(Time::targetFrameRate()));
    if (virtualClock_)
        virtualClock_->AdvanceSeconds(Time::unscaledDeltaTime());

    backend_->PollEvents(*this);
    if (QuitSignalReceived())
        Quit();
    Input::DeliverQueued();

    while (Time::BeginFixedStep()) {
        world_.FixedUpdate();
        fixedStep.Raise();
    }
    Time::EndFixedSteps();

    world_.Update();
    world_.routines().ResumeAfterUpdate();
    Delay::ResumeDue();

    world_.LateUpdate();

    backend_->BeginRender();
    render.Raise();
    backend_->Present();

    world_.routines().ResumeAtEndOfFrame();

    world_.CollectDestroyed();
    scenes_.ApplyPendingLoad();
}

int App::Run(std::optional<std::int64_t> maxFrames) {
    // A scene requested before the run is loaded now, so the first frame already has it.
    scenes_.ApplyPendingLoad();
    maxFrames_ = maxFrames;
    framesRun_ = 0;
    while (!quitRequested_ && (!maxFrames || framesRun_ < *maxFrames)) {
        // A held pass runs no frame and does not count towards `maxFrames`. Headless runs are not
        // held.
        const bool held = !backend_->headless() && (paused_ || (!focused_ && !Time::runInBackground()));
        if (held) {
            backend_->WaitForEvents(*this);
            if (QuitSignalReceived())
                Quit();
            continue;
        }
        RunFrame();
        ++framesRun_;
    }
    maxFrames_.reset();
    Shutdown();
    return 0;
}

void App::Shutdown() {
    if (shutDown_)
        return;
    // Set before the hooks run, so that a hook calling Shutdown again returns at once.
    shutDown_ = true;
    world_.ApplicationQuit();
    applicationQuit.Raise();
    world_.routines().StopAll();
    world_.DestroyAll();
}

} // namespace Runtime
