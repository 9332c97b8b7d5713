#pragma once

#include "runtime/render/IRenderer.h"

#include <memory>
#include <string>

namespace Runtime {

// OpenGL drawing into an offscreen target of `size`, with a context of its own and no window (EGL
// surfaceless). Empty, with the reason in `error`, when no such context can be had.
[[nodiscard]] std::unique_ptr<IRenderer> CreateHeadlessRenderer(glm::ivec2 size, std::string* error);

// OpenGL drawing with the context that is current on this thread (a window's).
[[nodiscard]] std::unique_ptr<IRenderer> CreateRendererForCurrentContext(glm::ivec2 size, std::string* error);

} // namespace Runtime
