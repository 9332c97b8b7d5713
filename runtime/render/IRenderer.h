#pragma once

#include "runtime/image/Image.h"
#include "runtime/render/RenderFrame.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace Runtime {

class FontFace;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshes = 0; // mesh draws submitted (after layer culling, per camera)
};

// A drawing backend. Every frame is drawn into a target of `Size()` pixels kept by the backend, so
// the last frame can be read back whether or not it was also shown in a window. Main thread only.
class IRenderer {
public:
    virtual ~IRenderer() = default;

    [[nodiscard]] virtual glm::ivec2 Size() const = 0;
    virtual void SetSize(glm::ivec2 size) = 0;

    virtual void Render(const RenderFrame& frame) = 0;
    [[nodiscard]] virtual RenderStats LastFrameStats() const = 0;

    // Textures for the interface; id 0 is plain white and always there. Texture coordinates have
    // (0, 0) at the picture's bottom-left corner.
    [[nodiscard]] virtual std::uint32_t CreateTexture(const Image& image) = 0;
    virtual void DestroyTexture(std::uint32_t texture) = 0;
    // Replaces the pixels of the texture `texture`, or makes one under that id (for ids a caller
    // reserved, see DynamicTextures); an empty picture or id 0 is ignored.
    virtual void UpdateTexture(std::uint32_t texture, const Image& image) = 0;

    // Faces for interface glyphs. Font 0 is the default face (found on first use); a face added
    // again keeps its id.
    [[nodiscard]] virtual std::uint32_t AddFont(std::shared_ptr<const FontFace> face) = 0;

    // The last frame, rows from the top; empty for a backend without pixels.
    [[nodiscard]] virtual std::optional<Image> ReadPixels() = 0;

    // Shows the last frame in the current window, scaled to its size (the window swaps buffers).
    virtual void Present(glm::ivec2 windowSize) = 0;
};

} // namespace Runtime
