/*
 * Caches rendered glyphs in one shared picture. Get looks a glyph up by font key, index and size;
 * on a miss it renders the glyph, finds room with Place, copies the coverage and records the
 * texture coordinates. When Place finds no room, Clear empties the picture and the glyph is tried
 * once more.
 */
#include "runtime/text/GlyphAtlas.h"

#include <algorithm>

namespace Runtime {

namespace {
constexpr int kPadding = 1; // keeps filtering from bleeding between neighbours
}

GlyphAtlas::GlyphAtlas(int size) : picture_(size, size) {
    Clear();
}

void GlyphAtlas::Clear() {
    std::fill(picture_.pixels.begin(), picture_.pixels.end(), std::uint8_t{0});
    // Colour stays white even where alpha is 0, so filtering at glyph edges does not pull in
    // black.
    for (std::size_t i = 0; i < picture_.pixels.size(); i += 4)
        picture_.pixels[i] = picture_.pixels[i + 1] = picture_.pixels[i + 2] = 255;
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++version_;
    ++generation_;
}

bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    if (width + kPadding > picture_.width || height + kPadding > picture_.height)
        return false;
    // With a picture 1024 wide and shelfX_ at 1000, a glyph 30 wide needs 1031, so it opens a new
    // shelf below the tallest glyph of this one.
    if (shelfX_ + width + kPadding > picture_.width) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + kPadding > picture_.height)
        return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height + kPadding);
    return true;
}

// The returned pointer stays valid as glyphs are added, since map nodes do not move, but Clear
// ends it, and a later Get may call Clear.
const AtlasGlyph* GlyphAtlas::Get(const FontFace& face, std::uint32_t fontKey, std::uint32_t glyphIndex,
                                  int pixelSize) {
    const auto key = std::make_tuple(fontKey, glyphIndex, pixelSize);
    if (auto found = glyphs_.find(key); found != glyphs_.end())
        return &found->second;
    const auto bitmap = face.RenderGlyph(glyphIndex, pixelSize);
    if (!bitmap)
        return nullptr;
    int x = 0, y = 0;
    if (!Place(bitmap->width, bitmap->height, x, y)) {
        Clear();
        // After clearing, this fails just for a glyph that with its padding exceeds the picture.
        if (!Place(bitmap->width, bitmap->height, x, y))
            return nullptr;
    }
    for (int row = 0; row < bitmap->height; ++row)
        for (int column = 0; column < bitmap->width; ++column)
            picture_.At(x + column, y + row)[3] =
                bitmap->coverage[static_cast<std::size_t>(row) * bitmap->width + column];
    AtlasGlyph glyph;
    glyph.width = bitmap->width;
    glyph.height = bitmap->height;
    glyph.left = bitmap->left;
    glyph.top = bitmap->top;
    const glm::vec2 size(picture_.width, picture_.height);
    // Leaves the padding out: 10 pixels at x 512 of 1024 span 0.5 to about 0.51.
    glyph.uvMin = glm::vec2(x, y) / size;
    glyph.uvMax = glm::vec2(x + bitmap->width, y + bitmap->height) / size;
    ++version_;
    return &glyphs_.emplace(key, glyph).first->second;
}

} // namespace Runtime
