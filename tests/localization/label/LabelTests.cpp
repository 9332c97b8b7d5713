/*
 * Drives a Label from key or plain text to the string it shows, and for three scripts on to the
 * pixels it draws. The fixture starts the framework anew for each test, while one headless
 * renderer serves the whole suite and gives out font ids through the static Label::FontIds hook.
 * Tests create labels with AddLabel, change the text, font or language, and read text() back; the
 * drawing test also renders a frame and looks for ink. The hook depends on the renderer, so both
 * are dropped together at the end of the suite.
 */
#include "localization/label/Label.h"

#include "core/Core.h"
#include "runtime/base/Utf8.h"
#include "runtime/image/Image.h"
#include "runtime/render/RendererFactory.h"
#include "runtime/testing/TestHost.h"
#include "runtime/text/FontLocator.h"
#include "runtime/ui/Canvas.h"
#include "tests/localization/LocalizationTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Velmora::Core;
using Velmora::Localization::Font;
using Velmora::Localization::Label;

// Gives a null font when the file is not found, so callers assert before using it.
Font LoadFont(std::string_view file) {
    const auto path = Runtime::FindFontFile(file);
    return path ? Font(Runtime::FontFace::Load(*path)) : nullptr;
}

// The framework started with the test languages (device English), a canvas of 400 x 300 and
// labels on it, drawn by the headless renderer.
class LabelTests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // The fixture takes over the raw pointer and deletes it at the end of the suite. If no
        // renderer can be made it stays null: tests that only read text still run, and the drawing
        // test asserts.
        renderer_ = Runtime::CreateHeadlessRenderer({400, 300}, &error).release();
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
        // The hook is static and outlives the suite, and its lambda uses the renderer just
        // deleted.
        Label::FontIds() = nullptr;
    }

    LabelTests() {
        // An empty optional is not equal to true, so a start that never called back fails here as
        // well.
        EXPECT_EQ(framework_.started, true);
        if (renderer_)
            Label::FontIds() = [](const Font& font) {
                return renderer_->AddFont(font);
            };
        auto& canvasObject = Runtime::UI::CreateUiObject(framework_.host.world(), "Canvas");
        canvasObject.AddComponent<Runtime::UI::Canvas>();
        canvas_ = &canvasObject;
    }

    // A label of `size` at the canvas's centre, with its font set before it is first enabled.
    Label& AddLabel(const char* name, const Font& font, glm::vec2 size = {360, 80}) {
        auto& object = Runtime::UI::CreateUiObject(*canvas_, name);
        Runtime::UI::RectOf(object).layout = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size};
        // An object that is active would enable the label as soon as it is added, before it has a
        // font, and the missing font would be reported.
        object.SetActive(false);
        auto& label = object.AddComponent<Label>();
        label.font(font);
        label.DefaultFontSize(40);
        // White text lets InkIn count bright pixels by the red channel alone.
        label.Element().colour = {1, 1, 1, 1};
        object.SetActive(true);
        return label;
    }

    Runtime::Image Draw() {
        // A frame has to pass first so that the labels' latest changes are in what the canvas
        // collects. Callers must make sure there is a renderer.
        framework_.host.RunFrames(1);
        Runtime::UI::UiDrawList list;
        Runtime::UI::Canvas::DrawAll(framework_.host.world(), glm::vec2(400, 300), list);
        Runtime::RenderFrame frame;
        // The frame only points to the list, which therefore has to live until Render returns.
        frame.ui = &list;
        renderer_->Render(frame);
        auto pixels = renderer_->ReadPixels();
        EXPECT_TRUE(pixels.has_value());
        return pixels ? *pixels : Runtime::Image{};
    }

    static Runtime::IRenderer* renderer_;
    Testing::StartedFramework framework_;
    Runtime::GameObject* canvas_ = nullptr;
    // Declared after the framework, so the default font is requested once that has started.
    Font arial_ = Velmora::Utility::FontUtility::DefaultFont();
};
Runtime::IRenderer* LabelTests::renderer_ = nullptr;

