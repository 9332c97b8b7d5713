/*
 * Adapts a FontFace to the text layout's metrics interface. Layout asks in fractional pixel sizes,
 * and Size turns each into the whole size the face works with.
 */
#pragma once

#include "runtime/text/FontFace.h"
#include "runtime/ui/TextLayout.h"

#include <cmath>
#include <memory>

namespace Runtime {

// Line layout measured with a real face, at whole pixel sizes as glyphs are made.
class FontTextMetrics final : public UI::ITextMetrics {
public:
    explicit FontTextMetrics(std::shared_ptr<const FontFace> face) : face_(std::move(face)) {}

    [[nodiscard]] float Advance(char32_t codePoint, float pixelSize) const override {
        const auto info = face_->GetCharacterInfo(codePoint, Size(pixelSize));
        // A character the font lacks takes no width.
        return info ? static_cast<float>(info->advance) : 0.0f;
    }
    [[nodiscard]] float LineHeight(float pixelSize) const override {
        return face_->LineHeight(Size(pixelSize));
    }
    [[nodiscard]] float Ascent(float pixelSize) const override { return face_->Ascent(Size(pixelSize)); }

private:
    [[nodiscard]] static int Size(float pixelSize) {
        // Rounds to nearest, so 15.5 becomes 16. The floor of 1 matters because the face refuses
        // size 0: 0.3 would otherwise measure as nothing.
        return std::max(1, static_cast<int>(std::lround(pixelSize)));
    }
    std::shared_ptr<const FontFace> face_;
};

} // namespace Runtime
