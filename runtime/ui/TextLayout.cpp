/*
 * Turns UTF-8 text with optional style tags into positioned glyphs. ParseRichText decodes the text
 * and flattens the tags into a size and colour on each character, BreakLines cuts that sequence
 * into index ranges, and LayOutText drops lines that do not fit, aligns the rest and emits glyphs.
 * Lines refer to the styled characters by index, so that vector must stay unchanged until the
 * glyphs and the shown text are built. Advances, line heights and ascents come from the metrics
 * passed in.
 */
#include "runtime/ui/TextLayout.h"

#include "runtime/base/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace Runtime::UI {

namespace {

// Takes a hex form or a listed name in upper or lower case, with or without matching quotes. On
// nullopt ParseRichText shows the tag as text.
std::optional<glm::vec4> ParseColour(std::u32string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string ascii;
    for (char32_t c : value) {
        if (c > 0x7F)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    if (!ascii.empty() && ascii[0] == '#') {
        if (ascii.size() != 7 && ascii.size() != 9)
            return std::nullopt;
        glm::vec4 colour(1.0f);
        // Each pass reads two hex digits into one component. For "#ff8000" the bytes are 255, 128
        // and 0, giving 1, about 0.502 and 0, while alpha keeps its initial 1.
        for (std::size_t k = 0; k * 2 + 1 < ascii.size(); ++k) {
            unsigned byte = 0;
            const char* first = ascii.data() + 1 + k * 2;
            auto [end, error] = std::from_chars(first, first + 2, byte, 16);
            // The parse can stop early without an error, so the end check is what rejects a pair
            // such as "1g".
            if (error != std::errc{} || end != first + 2)
                return std::nullopt;
            colour[static_cast<glm::length_t>(k)] = static_cast<float>(byte) / 255.0f;
        }
        return colour;
    }
    struct Named {
        std::string_view name;
        glm::vec4 colour;
    };
    static constexpr std::array<Named, 13> names{{
        {"black", {0, 0, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"green", {0, 0.5f, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"lime", {0, 1, 0, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.647f, 0, 1}},
        {"red", {1, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},
    }};
    for (const auto& named : names)
        if (named.name == ascii)
            return named.colour;
    return std::nullopt;
}

std::optional<float> ParseSize(std::u32string_view value) {
    std::string ascii;
    for (char32_t c : value) {
        if (c > 0x7F)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    float size = 0.0f;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), size);
    // The whole value must be a number, so "20px" fails. The negated comparison turns away NaN
    // along with zero and negative sizes.
    if (error != std::errc{} || end != ascii.data() + ascii.size() || !(size > 0.0f))
        return std::nullopt;
    return size;
}

} // namespace

std::vector<StyledChar> ParseRichText(std::string_view utf8, float baseSize, glm::vec4 baseColour,
                                      bool richText) {
    const std::u32string text = DecodeUtf8(utf8);
    std::vector<StyledChar> out;
    out.reserve(text.size());
    // The base style sits at the bottom of each stack and the size checks below keep it from being
    // popped, so back() is valid throughout. The stacks are independent, so colour and size tags
    // may close in either order.
    std::vector<glm::vec4> colours{baseColour};
    std::vector<float> sizes{baseSize};

    const std::u32string_view view(text);
    for (std::size_t i = 0; i < view.size(); ++i) {
        if (richText && view[i] == '<') {
            const auto close = view.find('>', i);
            if (close != std::u32string_view::npos) {
                const auto tag = view.substr(i + 1, close - i - 1);
                bool consumed = true;
                if (tag.starts_with(U"color=")) {
                    if (auto colour = ParseColour(tag.substr(6)))
                        colours.push_back(*colour);
                    else
                        consumed = false;
                } else if (tag.starts_with(U"size=")) {
                    if (auto size = ParseSize(tag.substr(5)))
                        sizes.push_back(*size);
                    else
                        consumed = false;
                } else if (tag == U"/color" && colours.size() > 1) {
                    colours.pop_back();
                } else if (tag == U"/size" && sizes.size() > 1) {
                    sizes.pop_back();
                } else {
                    consumed = false;
                }
                if (consumed) {
                    i = close;
                    continue;
                }
            }
        }
        // A failed tag gives up only its '<' here and scanning resumes right behind it. In "a < b
        // <color=red>c" the first '<' pairs with the only '>', fails and is shown, yet the real
        // tag is still recognised when the loop reaches it.
        out.push_back({view[i], sizes.back(), colours.back()});
    }
    return out;
}

namespace {

struct Line {
    std::size_t begin = 0; // indices into the styled characters
    std::size_t end = 0;   // one past the last shown character (trailing spaces excluded)
    float width = 0.0f;
    float height = 0.0f;
    float ascent = 0.0f;
};

// A line break does not count as a space; BreakLines handles it on its own.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

float Measure(const std::vector<StyledChar>& chars, std::size_t begin, std::size_t end,
              const ITextMetrics& metrics) {
    float width = 0.0f;
    for (std::size_t i = begin; i < end; ++i)
        width += metrics.Advance(chars[i].codePoint, chars[i].size);
    return width;
}

std::vector<Line> BreakLines(const std::vector<StyledChar>& chars, bool wrap, float maxWidth, float baseSize,
                             float lineSpacing, const ITextMetrics& metrics) {
    std::vector<Line> lines;
    // Closes a line over [begin, end). Trailing spaces are left out of the width so they do not
    // shift centred or right-aligned text, but their size still counts towards the height.
    auto finish = [&](std::size_t begin, std::size_t end) {
        std::size_t shownEnd = end;
        while (shownEnd > begin && IsSpace(chars[shownEnd - 1].codePoint))
            --shownEnd;
        Line line{begin, shownEnd, Measure(chars, begin, shownEnd, metrics), 0.0f, 0.0f};
        // An empty line has no character to take a size from, so the base size gives it its
        // height.
        float size = begin == end ? baseSize : 0.0f;
        for (std::size_t i = begin; i < end; ++i)
            size = std::max(size, chars[i].size);
        line.height = metrics.LineHeight(size) * lineSpacing;
        line.ascent = metrics.Ascent(size);
        lines.push_back(line);
    };

    std::size_t begin = 0;
    std::size_t lastBreak = std::string::npos; // index of the first character after a space run
    float width = 0.0f;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].codePoint;
        if (c == '\n') {
            finish(begin, i);
            begin = i + 1;
            lastBreak = std::string::npos;
            width = 0.0f;
            continue;
        }
        const float advance = metrics.Advance(c, chars[i].size);
        // A space does not trigger a wrap; it may run past the edge, since finish trims it. The i
        // > begin test keeps at least one character on a wrapped line, so even a width of zero
        // makes progress.
        if (wrap && !IsSpace(c) && width + advance > maxWidth + 1e-3f && i > begin) {
            const std::size_t breakAt = lastBreak != std::string::npos && lastBreak > begin ? lastBreak : i;
            finish(begin, breakAt);
            begin = breakAt;
            lastBreak = std::string::npos;
            // The characters carried over to the new line must be measured again. With advances of
            // 5 and a width of 25, "ab cde" overflows at 'e' (25 + 5), breaks at index 3, and
            // restarts with 10 for "cd".
            width = Measure(chars, begin, i, metrics);
        }
        if (IsSpace(c) && i + 1 < chars.size() && !IsSpace(chars[i + 1].codePoint))
            lastBreak = i + 1;
        width += advance;
    }
    // Runs even when no characters are left, so empty text gives one line and a trailing line
    // break adds an empty one.
    finish(begin, chars.size());
    return lines;
}

} // namespace

TextLayoutResult LayOutText(std::string_view utf8, const TextSettings& settings, const ITextMetrics& metrics,
                            const Rect& rect) {
    TextLayoutResult result;
    const auto chars = ParseRichText(utf8, settings.fontSize, settings.colour, settings.richText);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;

    const auto unwrapped = BreakLines(chars, false, 0.0f, settings.fontSize, settings.lineSpacing, metrics);
    for (const auto& line : unwrapped) {
        result.preferredSize.x = std::max(result.preferredSize.x, line.width);
        result.preferredSize.y += line.height;
    }
    auto lines = wrap
                     ? BreakLines(chars, true, rect.Width(), settings.fontSize, settings.lineSpacing, metrics)
                     : unwrapped;

    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        float used = 0.0f;
        std::size_t kept = 0;
        // Stops at the first line that does not fit, even if a smaller one follows. The tolerance
        // keeps rounding from dropping a line that fits exactly.
        while (kept < lines.size() && used + lines[kept].height <= rect.Height() + 1e-3f)
            used += lines[kept++].height;
        result.truncated = kept < lines.size();
        lines.resize(kept);
    }
    result.lineCount = static_cast<int>(lines.size());

