#pragma once

#include "runtime/render/IRenderer.h"

#include <filesystem>
#include <string>

namespace Runtime {

// Writes the renderer's last frame as a PNG (what `--screenshot FILE` does after the last frame).
// False, with the reason in `error`, when there is no frame or the file cannot be written.
[[nodiscard]] bool WriteScreenshot(IRenderer& renderer, const std::filesystem::path& file,
                                   std::string* error);

} // namespace Runtime
