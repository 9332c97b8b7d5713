#include "runtime/text/BidiText.h"
#include "runtime/text/FontLocator.h"
#include "runtime/text/TextShaper.h"

#include <gtest/gtest.h>

namespace {

using Runtime::TextDirection;

struct ReorderCase {
    const char* name;
    std::u32string logical;
    TextDirection base;
    std::u32string visual;
};

TEST(BidiTextTests, ReorderForDisplayTable) {
    const ReorderCase cases[] = {
        {"latin stays", U"abc def", TextDirection::Auto, U"abc def"},
        {"hebrew reversed", U"\u05D0\u05D1\u05D2", TextDirection::Auto, U"\u05D2\u05D1\u05D0"},
        // beh beh: initial and final forms, the final one shown on the left
        {"arabic joined", U"\u0628\u0628", TextDirection::Auto, U"\uFE90\uFE91"},
        // beh alone takes its isolated form
        {"arabic isolated", U"\u0628", TextDirection::Auto, U"\uFE8F"},
        // seen lam alef meem: the lam-alef ligature stands for two letters, with nothing left between
        {"lam-alef ligature", U"\u0633\u0644\u0627\u0645", TextDirection::Auto, U"\uFEE1\uFEFC\uFEB3"},
        {"rtl run inside ltr", U"ab \u05D0\u05D1 cd", TextDirection::Auto, U"ab \u05D1\u05D0 cd"},
        {"ltr run inside rtl", U"\u05D0 ab \u05D1", TextDirection::Auto, U"\u05D1 ab \u05D0"},
        {"numbers keep their order", U"\u05D0 123", TextDirection::Auto, U"123 \u05D0"},
        {"brackets mirrored", U"\u05D0(\u05D1)", TextDirection::Auto, U"(\u05D1)\u05D0"},
        {"lines reordered one by one", U"\u05D0\u05D1\nab", TextDirection::Auto, U"\u05D1\u05D0\nab"},
        {"forced rtl base", U"ab", TextDirection::RightToLeft, U"ab"},
        {"empty", U"", TextDirection::Auto, U""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Runtime::ReorderForDisplay(c.logical, c.base), c.visual);
    }
    EXPECT_EQ(Runtime::ReorderForDisplay(std::string_view("\u05D0\u05D1")), "\u05D1\u05D0");
}

TEST(BidiTextTests, ContainsRightToLeft) {
    EXPECT_FALSE(Runtime::ContainsRightToLeft(U"plain 123"));
    EXPECT_TRUE(Runtime::ContainsRightToLeft(U"x \u05D0"));
    EXPECT_TRUE(Runtime::ContainsRightToLeft(U"\u0628"));
}

// beh beh beh alef: shaped as one joined word read from the right.
TEST(BidiTextTests, ShapingJoinsArabicAndRunsRightToLeft) {
    const auto file = Runtime::FindFontFile(Runtime::kArabicFontFile);
    ASSERT_TRUE(file.has_value());
    const auto face = Runtime::FontFace::Load(*file);
    ASSERT_NE(face, nullptr);
    const auto word = Runtime::ShapeLine(*face, U"\u0628\u0628\u0628\u0627", 32);
    EXPECT_TRUE(word.rightToLeft);
    ASSERT_EQ(word.glyphs.size(), 4u);
    // Visual order: the last letter (alef, cluster 3) on the left, the first on the right.
    EXPECT_EQ(word.glyphs.front().cluster, 3u);
    EXPECT_EQ(word.glyphs.back().cluster, 0u);
    const auto isolatedBeh = Runtime::ShapeLine(*face, U"\u0628", 32).glyphs.at(0).glyphIndex;
    EXPECT_NE(word.glyphs.back().glyphIndex, isolatedBeh); // initial form
    EXPECT_NE(word.glyphs.at(2).glyphIndex, isolatedBeh);  // medial form
    EXPECT_GT(word.width, 0.0f);

    const auto mixed = Runtime::ShapeLine(*face, U"ab \u0628\u0627", 32, Runtime::TextDirection::LeftToRight);
    EXPECT_FALSE(mixed.rightToLeft);
    ASSERT_EQ(mixed.glyphs.size(), 5u);
    EXPECT_EQ(mixed.glyphs[0].cluster, 0u); // latin first, in order
    EXPECT_EQ(mixed.glyphs[3].cluster, 4u); // then the arabic run, reversed
    EXPECT_EQ(mixed.glyphs[4].cluster, 3u);
    for (std::size_t i = 1; i < mixed.glyphs.size(); ++i)
        EXPECT_GT(mixed.glyphs[i].x, mixed.glyphs[i - 1].x - 1e-3f);
}

} // namespace
