#pragma once

#include "runtime/image/Image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// The measures of one glyph at a pixel size, rounded to whole pixels as the engine's character
// info gives them: advance to the next pen position, the ink box relative to the pen on the
// baseline (y up).
struct GlyphMetrics {
    int advance = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    [[nodiscard]] int Width() const { return maxX - minX; }
    [[nodiscard]] int Height() const { return maxY - minY; }
};

// A glyph's coverage: `width` x `height` bytes, rows from the top; `left` and `top` place its
// top-left corner relative to the pen on the baseline (y up).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> coverage;
};

// A scalable font face read from a file (TrueType, OpenType). It is dynamic: glyphs are made at
// whatever pixel size is asked; `NativeSize` is the size it is shown at when nobody says. Not
// thread-safe: one thread at a time (the main thread).
class FontFace {
public:
    static constexpr int kDefaultNativeSize = 16;

    [[nodiscard]] static std::shared_ptr<FontFace> Load(const std::filesystem::path& file,
                                                        std::string* error = nullptr,
                                                        int nativeSize = kDefaultNativeSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    [[nodiscard]] const std::string& FamilyName() const { return familyName_; }
    [[nodiscard]] const std::string& StyleName() const { return styleName_; }
    [[nodiscard]] const std::filesystem::path& File() const { return file_; }
    [[nodiscard]] int NativeSize() const { return nativeSize_; }

    [[nodiscard]] bool HasGlyph(char32_t codePoint) const;
    // Whether every code point of `utf8` has a glyph (line breaks need none).
    [[nodiscard]] bool HasGlyphs(std::string_view utf8) const;
    [[nodiscard]] std::uint32_t GlyphIndex(char32_t codePoint) const; // 0 when missing

    [[nodiscard]] std::optional<GlyphMetrics> GetCharacterInfo(char32_t codePoint, int pixelSize) const;
    [[nodiscard]] std::optional<GlyphMetrics> GetGlyphMetrics(std::uint32_t glyphIndex, int pixelSize) const;
    [[nodiscard]] std::optional<GlyphBitmap> RenderGlyph(std::uint32_t glyphIndex, int pixelSize) const;

    // Baseline to baseline, and the parts above and below the baseline, in pixels.
    [[nodiscard]] float LineHeight(int pixelSize) const;
    [[nodiscard]] float Ascent(int pixelSize) const;
    [[nodiscard]] float Descent(int pixelSize) const; // positive, below the baseline
    [[nodiscard]] int UnitsPerEm() const;

    // The FreeType face, for shaping inside runtime/text.
    [[nodiscard]] void* NativeHandle() const;
    [[nodiscard]] bool SetPixelSize(int pixelSize) const;

private:
    struct Handles;
    FontFace(std::unique_ptr<Handles> handles, std::filesystem::path file, int nativeSize);

    std::unique_ptr<Handles> handles_;
    std::filesystem::path file_;
    std::string familyName_;
    std::string styleName_;
    int nativeSize_;
};

// Whether the font in `fontFile` has a glyph for `codePoint`; false when the file is not a font.
[[nodiscard]] bool HasGlyph(const std::filesystem::path& fontFile, char32_t codePoint);

} // namespace Runtime
