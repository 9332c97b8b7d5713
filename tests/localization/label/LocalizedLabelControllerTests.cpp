/*
 * Checks how the controller splits a text into words and lines, scales and wraps it to a box,
 * rebuilds the string and keeps its parameters. The tests set the box and the rich text switch on
 * a fake label handed over in SetUp. The font has a fixed width, so expected scales can be worked
 * out in columns. The usual path is Box, then Structure for the paragraph, ResizeScale for a first
 * scale, Wrap for the final one, and Build for the text.
 */
#include "localization/label/LocalizedLabelController.h"

#include "core/diagnostics/CoreException.h"
#include "runtime/text/FontLocator.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Velmora::Localization::Font;
using Velmora::Localization::LocalizedLabelController;
using Velmora::Localization::Paragraph;
using Velmora::Localization::WrapMode;

// Liberation Mono: every character has the same advance, so widths are counts of characters.
Font MonoFont() {
    // Loaded once, on the first call. The result is null when the font file is not found, and
    // SetUp then stops the test.
    static const Font font = [] {
        const auto file = Runtime::FindFontFile("LiberationMono-Regular.ttf");
        return file ? Font(Runtime::FontFace::Load(*file)) : nullptr;
    }();
    return font;
}

// The font size is the 20 at which SetUp measures the font, and line spacing and pixel scale are
// 1, so text lengths compare directly with the sizes set by Box.
class FakeLabel final : public Velmora::Localization::ILocalizedLabel {
public:
    Velmora::Event<ILocalizedLabel&>& FontChanged() override { return fontChanged; }
    float MaximumWidth() const override { return width; }
    float MaximumHeight() const override { return height; }
    float LineSpacing() const override { return 1.0f; }
    int FontSize() const override { return 20; }
    bool Resize() const override { return true; }
    bool IsActive() const override { return true; }
    bool SupportRichText() const override { return richText; }
    bool AlwaysApplyBiDi() const override { return false; }
    void AlwaysApplyBiDi(bool) override {}
    Font GetFont() const override { return font; }
    void SetFont(const Font& f) override { font = f; }
    int FontStyle() const override { return 0; }
    std::string Context() const override { return "label"; }
    float FontPixelScale() const override { return 1.0f; }
    void ApplyScale(float s) override { scale = s; }
    void ShowText(const std::string& t) override { shown = t; }
    void Updated() override {}

    Velmora::Event<ILocalizedLabel&> fontChanged;
    float width = 0.0f, height = 0.0f, scale = -1.0f;
    bool richText = false;
    Font font = MonoFont();
    std::string shown;
};

// The font's line height is taken without an offset here, so one line is exactly `line` high.
class LocalizedLabelControllerTests : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(MonoFont(), nullptr);
        // Measured at FakeLabel's font size, or the columns of Box would not be those the
        // controller counts. The space must be as wide, as gaps count as columns too.
        advance = MonoFont()->GetCharacterInfo(U'a', 20)->advance;
        ASSERT_EQ(MonoFont()->GetCharacterInfo(U' ', 20)->advance, advance);
        line = MonoFont()->LineHeight(MonoFont()->NativeSize()) /
               static_cast<float>(MonoFont()->NativeSize()) * 20;
        controller.Initialize(&label);
    }
    // A box `columns` characters wide and `lines` lines high.
    void Box(float columns, float lines) {
        label.width = columns * static_cast<float>(advance);
        // The extra 0.01 keeps rounding from making a text of exactly `lines` lines look too high.
        label.height = lines * line + 0.01f;
    }
    [[nodiscard]] Paragraph Structure(std::string_view text) const {
        return controller.GetLogicalStructure(text, advance);
    }

    // The comma operator registers the types before the document is built from the JSON. As the
    // first member it also exists before the label and the controller.
    Testing::ConfigDocument document{(Testing::RegisterLocalizationTestTypes(),
                                      R"({"servicesFacade": {"initializeCoreAutomatically": false},
             "localization": {"fontsConfiguration": [{"fontName": "Liberation Mono", "lineHeightOffset": 0}]}})")};
    FakeLabel label;
    LocalizedLabelController controller;
    int advance = 0;
    float line = 0.0f;
};

