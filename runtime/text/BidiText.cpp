/*
 * Turns logical text into display order and reports embedding levels, using FriBidi. Analyse does
 * the shared first half for one line; ReorderLine goes on to join, shape and reverse it, while
 * GetBidiLevels hands out the levels for callers that shape text themselves. ReorderForDisplay
 * splits text at line feeds, because levels and direction are worked out per line.
 */
#include "runtime/text/BidiText.h"

#include "runtime/base/Utf8.h"

#include <fribidi.h>

namespace Runtime {

namespace {

FriBidiParType ParType(TextDirection base) {
    switch (base) {
    case TextDirection::LeftToRight:
        return FRIBIDI_PAR_LTR;
    case TextDirection::RightToLeft:
        return FRIBIDI_PAR_RTL;
    case TextDirection::Auto:
        break;
    }
    // The neutral paragraph type lets FriBidi take the direction from the first strong character.
    return FRIBIDI_PAR_ON;
}

// One line run through the bidirectional algorithm's first steps: types and embedding levels.
struct LineAnalysis {
    std::vector<FriBidiChar> text;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiLevel> levels;
    // Goes in as the requested direction and comes out as the resolved one.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // False for an empty line or when FriBidi fails; the levels then mean nothing and callers fall
    // back.
    bool ok = false;
};

LineAnalysis Analyse(std::u32string_view line, TextDirection base) {
    LineAnalysis a;
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    a.text.assign(line.begin(), line.end());
    a.types.resize(line.size());
    a.levels.resize(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    fribidi_get_bidi_types(a.text.data(), length, a.types.data());
    // Bracket types are derived from the character types, so those must be filled first.
    fribidi_get_bracket_types(a.text.data(), length, a.types.data(), brackets.data());
    a.direction = ParType(base);
    // FriBidi returns the highest level plus one, so a plain left-to-right line gives 1 and zero
    // means failure.
    a.ok = !line.empty() && fribidi_get_par_embedding_levels_ex(a.types.data(), brackets.data(), length,
                                                                &a.direction, a.levels.data());
    return a;
}

std::u32string ReorderLine(std::u32string_view line, TextDirection base) {
    LineAnalysis a = Analyse(line, base);
    if (!a.ok)
        return std::u32string(line);
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    std::vector<FriBidiArabicProp> joining(line.size());
    fribidi_get_joining_types(a.text.data(), length, joining.data());
    // Joining has to be settled before shaping, which picks each letter's form from it, and both
    // need logical neighbours, so reordering comes last.
    fribidi_join_arabic(a.types.data(), length, a.levels.data(), joining.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    // Replaces letters in a.text in place, keeping the length, so the levels still match by index.
    fribidi_shape(flags, a.levels.data(), length, joining.data(), a.text.data());
    if (!fribidi_reorder_line(flags, a.types.data(), length, 0, a.direction, a.levels.data(), a.text.data(),
                              nullptr))
        return std::u32string(line);
    // A lam-alef ligature leaves U+FEFF where its second letter was; those are no characters to
    // draw (a U+FEFF of the text itself stays).
    std::u32string visual(a.text.begin(), a.text.end());
    if (line.find(U'\uFEFF') == std::u32string_view::npos)
        std::erase(visual, U'\uFEFF');
    return visual;
}

} // namespace

std::u32string ReorderForDisplay(std::u32string_view logical, TextDirection base) {
    std::u32string visual;
    visual.reserve(logical.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = logical.find(U'\n', start);
        // For "ab\ncd" the first pass takes two characters from 0, the second starts at 3 and
        // substr clamps the huge count to the rest. Text ending in a line feed gets a last empty
        // pass, so the break is kept.
        visual += ReorderLine(logical.substr(start, end - start), base);
        if (end == std::u32string_view::npos)
            break;
        visual += U'\n';
        start = end + 1;
    }
    return visual;
}

std::string ReorderForDisplay(std::string_view utf8, TextDirection base) {
    std::string out;
    for (const char32_t c : ReorderForDisplay(DecodeUtf8(utf8), base))
        AppendUtf8(out, c);
    return out;
}

bool ContainsRightToLeft(std::u32string_view text) {
    // Looks at character types alone, without working out levels; digits and punctuation do not
    // count, and empty text gives false.
    for (const char32_t c : text)
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c)))
            return true;
    return false;
}

BidiLevels GetBidiLevels(std::u32string_view line, TextDirection base) {
    const LineAnalysis a = Analyse(line, base);
    BidiLevels result;
    // Without an analysis the requested base decides, with Auto counting as left to right, and the
    // line gets one uniform level of 1 or 0.
    result.rightToLeft = a.ok ? FRIBIDI_IS_RTL(a.direction) : base == TextDirection::RightToLeft;
    result.levels.assign(line.size(), result.rightToLeft ? 1 : 0);
    if (a.ok)
        result.levels.assign(a.levels.begin(), a.levels.end());
    return result;
}

} // namespace Runtime
