/*
 * Saves the pixels of the renderer's last frame as a PNG; a renderer with no frame to give fails
 * before any file is touched.
 */
#include "runtime/render/Screenshot.h"

namespace Runtime {

bool WriteScreenshot(IRenderer& renderer, const std::filesystem::path& file, std::string* error) {
    const auto frame = renderer.ReadPixels();
    if (!frame) {
        if (error)
            *error = "no frame to save: nothing was drawn yet, or the renderer keeps no pixels (headless "
                     "without GL)";
        return false;
    }
    return WritePng(*frame, file, error);
}

} // namespace Runtime