TEST_F(LocalizedLabelControllerTests, ATextThatFitsKeepsScaleOneAndATooWideOneShrinks) {
    // The second text is 9 columns with its gap, so 4.5 / 9 = 0.5. The third is 4 columns and fits
    // in 8, but its two lines in the height of one give 0.5: the tighter direction decides.
    const struct {
        const char* text;
        float columns, lines;
        float scale;
    } cases[] = {
        {"ab cd", 10, 2, 1.0f},
        {"abcd efgh", 4.5f, 2, 0.5f}, // twice too wide
        {"abcd\nefgh", 8, 1, 0.5f},   // two lines in a box of one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Box(c.columns, c.lines);
        const auto paragraph = Structure(c.text);
        EXPECT_NEAR(controller.ResizeScale(paragraph), c.scale, 1e-3);
        // Without wrapping the text stays as it is.
        const auto [wrapped, scale] = controller.Wrap(paragraph, controller.ResizeScale(paragraph));
        EXPECT_NEAR(scale, c.scale, 1e-3);
        EXPECT_EQ(LocalizedLabelController::Build(wrapped), c.text);
    }
    // A box not placed yet has no size at all: the text waits at its own size for the box.
    label.width = label.height = 0.0f;
    EXPECT_EQ(controller.ResizeScale(Structure("abcd efgh")), 1.0f);
    Box(2, 1);
    EXPECT_NEAR(controller.ResizeScale(Structure("abcd")), 0.5f, 1e-3);
}

TEST_F(LocalizedLabelControllerTests, TheWrapSearchFindsTheBestFitWithinTheLineLimit) {
    controller.wrapMode = WrapMode::Allowed;
    const auto paragraph = Structure("aaaa bbbb cccc dddd eeee");
    // The text is 24 columns long. With no limit (0), lines of 9, 9 and 4 columns fit the box of
    // 10 by 3 at full size. Two lines leave a longest line of 14 at best, hence 10 / 14; a single
    // line needs all 24.
    const struct {
        int maxWrapLines;
        float scale;
        const char* text;
    } cases[] = {
        {0, 1.0f, "aaaa bbbb\ncccc dddd\neeee"},
        {2, 10.0f / 14.0f, "aaaa bbbb cccc\ndddd eeee"}, // three lines would fit better
        {1, 10.0f / 24.0f, "aaaa bbbb cccc dddd eeee"},  // no wrap allowed at all
    };
    Box(10, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxWrapLines);
        controller.maxWrapLines = c.maxWrapLines;
        const auto [wrapped, scale] = controller.Wrap(paragraph, controller.ResizeScale(paragraph));
        EXPECT_NEAR(scale, c.scale, 1e-3);
        EXPECT_EQ(LocalizedLabelController::Build(wrapped), c.text);
    }
}

TEST_F(LocalizedLabelControllerTests, WordsSplitAtSpacesAndAfterIdeographicCommas) {
    const auto paragraph = Structure("\u6771\u4EAC\uFF0C\u5927\u962A\u3001\u540D\u53E4\u5C4B");
    ASSERT_EQ(paragraph.words.size(), 3u);
    EXPECT_EQ(paragraph.words[0].rawLogicalString, "\u6771\u4EAC\uFF0C");
    // The comma stays with the word before it, and no space follows it in the text. The last word
    // does have appendSpace set, yet Build ends without a space.
    EXPECT_FALSE(paragraph.words[0].appendSpace);
    EXPECT_EQ(paragraph.words[1].rawLogicalString, "\u5927\u962A\u3001");
    EXPECT_TRUE(paragraph.words[2].appendSpace);
    // Rebuilt without spaces after the commas, also when wrapped after each of them.
    EXPECT_EQ(LocalizedLabelController::Build(paragraph),
              "\u6771\u4EAC\uFF0C\u5927\u962A\u3001\u540D\u53E4\u5C4B");

    // Two spaces in a row give no empty word, while the tab is a word of its own without width.
    // Its gaps still count: 3 letters and 3 gaps between four words make 6 columns.
    const auto spaced = Structure("a  b \t c");
    std::vector<std::string> words;
    for (const auto& word : spaced.words)
        words.push_back(word.rawLogicalString);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "\t", "c"}));
    EXPECT_FALSE(spaced.words[2].isNonWhitespace);
    EXPECT_EQ(spaced.words[2].advance, 0);
    EXPECT_EQ(spaced.longestLineLength, 3 * advance + 3 * advance); // three words, three gaps
    EXPECT_EQ(LocalizedLabelController::Build(spaced), "a b \t c"); // two spaces became one
    // A wrap drops the white-space word.
    controller.wrapMode = WrapMode::Allowed;
    Box(1.5f, 10);
    const auto longer = Structure("aaaa b \t cccc");
    const auto [wrapped, scale] = controller.Wrap(longer, controller.ResizeScale(longer));
    for (const auto& word : wrapped.words)
        EXPECT_TRUE(word.isNewLine || word.isNonWhitespace);
    (void)scale;
}

