#pragma once

#include "runtime/image/Image.h"
#include "runtime/text/FontFace.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <tuple>

namespace Runtime {

// Where a glyph sits in the atlas and how to place it: `left`, `top` from the pen on the baseline
// (y up), in pixels of the size it was made at.
struct AtlasGlyph {
    glm::vec2 uvMin{0.0f}; // top-left corner
    glm::vec2 uvMax{0.0f};
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

// Glyph pictures of every face and size packed on shelves in one RGBA picture (white, coverage in
// alpha), so a whole line of text is one texture. When the picture is full it starts over empty:
// `Generation` then changes, and whoever keeps positions asks again.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int size = 1024);

    // `fontKey` tells faces apart; the glyph is made on first use. Null when it cannot be made.
    [[nodiscard]] const AtlasGlyph* Get(const FontFace& face, std::uint32_t fontKey, std::uint32_t glyphIndex,
                                        int pixelSize);

    [[nodiscard]] const Image& Picture() const { return picture_; }
    // Bumped on every change of the picture.
    [[nodiscard]] std::uint64_t Version() const { return version_; }
    [[nodiscard]] std::uint64_t Generation() const { return generation_; }
    void Clear();

private:
    bool Place(int width, int height, int& x, int& y);

    Image picture_;
    std::map<std::tuple<std::uint32_t, std::uint32_t, int>, AtlasGlyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint64_t version_ = 1;
    std::uint64_t generation_ = 1;
};

} // namespace Runtime
