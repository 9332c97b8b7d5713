/*
 * Checks the path from marked-up text to placed glyphs: ParseRichText turns tags into a colour and
 * size per character, and LayOutText breaks the result into lines and puts each glyph's baseline
 * in a rectangle whose y grows upwards. Fixed-width metrics make every expected position simple
 * arithmetic. The default settings wrap at the right edge and drop lines that do not fit below, so
 * tests of overflow switch that on themselves.
 */
#include "runtime/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Runtime::UI;

// Monospace metrics at size 20: every character 10 wide, lines 25 high, ascent 20.
const MonospaceTextMetrics metrics;

// Size 20 is what the metrics' round numbers refer to; another font size would shift the expected
// positions in the tests below.
TextSettings Settings(TextAnchor alignment = TextAnchor::UpperLeft) {
    TextSettings settings;
    settings.fontSize = 20.0f;
    settings.alignment = alignment;
    return settings;
}

TEST(TextLayout, RichTextTagsStyleTheirCharactersAndDisappear) {
    const glm::vec4 black{0, 0, 0, 1};
    // Tags nest: c keeps the outer colour while taking size 40, and each closing tag restores what
    // held before it. The last two hex digits are alpha, 0x80 = 128.
    const auto chars = ParseRichText("a<color=#FF000080>b<size=40>c</size></color>d", 20.0f, black, true);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].colour, black);
    EXPECT_NEAR(chars[1].colour.r, 1.0f, 1e-6f);
    EXPECT_NEAR(chars[1].colour.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(chars[1].size, 20.0f);
    EXPECT_EQ(chars[2].size, 40.0f);
    EXPECT_NEAR(chars[2].colour.r, 1.0f, 1e-6f);
    EXPECT_EQ(chars[3].colour, black);
    EXPECT_EQ(chars[3].size, 20.0f);
}

TEST(TextLayout, TagsThatAreNotUnderstoodStayText) {
    const struct {
        std::string text;
        bool rich;
        std::size_t shown;
    } cases[] = {
        {"<b>x</b>", true, 8},    {"<color=nonsense>x", true, 17}, {"</color>x", true, 9},
        {"<size=-3>x", true, 10}, {"<color=red>x", false, 12},     {"<color=red>x", true, 1},
        {"a < b > c", true, 9},
    };
    // A tag that is not understood counts with all its characters: "<b>x</b>" shows 8. The same
    // red tag shows 12 characters with rich text off and 1 with it on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseRichText(c.text, 20.0f, glm::vec4(1.0f), c.rich).size(), c.shown);
    }
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
    const Rect rect{{0, 0}, {100, 200}}; // ten characters per line
    const auto words = LayOutText("hello world again", Settings(), metrics, rect);
    EXPECT_EQ(words.lineCount, 3); // "hello", "world", "again"
    // The 17 characters lose the two spaces at the breaks, which make no glyphs, so glyph 5 is the
    // w that starts the second line.
    ASSERT_EQ(words.glyphs.size(), 15u);
    EXPECT_EQ(words.glyphs[5].codePoint, U'w');
    EXPECT_FLOAT_EQ(words.glyphs[5].baseline.x, 0.0f);
    EXPECT_FLOAT_EQ(words.glyphs[5].baseline.y, 200.0f - 25.0f - 20.0f);
    const auto longWord = LayOutText("abcdefghijklmno", Settings(), metrics, rect);
    EXPECT_EQ(longWord.lineCount, 2);
    EXPECT_EQ(longWord.glyphs[10].codePoint, U'k');
    EXPECT_FLOAT_EQ(longWord.glyphs[10].baseline.x, 0.0f);
    // The preferred size ignores wrapping: 15 characters on one line need 150, though the
    // rectangle is only 100 wide.
    EXPECT_EQ(longWord.preferredSize, glm::vec2(150.0f, 25.0f));
}

TEST(TextLayout, OverflowKeepsOneLine) {
    auto settings = Settings();
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    const auto result = LayOutText("hello world again", settings, metrics, Rect{{0, 0}, {100, 200}});
    EXPECT_EQ(result.lineCount, 1);
    // The last of 17 characters starts at 16 x 10, well past the right edge at 100.
    EXPECT_FLOAT_EQ(result.glyphs.back().baseline.x, 160.0f);
}

TEST(TextLayout, TruncationDropsLinesThatDoNotFitWhole) {
    const Rect rect{{0, 0}, {100, 60}}; // two lines of 25 fit
    const auto result = LayOutText("one\ntwo\nthree", Settings(), metrics, rect);
    // The third line would end at 75, below the 60 available, and is dropped whole; shownText ends
    // without a trailing line break.
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.lineCount, 2);
    EXPECT_EQ(result.shownText, "one\ntwo");
    auto settings = Settings();
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    const auto all = LayOutText("one\ntwo\nthree", settings, metrics, rect);
    EXPECT_FALSE(all.truncated);
    EXPECT_EQ(all.shownText, "one\ntwo\nthree");
}

TEST(TextLayout, AlignmentPlacesTheBlockAndEachLine) {
    const Rect rect{{0, 0}, {100, 100}};
    const struct {
        TextAnchor alignment;
        float firstX;
        float baseline;
    } cases[] = {
        {TextAnchor::UpperLeft, 0.0f, 80.0f},     {TextAnchor::UpperRight, 60.0f, 80.0f},
        {TextAnchor::MiddleCenter, 30.0f, 42.5f}, {TextAnchor::LowerCenter, 30.0f, 5.0f},
        {TextAnchor::LowerRight, 60.0f, 5.0f},
    };
    // The text is 40 wide and 25 high. Centred, it starts at x 30 and its top is at 62.5, so the
    // baseline is 62.5 - 20 = 42.5. At the bottom it is 25 - 20 = 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const auto result = LayOutText("abcd", Settings(c.alignment), metrics, rect);
        ASSERT_EQ(result.glyphs.size(), 4u);
        EXPECT_FLOAT_EQ(result.glyphs[0].baseline.x, c.firstX);
        EXPECT_FLOAT_EQ(result.glyphs[0].baseline.y, c.baseline);
    }
}

TEST(TextLayout, ALargerSizeTagMakesItsLineTaller) {
    const auto result = LayOutText("a<size=40>B</size>\nc", Settings(), metrics, Rect{{0, 0}, {100, 200}});
    ASSERT_EQ(result.glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(result.glyphs[0].baseline.y, 200.0f - 40.0f); // the big glyph's ascent sets the line
    // The first line is 50 high because of the big glyph, and the second goes back to the normal
    // ascent of 20.
    EXPECT_FLOAT_EQ(result.glyphs[2].baseline.y, 200.0f - 50.0f - 20.0f);
    EXPECT_EQ(result.shownText, "aB\nc");
}

} // namespace