TEST_F(LocalizedLabelControllerTests, LinesOfRightToLeftTextStartWithTheMarkAfterEachBreak) {
    // A carriage return with a line feed is one break, like a line feed alone, so two breaks make
    // three lines. Build writes both as a line feed; the first line gets no mark.
    const auto arabic =
        Structure("\u0645\u0631\u062D\u0628\u0627\r\n\u0628\u0643\u0645\n\u0623\u0647\u0644\u0627");
    EXPECT_EQ(arabic.lines, 3);
    EXPECT_EQ(LocalizedLabelController::Build(arabic),
              "\u0645\u0631\u062D\u0628\u0627\n\u200F\u0628\u0643\u0645\n\u200F\u0623\u0647\u0644\u0627");
    EXPECT_EQ(LocalizedLabelController::Build(Structure("abc\ndef")), "abc\ndef");
}

TEST_F(LocalizedLabelControllerTests, AnEmptyBoxOrBlankTextKeepsAFiniteScale) {
    for (const char* text : {"   ", "", "abc", "\n"}) {
        for (const float columns : {0.0f, 10.0f}) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" in " << columns);
            // With zero columns Box still leaves a height of 0.01, unlike the box without any size
            // above. An empty text has no width to divide by, which could give infinity or NaN.
            Box(columns, columns);
            const float scale = controller.ResizeScale(Structure(text));
            EXPECT_TRUE(std::isfinite(scale));
            EXPECT_GE(scale, 0.0f);
            EXPECT_LE(scale, 1.0f);
        }
    }
}

TEST_F(LocalizedLabelControllerTests, ParametersAreReplacedAppendedAndPadded) {
    const Testing::ThrowingExceptions throwing;
    // Index 3 in an empty list pads it with three empty strings. Later a shorter list replaces
    // just the front, so "x" survives, and SetText without a list changes no parameter.
    controller.SetParameterValue(3, "x");
    EXPECT_EQ(controller.parameters, (std::vector<std::string>{"", "", "", "x"}));
    const std::vector<std::string> three{"1", "2", "3"};
    controller.SetText("coins", three);
    controller.SetText("other");
    EXPECT_EQ(controller.parameters, (std::vector<std::string>{"1", "2", "3", "x"}));
    EXPECT_FALSE(controller.useNonLocalizedTextInput);
    controller.SetNonLocalizedText("{0}", std::vector<std::string>{"a"});
    EXPECT_EQ(controller.parameters, (std::vector<std::string>{"a", "2", "3", "x"}));
    EXPECT_TRUE(controller.useNonLocalizedTextInput);
    EXPECT_THROW(controller.SetParameterValue(-1, "y"), Velmora::ArgumentException);
}

TEST_F(LocalizedLabelControllerTests, MarkupIsNotMeasuredWhenRichTextIsOn) {
    label.richText = true;
    EXPECT_EQ(Structure("<b>ab</b> <color=#ff0000>c</color>").longestLineLength, 4 * advance);
    EXPECT_EQ(Structure("<size=20>a<color=\"#fff\">b").longestLineLength, 2 * advance);
    // The space splits it into two pieces of 2 columns with a gap of 1, together 5. The pair below
    // has 4 and 5 characters, all measured, hence 9.
    EXPECT_EQ(Structure("<b a>").longestLineLength, 5 * advance); // not a tag: measured
    EXPECT_EQ(Structure("<=1><x=#>").longestLineLength, 9 * advance);
    label.richText = false;
    EXPECT_EQ(Structure("<b>ab</b>").longestLineLength, 9 * advance);
}

} // namespace