    float total = 0.0f;
    for (const auto& line : lines)
        total += line.height;
    // The anchors are numbered row by row, three to a row: MiddleRight is 5, giving column 2 and
    // row 1.
    const int column = static_cast<int>(settings.alignment) % 3;
    const int row = static_cast<int>(settings.alignment) / 3;
    // y points up, so lines step down from the top of the block. Between y 0 and 100, two
    // monospace lines of size 14 take 17.5 each, so middle alignment starts at 50 + 17.5 = 67.5
    // and the first baseline is at 53.5.
    float top = row == 0 ? rect.max.y : row == 1 ? rect.Center().y + total * 0.5f : rect.min.y + total;

    for (const auto& line : lines) {
        float x = column == 0   ? rect.min.x
                  : column == 1 ? rect.Center().x - line.width * 0.5f
                                : rect.max.x - line.width;
        const float baseline = top - line.ascent;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const auto& c = chars[i];
            if (!IsSpace(c.codePoint))
                result.glyphs.push_back({c.codePoint, {x, baseline}, c.size, c.colour});
            x += metrics.Advance(c.codePoint, c.size);
        }
        top -= line.height;
    }

    // Built from the characters, not the lines, so line breaks and inner spaces stay and wrapping
    // adds nothing. If truncation drops every line, the text is empty.
    const std::size_t shownEnd = result.truncated ? (lines.empty() ? 0 : lines.back().end) : chars.size();
    for (std::size_t i = 0; i < shownEnd; ++i)
        AppendUtf8(result.shownText, chars[i].codePoint);
    return result;
}

} // namespace Runtime::UI
