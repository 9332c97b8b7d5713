/*
 * Runs the loop on a real window through SDL and OpenGL. Create starts SDL, makes the window and
 * its context, and records the drawable size in the current device. In each frame the backend then
 * waits until the frame is due, drains the SDL events, clears the framebuffer and swaps it. Events
 * are translated in one place into calls on the sink, with pointer positions turned into
 * framebuffer pixels counted from the bottom left.
 */
#include "runtime/loop/DesktopBackend.h"

#include "runtime/base/Log.h"
#include "runtime/platform/Device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <string>
#include <thread>

namespace Runtime {
namespace {

// A steady clock is not moved by changes to the system time, so frame lengths cannot turn
// negative. Its zero point is arbitrary; only differences mean something.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SDL_Window* AsWindow(void* window) {
    return static_cast<SDL_Window*>(window);
}

} // namespace

std::unique_ptr<DesktopBackend> DesktopBackend::Create(std::string& error) {
    // Stops SDL from making touch events out of the mouse, which would report one click as two
    // pointers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT/SIGTERM are ours
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL could not start its video subsystem: ") + SDL_GetError();
        return nullptr;
    }
    // Owned from here on, so every failed return below runs the destructor, which frees what was
    // made so far and quits SDL.
    std::unique_ptr<DesktopBackend> backend(new DesktopBackend());
    // These attributes must be set before the window is created to take effect on it and its
    // context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    backend->window_ =
        SDL_CreateWindow("Rovanto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                         kDefaultHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (backend->window_ == nullptr) {
        error = std::string("The window could not be created: ") + SDL_GetError();
        return nullptr;
    }
    backend->context_ = SDL_GL_CreateContext(AsWindow(backend->window_));
    if (backend->context_ == nullptr) {
        error = std::string("An OpenGL 3.3 core context could not be created: ") + SDL_GetError();
        return nullptr;
    }
    backend->start_ = SteadySeconds();
    backend->UpdateDeviceScreen();
    // Needs a current context; creating one above also made it current.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const glm::ivec2 pixels = backend->drawableSize();
    WriteLog(LogLevel::Info, "Window " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) +
                                 ", OpenGL " + (version != nullptr ? version : "?"));
    return backend;
}

// The context goes before its window. Either can be null when Create failed halfway.
DesktopBackend::~DesktopBackend() {
    if (context_ != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr)
        SDL_DestroyWindow(AsWindow(window_));
    // SDL_Quit also shuts down the D-Bus connection SDL opened for itself.
    SDL_Quit();
}

double DesktopBackend::Realtime() const {
    return SteadySeconds() - start_;
}

double DesktopBackend::WaitForNextFrame(int targetFrameRate) {
    // A target rate is kept by sleeping; without one the swap waits for the display.
    const int interval = targetFrameRate > 0 ? 0 : 1;
    // The swap interval is touched only when the kind of pacing changes.
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    // A negative `lastFrame_` means there was no earlier frame: the first call does not sleep and
    // reports 1/60 s.
    if (targetFrameRate > 0 && lastFrame_ >= 0.0) {
        // At a target of 50, a frame that began at 2.000 s makes the next due at 2.020 s; at 2.015
        // s this sleeps about 5 ms. A late frame does not sleep, and the lost time is not caught
        // up, because `lastFrame_` takes the actual time.
        const double due = lastFrame_ + 1.0 / targetFrameRate;
        const double wait = due - Realtime();
        if (wait > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    const double now = Realtime();
    const double length = lastFrame_ >= 0.0 ? now - lastFrame_ : 1.0 / 60.0;
    lastFrame_ = now;
    return length;
}

glm::ivec2 DesktopBackend::size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(AsWindow(window_), &width, &height);
    return {width, height};
}

glm::ivec2 DesktopBackend::drawableSize() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(AsWindow(window_), &width, &height);
    return {width, height};
}

// Starts from a copy of the current device, so facts other than the screen stay. The safe area
// becomes the whole screen, as the old one may not fit the new size.
void DesktopBackend::UpdateDeviceScreen() const {
    const glm::ivec2 pixels = drawableSize();
    Device device = CurrentDevice();
    device.screenWidth = pixels.x;
    device.screenHeight = pixels.y;
    device.safeArea = ScreenRect{0.0f, 0.0f, static_cast<float>(pixels.x), static_cast<float>(pixels.y)};
    SetCurrentDevice(std::move(device));
}

void DesktopBackend::PollEvents(AppEventSink& sink) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        Handle(&event, sink);
}

void DesktopBackend::WaitForEvents(AppEventSink& sink) {
    SDL_Event event;
    // The limit of 100 ms hands control back to the loop even without events, so a quit signal is
    // noticed while frames are held. The event received here has already left the queue and is
    // handled before the rest.
    if (SDL_WaitEventTimeout(&event, 100) != 0) {
        Handle(&event, sink);
        PollEvents(sink);
    }
}

void DesktopBackend::Handle(const void* raw, AppEventSink& sink) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    // Read anew for each event, so positions after a resize use the new sizes.
    const glm::ivec2 window = size();
    const glm::ivec2 pixels = drawableSize();
    // Window coordinates (top-left origin) to framebuffer pixels (bottom-left origin).
    const auto fromWindow = [&](float x, float y) {
        // The two sizes differ on high-density displays. With a window of 800x600 and 1600x1200
        // pixels the scale is 2, and a click at (100, 50) becomes (200, 1100). A window of zero
        // size takes scale 1 to avoid a division by zero.
        const glm::vec2 scale =
            window.x > 0 && window.y > 0 ? glm::vec2(pixels) / glm::vec2(window) : glm::vec2(1.0f);
        return glm::vec2(x * scale.x, static_cast<float>(pixels.y) - y * scale.y);
    };
    // SDL gives touches as fractions of the window: (0.25, 0.25) on 1600x1200 pixels becomes (400,
    // 900).
    const auto fromTouch = [&](float x, float y) {
        return glm::vec2(x * static_cast<float>(pixels.x), (1.0f - y) * static_cast<float>(pixels.y));
    };
    switch (event.type) {
    case SDL_QUIT:
        sink.OnQuitRequested();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        sink.OnPause(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        sink.OnPause(false);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            sink.OnFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            sink.OnFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            sink.OnPause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            sink.OnPause(false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateDeviceScreen();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also makes mouse events out of touches; they are dropped, since the finger events
        // below already report them.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            break;
        sink.OnPointer(PointerEvent{
            event.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, 0,
            fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0});
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        // Sent whether or not a button is held, so a Move can come without a Down before it.
        sink.OnPointer(PointerEvent{
            PointerPhase::Move, 0,
            fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), 0});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const PointerPhase phase = event.type == SDL_FINGERDOWN ? PointerPhase::Down
                                   : event.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
        // Finger ids are opaque 64-bit values; pointers 1 and up keep them apart from the mouse.
        const int id = 1 + static_cast<int>(static_cast<std::uint64_t>(event.tfinger.fingerId) & 0x3fffffff);
        sink.OnPointer(PointerEvent{phase, id, fromTouch(event.tfinger.x, event.tfinger.y), 0});
        break;
    }
    default:
        break;
    }
}

void DesktopBackend::BeginRender() {
    const glm::ivec2 pixels = drawableSize();
    // Set every frame, because the window can be resized between frames.
    glViewport(0, 0, pixels.x, pixels.y);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DesktopBackend::Present() {
    SDL_GL_SwapWindow(AsWindow(window_));
    if (++presented_ == 1)
        WriteLog(LogLevel::Info, "First frame presented.");
}

} // namespace Runtime
