#pragma once

#include "runtime/text/BidiText.h"
#include "runtime/text/FontFace.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Runtime {

// A glyph placed by shaping: `cluster` is the index of the first code point it stands for.
struct ShapedGlyph {
    std::uint32_t glyphIndex = 0;
    std::uint32_t cluster = 0;
    float x = 0.0f; // pen position from the line's left end, offsets included
    float y = 0.0f; // above the baseline
    float advance = 0.0f;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs; // left to right as shown
    float width = 0.0f;
    bool rightToLeft = false;
};

// Shapes one line (HarfBuzz): bidirectional runs are found first and each run is shaped in its own
// direction and script, so Arabic joins and right-to-left runs read from the right; the runs are
// then laid out in visual order.
[[nodiscard]] ShapedLine ShapeLine(const FontFace& face, std::u32string_view line, int pixelSize,
                                   TextDirection base = TextDirection::Auto);

} // namespace Runtime
