/*
 * Opens a font file with FreeType and answers questions about its glyphs: presence, metrics,
 * coverage and line measures. Load validates the file and hands the open handles to the private
 * constructor. The measuring methods go through SetPixelSize first, because the size is state of
 * the one FT_Face they share. Loading a glyph overwrites that face's single glyph slot, so results
 * are copied out before returning.
 */
#include "runtime/text/FontFace.h"

#include "runtime/base/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace Runtime {

// Each face has a FreeType library of its own, so faces never share state.
struct FontFace::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The size last set with success; 0 until then, which no accepted request equals.
    mutable int pixelSize = 0;
    ~Handles() {
        // The face belongs to the library, so it must be released first.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {
// FreeType measures are in 1/64 pixel. Floor also moves negatives outwards: -10 becomes -1, where
// a plain cast would give 0.
int RoundDown26(FT_Pos value) {
    return static_cast<int>(std::floor(static_cast<double>(value) / 64.0));
}
// Any started pixel counts whole: 65 becomes 2.
int RoundUp26(FT_Pos value) {
    return static_cast<int>(std::ceil(static_cast<double>(value) / 64.0));
}
// Rounds to the nearest pixel, halves away from zero: 96 is 1.5 and becomes 2.
int Round26(FT_Pos value) {
    return static_cast<int>(std::lround(static_cast<double>(value) / 64.0));
}
} // namespace

std::shared_ptr<FontFace> FontFace::Load(const std::filesystem::path& file, std::string* error,
                                         int nativeSize) {
    // Owns whatever has been opened so far, so the early returns below release it.
    auto handles = std::make_unique<Handles>();
    if (FT_Init_FreeType(&handles->library) != 0) {
        if (error)
            *error = "FreeType cannot start";
        return nullptr;
    }
    if (FT_New_Face(handles->library, file.c_str(), 0, &handles->face) != 0) {
        if (error)
            *error = "not a font file: " + file.string();
        return nullptr;
    }
    // Bitmap-only fonts are refused, since glyphs are made at arbitrary pixel sizes.
    if (!FT_IS_SCALABLE(handles->face)) {
        if (error)
            *error = "not a scalable font: " + file.string();
        return nullptr;
    }
    // GlyphIndex passes Unicode code points, so lookups rely on this character map.
    FT_Select_Charmap(handles->face, FT_ENCODING_UNICODE);
    // The constructor is private, which rules out std::make_shared. A native size of zero or less
    // becomes the default.
    return std::shared_ptr<FontFace>(
        new FontFace(std::move(handles), file, nativeSize > 0 ? nativeSize : kDefaultNativeSize));
}

FontFace::FontFace(std::unique_ptr<Handles> handles, std::filesystem::path file, int nativeSize)
    : handles_(std::move(handles)), file_(std::move(file)), nativeSize_(nativeSize) {
    // FreeType may leave either name null, which std::string must not be given. The parameter has
    // been moved from, so the member is read.
    familyName_ = handles_->face->family_name ? handles_->face->family_name : "";
    styleName_ = handles_->face->style_name ? handles_->face->style_name : "";
}

// Defined here because unique_ptr needs the complete Handles to delete it.
FontFace::~FontFace() = default;

void* FontFace::NativeHandle() const {
    return handles_->face;
}

bool FontFace::SetPixelSize(int pixelSize) const {
    if (pixelSize <= 0)
        return false;
    // Skips the FreeType call when the size is unchanged. Code holding NativeHandle must change
    // sizes through this method, or the remembered value no longer matches the face.
    if (handles_->pixelSize == pixelSize)
        return true;
    if (FT_Set_Pixel_Sizes(handles_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return false;
    handles_->pixelSize = pixelSize;
    return true;
}

std::uint32_t FontFace::GlyphIndex(char32_t codePoint) const {
    return FT_Get_Char_Index(handles_->face, static_cast<FT_ULong>(codePoint));
}

bool FontFace::HasGlyph(char32_t codePoint) const {
    return GlyphIndex(codePoint) != 0;
}

bool FontFace::HasGlyphs(std::string_view utf8) const {
    for (const char32_t c : DecodeUtf8(utf8))
        if (c != U'\n' && c != U'\r' && !HasGlyph(c))
            return false;
    return true;
}

std::optional<GlyphMetrics> FontFace::GetCharacterInfo(char32_t codePoint, int pixelSize) const {
    const std::uint32_t index = GlyphIndex(codePoint);
    // Index 0 is the font's missing-glyph picture; its metrics are not passed off as the
    // character's.
    if (index == 0)
        return std::nullopt;
    return GetGlyphMetrics(index, pixelSize);
}

std::optional<GlyphMetrics> FontFace::GetGlyphMetrics(std::uint32_t glyphIndex, int pixelSize) const {
    if (!SetPixelSize(pixelSize) || FT_Load_Glyph(handles_->face, glyphIndex, FT_LOAD_DEFAULT) != 0)
        return std::nullopt;
    const FT_Glyph_Metrics& m = handles_->face->glyph->metrics;
    GlyphMetrics metrics;
    metrics.advance = Round26(handles_->face->glyph->advance.x);
    // The box grows outwards to whole pixels so no ink is cut. A bearing of 70 and a width of 500
    // give minX 1 and maxX 9, since 570 / 64 is about 8.9.
    metrics.minX = RoundDown26(m.horiBearingX);
    metrics.maxX = RoundUp26(m.horiBearingX + m.width);
    metrics.maxY = RoundUp26(m.horiBearingY);
    metrics.minY = RoundDown26(m.horiBearingY - m.height);
    return metrics;
}

std::optional<GlyphBitmap> FontFace::RenderGlyph(std::uint32_t glyphIndex, int pixelSize) const {
    if (!SetPixelSize(pixelSize) || FT_Load_Glyph(handles_->face, glyphIndex, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(handles_->face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    const FT_GlyphSlot slot = handles_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphBitmap out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    // Source rows are pitch bytes apart and may be padded, while the copy is packed at exactly
    // width bytes. A glyph without ink, such as a space, gives an empty picture, not a failure.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.coverage[static_cast<std::size_t>(y) * out.width + x] = bitmap.buffer[y * bitmap.pitch + x];
    return out;
}

float FontFace::LineHeight(int pixelSize) const {
    if (!SetPixelSize(pixelSize))
        return 0.0f;
    return static_cast<float>(handles_->face->size->metrics.height) / 64.0f;
}

float FontFace::Ascent(int pixelSize) const {
    if (!SetPixelSize(pixelSize))
        return 0.0f;
    return static_cast<float>(handles_->face->size->metrics.ascender) / 64.0f;
}

float FontFace::Descent(int pixelSize) const {
    if (!SetPixelSize(pixelSize))
        return 0.0f;
    // FreeType's descender is negative below the baseline, hence the sign change: -256 becomes
    // 4.0.
    return -static_cast<float>(handles_->face->size->metrics.descender) / 64.0f;
}

int FontFace::UnitsPerEm() const {
    return handles_->face->units_per_EM;
}

bool HasGlyph(const std::filesystem::path& fontFile, char32_t codePoint) {
    // Opens the file anew on each call; for many checks, keep a FontFace and ask it.
    const auto face = FontFace::Load(fontFile);
    return face && face->HasGlyph(codePoint);
}

} // namespace Runtime
