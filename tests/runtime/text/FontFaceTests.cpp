/*
 * Checks font lookup, glyph coverage, metrics and rendering against real installed fonts. A file
 * name goes through FindFontFile to a path, and the path through FontFace::Load to a shared face,
 * which is then asked about characters at a given pixel size. FontTextMetrics has to agree with
 * the face it wraps. A missing font fails the tests that need it instead of skipping them.
 */
#include "runtime/text/FontFace.h"
#include "runtime/text/FontLocator.h"
#include "runtime/text/FontTextMetrics.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Uses EXPECT because ASSERT doesn't work in a function that returns a value. A missing font
// therefore gives null, and callers have to stop on null before they use the face.
std::shared_ptr<Runtime::FontFace> LoadFont(std::string_view fileName) {
    const auto file = Runtime::FindFontFile(fileName);
    EXPECT_TRUE(file.has_value()) << fileName << " is not installed";
    return file ? Runtime::FontFace::Load(*file) : nullptr;
}

TEST(FontFaceTests, StandInFontsAreFoundAtRunTime) {
    for (const auto name :
         {Runtime::kDefaultFontFile, Runtime::kArialMetricFontFile, Runtime::kArabicFontFile}) {
        SCOPED_TRACE(name);
        const auto file = Runtime::FindFontFile(name);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->filename(), name);
    }
    EXPECT_FALSE(Runtime::FindFontFile("NoSuchFont.ttf").has_value());
    EXPECT_FALSE(Runtime::FindFontFile("../fonts/DejaVuSans.ttf").has_value()); // a name, never a path
}

struct GlyphCase {
    std::string_view font;
    char32_t codePoint;
    bool has;
};

TEST(FontFaceTests, HasGlyphTable) {
    const GlyphCase cases[] = {
        {Runtime::kDefaultFontFile, U'A', true},
        {Runtime::kDefaultFontFile, U'\u0416', true},  // Cyrillic Zhe
        {Runtime::kDefaultFontFile, U'\u4E00', false}, // CJK: not in DejaVu
        {Runtime::kArabicFontFile, U'\u0628', true},   // beh
        {Runtime::kArialMetricFontFile, U'\u0628', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(static_cast<unsigned>(c.codePoint)));
        const auto file = Runtime::FindFontFile(c.font);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(Runtime::HasGlyph(*file, c.codePoint), c.has);
    }
    const auto face = LoadFont(Runtime::kDefaultFontFile);
    ASSERT_NE(face, nullptr);
    // The line break must not count as a missing glyph.
    EXPECT_TRUE(face->HasGlyphs("Hello,\nworld \u00e9"));
    EXPECT_FALSE(face->HasGlyphs("Hello \u4E00"));
}

TEST(FontFaceTests, FilesThatAreNotFontsAreRefused) {
    Testing::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Load opens the file.
    std::ofstream(dir / "fake.ttf") << "not a font";
    std::string error;
    EXPECT_EQ(Runtime::FontFace::Load(dir / "fake.ttf", &error), nullptr);
    EXPECT_NE(error.find("fake.ttf"), std::string::npos);
    EXPECT_FALSE(Runtime::HasGlyph(dir / "missing.ttf", U'A'));
}

// Liberation Sans has Arial's advances: 'A' is 1366/2048 em, the space 569/2048 em.
TEST(FontFaceTests, MetricsFollowTheFace) {
    const auto face = LoadFont(Runtime::kArialMetricFontFile);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->FamilyName(), "Liberation Sans");
    EXPECT_EQ(face->NativeSize(), Runtime::FontFace::kDefaultNativeSize);
    EXPECT_EQ(face->UnitsPerEm(), 2048);
    // At a size of 2048, equal to the units per em, one font unit is one pixel and the advances
    // come out unscaled.
    const auto a = face->GetCharacterInfo(U'A', 2048);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->advance, 1366);
    EXPECT_EQ(face->GetCharacterInfo(U' ', 2048)->advance, 569);
    // 1366 / 2048 * 20 is 13.34, given as 13 whole pixels.
    EXPECT_EQ(face->GetCharacterInfo(U'A', 20)->advance, 13);

    const auto upper = face->GetCharacterInfo(U'H', 40);
    const auto descender = face->GetCharacterInfo(U'g', 40);
    ASSERT_TRUE(upper && descender);
    EXPECT_EQ(upper->minY, 0);
    EXPECT_NEAR(upper->Height(), 29, 1); // cap height 1409/2048 em
    EXPECT_LT(descender->minY, 0);
    EXPECT_FALSE(face->GetCharacterInfo(U'\u4E00', 40).has_value());

    // The three expected values are about 46.0, 36.2 and 8.5 pixels; the tolerance of one pixel
    // leaves room for rounding.
    EXPECT_NEAR(face->LineHeight(40), 40 * 2355.0f / 2048, 1.0f); // ascender + descender + line gap
    EXPECT_NEAR(face->Ascent(40), 40 * 1854.0f / 2048, 1.0f);
    EXPECT_NEAR(face->Descent(40), 40 * 434.0f / 2048, 1.0f);

    const Runtime::FontTextMetrics metrics(face);
    // A fractional size of 20.2 still gives a whole number of pixels.
    EXPECT_EQ(metrics.Advance(U'A', 20.2f), 13.0f);
    EXPECT_EQ(metrics.LineHeight(40.0f), face->LineHeight(40));
}

TEST(FontFaceTests, GlyphBitmapsCoverTheirInkBox) {
    const auto face = LoadFont(Runtime::kDefaultFontFile);
    ASSERT_NE(face, nullptr);
    const auto bitmap = face->RenderGlyph(face->GlyphIndex(U'I'), 32);
    const auto info = face->GetCharacterInfo(U'I', 32);
    ASSERT_TRUE(bitmap && info);
    EXPECT_NEAR(bitmap->height, info->Height(), 1);
    EXPECT_NEAR(bitmap->top, info->maxY, 1);
    int inked = 0;
    for (const auto coverage : bitmap->coverage)
        inked += coverage > 128;
    // Asks for more than two well-covered pixels per row on average.
    EXPECT_GT(inked, bitmap->height * 2); // a solid upright stroke
}

} // namespace
