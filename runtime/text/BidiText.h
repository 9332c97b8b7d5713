#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

enum class TextDirection : int { LeftToRight = 0, RightToLeft = 1, Auto = 2 };

// Right-to-left text for drawing code that places one code point after another: each line goes
// from logical to visual order (the Unicode bidirectional algorithm), Arabic letters take their
// joined forms (presentation forms) and brackets are mirrored. With `Auto` the first strong
// character of each line sets its direction.
[[nodiscard]] std::u32string ReorderForDisplay(std::u32string_view logical,
                                               TextDirection base = TextDirection::Auto);
[[nodiscard]] std::string ReorderForDisplay(std::string_view utf8, TextDirection base = TextDirection::Auto);

[[nodiscard]] bool ContainsRightToLeft(std::u32string_view text);

// The embedding level of each code point of one line (odd: right to left), and the line's base
// direction after `Auto` is resolved.
struct BidiLevels {
    std::vector<int> levels;
    bool rightToLeft = false;
};
[[nodiscard]] BidiLevels GetBidiLevels(std::u32string_view line, TextDirection base);

} // namespace Runtime
