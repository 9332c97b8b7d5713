#pragma once

#include <glm/glm.hpp>

namespace Runtime {

// The desktop window, for the code in runtime/ that draws into it. Its OpenGL 3.3 core context is
// current on the main thread for the whole run.
class Window {
public:
    virtual ~Window() = default;
    // In screen coordinates (what the mouse reports before scaling).
    [[nodiscard]] virtual glm::ivec2 size() const = 0;
    // In pixels of the default framebuffer; pointer positions are in these.
    [[nodiscard]] virtual glm::ivec2 drawableSize() const = 0;
    // SDL_Window* and SDL_GLContext, for runtime/ code only.
    [[nodiscard]] virtual void* nativeWindow() const = 0;
    [[nodiscard]] virtual void* glContext() const = 0;
    [[nodiscard]] virtual long long presentedFrames() const = 0;
};

} // namespace Runtime
