/*
 * Collects polygons and glyphs into shared arrays, with commands that each cover a contiguous run
 * of indices or glyphs. Both add methods pass the array's size as the run's start before
 * appending, then grow the command's count by what they appended.
 */
#include "runtime/ui/UiDrawList.h"

namespace Runtime::UI {

void UiDrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    glyphs_.clear();
    commands_.clear();
}

// Compares with the last command only, since joining an earlier one would change the draw order.
// On a match `first` is ignored, because the new elements directly follow the old ones.
UiDrawCommand& UiDrawList::CommandFor(UiDrawKind kind, std::uint32_t texture, bool greyscale,
                                      const std::optional<Rect>& clip, std::uint32_t first) {
    if (!commands_.empty()) {
        auto& last = commands_.back();
        if (last.kind == kind && last.texture == texture && last.greyscale == greyscale && last.clip == clip)
            return last;
    }
    return commands_.emplace_back(UiDrawCommand{kind, texture, greyscale, clip, first, 0});
}

void UiDrawList::AddConvexPolygon(std::span<const UiVertex> vertices, std::uint32_t texture, bool greyscale,
                                  const std::optional<Rect>& clip) {
    if (vertices.size() < 3)
        return;
    auto& command = CommandFor(UiDrawKind::Triangles, texture, greyscale, clip,
                               static_cast<std::uint32_t>(indices_.size()));
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    // Four vertices at base 8 give 8, 9, 10 and 8, 10, 11, which matches the count of (4 - 2) * 3
    // = 6.
    for (std::uint32_t i = 1; i + 1 < vertices.size(); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
    command.count += static_cast<std::uint32_t>((vertices.size() - 2) * 3);
}

void UiDrawList::AddGlyphs(std::span<const UiGlyph> glyphs, std::uint32_t font,
                           const std::optional<Rect>& clip) {
    if (glyphs.empty())
        return;
    auto& command =
        CommandFor(UiDrawKind::Glyphs, font, false, clip, static_cast<std::uint32_t>(glyphs_.size()));
    glyphs_.insert(glyphs_.end(), glyphs.begin(), glyphs.end());
    command.count += static_cast<std::uint32_t>(glyphs.size());
}

} // namespace Runtime::UI
