#pragma once

#include "runtime/loop/AppBackend.h"
#include "runtime/loop/Window.h"

#include <memory>
#include <string>

namespace Runtime {

// An SDL2 window with an OpenGL 3.3 core context. The mouse is the finger (pointer 0), touches
// are pointers 1 and up; minimising pauses, focus changes are reported, closing quits.
class DesktopBackend final : public AppBackend, public Window {
public:
    static constexpr int kDefaultWidth = 450;
    static constexpr int kDefaultHeight = 800;

    // None, with the reason in `error`, when SDL, the window or the GL context cannot be made.
    [[nodiscard]] static std::unique_ptr<DesktopBackend> Create(std::string& error);
    ~DesktopBackend() override;

    [[nodiscard]] bool headless() const override { return false; }
    [[nodiscard]] double Realtime() const override;
    [[nodiscard]] double WaitForNextFrame(int targetFrameRate) override;
    void PollEvents(AppEventSink& sink) override;
    void WaitForEvents(AppEventSink& sink) override;
    void BeginRender() override;
    void Present() override;
    [[nodiscard]] Window* window() override { return this; }

    [[nodiscard]] glm::ivec2 size() const override;
    [[nodiscard]] glm::ivec2 drawableSize() const override;
    [[nodiscard]] void* nativeWindow() const override { return window_; }
    [[nodiscard]] void* glContext() const override { return context_; }
    [[nodiscard]] long long presentedFrames() const override { return presented_; }

private:
    DesktopBackend() = default;
    void Handle(const void* event, AppEventSink& sink);
    void UpdateDeviceScreen() const;

    void* window_ = nullptr;  // SDL_Window*
    void* context_ = nullptr; // SDL_GLContext
    double start_ = 0.0;
    double lastFrame_ = -1.0;
    int swapInterval_ = -2; // unknown until the first frame sets it
    long long presented_ = 0;
};

} // namespace Runtime