TEST_F(LabelTests, KeysAreTranslatedFormattedAndFollowTheLanguage) {
    auto& label = AddLabel("Coins", arial_);
    label.SetText("coins", "5");
    EXPECT_EQ(label.text(), "5 coins");
    EXPECT_FALSE(label.UseNonLocalizedTextInput());
    // No new SetText is needed: the label keeps its key and parameter and translates them again.
    Core::Localization()->SetActiveLanguage(std::string_view("German"));
    EXPECT_EQ(label.text(), "5 M\u00FCnzen");
    label.SetParameter(0, "7");
    EXPECT_EQ(label.text(), "7 M\u00FCnzen");
    label.CaseFormat(Velmora::Utility::TextCaseFormat::UpperCase);
    EXPECT_EQ(label.text(), "7 M\u00DCNZEN");

    // The case format stays on the label, so plain text is put in capitals too.
    label.SetTextDirectly("Score {0}", "12");
    EXPECT_TRUE(label.UseNonLocalizedTextInput());
    EXPECT_EQ(label.text(), "SCORE 12");
}

TEST_F(LabelTests, AFormatErrorIsLoggedAndTheUnformattedTextShown) {
    Testing::LogCapture log;
    auto& label = AddLabel("Broken", arial_);
    label.SetText("broken", "5"); // the translation uses {1}
    EXPECT_EQ(label.text(), "{1} coins");
    EXPECT_TRUE(
        log.Contains("Incorrect parameters count (1) in label using translated string key \"broken\"."));
    // Plain text follows the same rule: one argument cannot fill {2}, so the text appears as
    // written.
    label.SetTextDirectly("{2} laps", "3");
    EXPECT_EQ(label.text(), "{2} laps");
}

TEST_F(LabelTests, NullInputIsWarnedAboutAndShownEmpty) {
    Testing::LogCapture log;
    auto& label = AddLabel("Null", arial_);
    // A real key comes first, so the empty text below is the work of the null.
    label.SetText("play");
    label.SetText(nullptr);
    EXPECT_TRUE(log.Contains("Setting null reference as a key. Make sure this was intended!"));
    EXPECT_EQ(label.text(), "");
    label.SetTextDirectly(nullptr);
    EXPECT_TRUE(log.Contains("Setting null reference as a text. Make sure this was intended!"));
    EXPECT_TRUE(label.UseNonLocalizedTextInput());
}

TEST_F(LabelTests, ScaleFontAndContentFollowTheLabelsSettings) {
    auto& label = AddLabel("Settings", arial_);
    label.DefaultFontSize(31);
    // 31 times 0.5 is 15.5, and the label uses 15: the half is not rounded up.
    label.ApplyScale(0.5f);
    EXPECT_FLOAT_EQ(label.Element().settings.fontSize, 15.0f);

    label.text("12abc");
    // The whole text has to be a number. Reading just the leading digits would give 12.
    EXPECT_EQ(label.IntContent(), 0);
    label.IntContent(7);
    EXPECT_EQ(label.text(), "7");
    EXPECT_TRUE(label.UseNonLocalizedTextInput());
    label.FloatContent(2.5f);
    EXPECT_FLOAT_EQ(label.FloatContent(), 2.5f);
    // The same through the three content containers.
    Velmora::IContentContainer<std::string>& asText = label;
    Velmora::IContentContainer<int>& asInt = label;
    Velmora::IContentContainer<float>& asNumber = label;
    asText.Content("12abc");
    EXPECT_EQ(asInt.Content(), 0);
    EXPECT_EQ(asText.Content(), "12abc");
    asInt.Content(-3);
    EXPECT_EQ(label.text(), "-3");
    EXPECT_EQ(asInt.Content(), -3);
    asNumber.Content(0.25f);
    // The number is written without padding zeros.
    EXPECT_EQ(asText.Content(), "0.25");
    EXPECT_FLOAT_EQ(asNumber.Content(), 0.25f);

    // A change while disabled shows when the label is enabled again.
    label.SetEnabled(false);
    label.text("later");
    EXPECT_EQ(label.text(), "0.25");
    label.SetEnabled(true);
    EXPECT_EQ(label.text(), "later");
}

TEST_F(LabelTests, AMissingFontIsReportedAndASetFontUpdatesTheLabel) {
    Testing::LogCapture log;
    auto& object = Runtime::UI::CreateUiObject(*canvas_, "NoFont");
    // The object is active, so the label is enabled at once without a font and reports it, which
    // AddLabel avoids.
    auto& label = object.AddComponent<Label>();
    EXPECT_TRUE(
        log.Contains("Font is missing on label \"NoFont\"! Please set default font in the inspector."));
    label.SetText("play");
    EXPECT_EQ(label.text(), "");
    // The key set earlier was kept, so the font alone is enough to bring up the text.
    label.font(arial_);
    EXPECT_EQ(label.text(), "Play");
}

