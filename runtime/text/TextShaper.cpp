/*
 * Turns one line of text into positioned glyphs, left to right, with HarfBuzz. ShapeLine gets the
 * embedding levels, cuts the line into runs of equal level, puts the runs in visual order and
 * shapes them one by one while a pen position adds up the advances. Glyph order inside a
 * right-to-left run is left to HarfBuzz, so only whole runs are reordered here.
 */
#include "runtime/text/TextShaper.h"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <memory>

namespace Runtime {

namespace {

// A stretch of the logical line at one embedding level; start indexes that line even after the
// runs are reordered.
struct Run {
    std::size_t start;
    std::size_t length;
    int level;
};

// Rule L2 of the bidirectional algorithm on whole runs: from the highest level down to the lowest
// odd one, every sequence of runs at that level or above is reversed.
void OrderRunsVisually(std::vector<Run>& runs) {
    if (runs.empty())
        return;
    // With no odd level, lowestOdd stays above any real level and the loop below does not run.
    int highest = 0, lowestOdd = 1 << 30;
    for (const auto& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1)
            lowestOdd = std::min(lowestOdd, run.level);
    }
    // For runs A0 B1 C2 D1 E0, level 2 reverses C alone and level 1 reverses B C D, giving A D C B
    // E.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

} // namespace

ShapedLine ShapeLine(const FontFace& face, std::u32string_view line, int pixelSize, TextDirection base) {
    ShapedLine shaped;
    const BidiLevels bidi = GetBidiLevels(line, base);
    shaped.rightToLeft = bidi.rightToLeft;
    // The direction is already stored, so an empty line still reports it. The size must be set
    // before the HarfBuzz font is made, as that takes its scale from the face.
    if (line.empty() || !face.SetPixelSize(pixelSize))
        return shaped;

    std::vector<Run> runs;
    // Levels 0 0 1 1 0 give three runs, starting at 0, 2 and 4 with lengths 2, 2 and 1.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (runs.empty() || runs.back().level != bidi.levels[i])
            runs.push_back({i, 0, bidi.levels[i]});
        ++runs.back().length;
    }
    OrderRunsVisually(runs);

    const auto ftFace = static_cast<FT_Face>(face.NativeHandle());
    const std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font(hb_ft_font_create_referenced(ftFace),
                                                                      &hb_font_destroy);
    hb_ft_font_changed(font.get());
    const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                            &hb_buffer_destroy);

    float pen = 0.0f;
    for (const auto& run : runs) {
        // Also drops the previous run's direction and script, which is why they are set again
        // below.
        hb_buffer_clear_contents(buffer.get());
        // The whole line is context, so letters join across run edges as they should.
        hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(line.data()),
                            static_cast<int>(line.size()), static_cast<unsigned>(run.start),
                            static_cast<int>(run.length));
        hb_buffer_set_direction(buffer.get(), run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in just what is unset, script and language, so the direction from the level
        // stands.
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font.get(), buffer.get(), nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
        // HarfBuzz returns right-to-left runs in visual order too, so the pen moves rightwards for
        // both directions.
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph glyph;
            // After shaping, this field holds a glyph index, no longer a character.
            glyph.glyphIndex = infos[i].codepoint;
            // Counted from the start of the whole line, not of the run, because the full line was
            // passed in.
            glyph.cluster = infos[i].cluster;
            glyph.advance = static_cast<float>(positions[i].x_advance) / 64.0f;
            // Offsets shift this glyph without moving the pen, as for a mark set over its letter.
            // Values are in 1/64 pixel: 640 is 10.0.
            glyph.x = pen + static_cast<float>(positions[i].x_offset) / 64.0f;
            glyph.y = static_cast<float>(positions[i].y_offset) / 64.0f;
            pen += glyph.advance;
            shaped.glyphs.push_back(glyph);
        }
    }
    shaped.width = pen;
    return shaped;
}

} // namespace Runtime
