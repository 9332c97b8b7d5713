/*
 * Fills the renderer interface with the least that callers need: a size that is simply remembered,
 * the counts of the last Render, and running numbers for textures and fonts.
 */
#pragma once

#include "runtime/render/IRenderer.h"

namespace Runtime {

// Draws nothing: for runs and tests without GL. It still counts what it was given.
class NullRenderer final : public IRenderer {
public:
    explicit NullRenderer(glm::ivec2 size = {720, 1280}) : size_(size) {}

    [[nodiscard]] glm::ivec2 Size() const override { return size_; }
    void SetSize(glm::ivec2 size) override { size_ = size; }
    void Render(const RenderFrame& frame) override;
    [[nodiscard]] RenderStats LastFrameStats() const override { return stats_; }
    // Numbers go up from 1, and DestroyTexture does not hand any back for reuse.
    [[nodiscard]] std::uint32_t CreateTexture(const Image&) override { return nextTexture_++; }
    void DestroyTexture(std::uint32_t) override {}
    void UpdateTexture(std::uint32_t, const Image&) override {}
    [[nodiscard]] std::uint32_t AddFont(std::shared_ptr<const FontFace>) override { return nextFont_++; }
    // There is no image to read, so callers must be ready for nullopt.
    [[nodiscard]] std::optional<Image> ReadPixels() override { return std::nullopt; }
    void Present(glm::ivec2) override {}

private:
    glm::ivec2 size_;
    RenderStats stats_;
    std::uint32_t nextTexture_ = 1;
    std::uint32_t nextFont_ = 1;
};

} // namespace Runtime