TEST_F(LabelTests, AFontWithoutTheCharactersIsReplacedAndHandlersSeeTheOldOne) {
    const Font dejavu = LoadFont(Runtime::kDefaultFontFile);
    ASSERT_NE(dejavu, nullptr);
    auto& label = AddLabel("Replaced", dejavu);
    std::vector<Font> seen;
    // Connected after AddLabel has set the first font, so only the replacement is recorded. The
    // handler runs before the switch, which is why GetFont still answers the old one.
    auto connection = label.FontChanged().Add(
        [&](Velmora::Localization::ILocalizedLabel& changed) { seen.push_back(changed.GetFont()); });
    Core::Localization()->SetActiveLanguage(std::string_view("Japanese"));
    label.SetText("play"); // DejaVu Sans has no kana: the default font is tried instead
    EXPECT_EQ(seen, std::vector<Font>{dejavu});
    EXPECT_TRUE(label.Controller().UsingReplacementFont());
    EXPECT_EQ(label.GetFont(), Velmora::Utility::FontUtility::DefaultFont());
}

// Ink columns of a frame inside the label's box.
struct Ink {
    // -1 means that no ink was found.
    int first = -1, last = -1, pixels = 0;
};
// The ranges exclude x1 and y1. Columns form the outer loop and go from left to right, so the
// first hit gives the leftmost column and the latest hit the rightmost.
Ink InkIn(const Runtime::Image& image, int x0, int x1, int y0, int y1) {
    Ink ink;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (Testing::PixelAt(image, {static_cast<float>(x), static_cast<float>(y)}).r > 128) {
                ++ink.pixels;
                ink.last = x;
                if (ink.first < 0)
                    ink.first = x;
            }
    return ink;
}

TEST_F(LabelTests, EnglishArabicAndJapaneseLabelsAreDrawnWithTheirGlyphs) {
    ASSERT_NE(renderer_, nullptr);
    // Each language is paired with a font that has its characters; otherwise the label would
    // switch to a replacement and the font check below would fail.
    const struct {
        const char* language;
        std::string_view fontFile;
        Runtime::UI::TextAnchor alignment;
        bool rightAligned;
    } cases[] = {
        {"English", Runtime::kArialMetricFontFile, Runtime::UI::TextAnchor::MiddleLeft, false},
        {"Arabic", Runtime::kDefaultFontFile, Runtime::UI::TextAnchor::MiddleRight, true},
        {"Japanese", Runtime::kJapaneseFontFile, Runtime::UI::TextAnchor::MiddleLeft, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const Font font = LoadFont(c.fontFile);
        ASSERT_NE(font, nullptr);
        Core::Localization()->SetActiveLanguage(std::string_view(c.language));
        auto& label = AddLabel(c.language, font);
        label.Element().settings.alignment = c.alignment;
        label.SetText("tapToPlay");
        // The label shows the translation after bidirectional reordering, so the expected text
        // takes the same step.
        EXPECT_EQ(label.text(),
                  Core::Localization()->ApplyBiDi(Core::Localization()->GetString("tapToPlay")));
        EXPECT_NE(label.text(), "tapToPlay");

        // Every character shown is one the label's font has (the marks draw nothing).
        EXPECT_EQ(label.GetFont(), font);
        for (const char32_t ch : Runtime::DecodeUtf8(label.text()))
            if (ch != U'\u200F') {
                EXPECT_TRUE(font->HasGlyph(ch)) << static_cast<unsigned>(ch);
            }

        const auto frame = Draw();
        // The picture is kept so that a failed check, which prints the path, can be looked at.
        const std::string file = testing::TempDir() + "label-" + c.language + ".png";
        EXPECT_TRUE(Runtime::WritePng(frame, file));
        // The box spans x 20..380 and y 110..190.
        const Ink ink = InkIn(frame, 20, 380, 110, 190);
        EXPECT_GT(ink.pixels, 300) << file;
        if (c.rightAligned) {
            // Right-aligned ink ends within 20 pixels of the edge at 380. Starting beyond 100
            // shows that the text does not simply fill the box.
            EXPECT_GT(ink.last, 360) << file;
            EXPECT_GT(ink.first, 100) << file;
        } else {
            EXPECT_LT(ink.first, 40) << file;
        }
        // Looks at the full width above the box, in rows 0 to 99.
        EXPECT_EQ(InkIn(frame, 0, 400, 0, 100).pixels, 0) << "ink outside the box: " << file;
        // The labels share one place on the canvas, so this one would otherwise show through in
        // the next frame.
        label.gameObject().SetActive(false);
    }
}

} // namespace
