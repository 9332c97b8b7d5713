/*
 * Checks how text is matched against the characters a font can draw, and how a text with an
 * unsupported character moves to the default font. That default is state shared by the whole
 * process: it can be set, cleared and then loaded again on the next read. The fixture loads a real
 * system font and collects the log messages.
 */
#include "core/utility/FontUtility.h"

#include "runtime/base/Log.h"
#include "runtime/text/FontLocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Velmora::Utility::FontUtility;

class FontUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = Runtime::FindFontFile(Runtime::kDefaultFontFile);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // latin being loaded.
        ASSERT_TRUE(file) << "the default system font is not installed";
        latin = Runtime::FontFace::Load(*file);
        ASSERT_TRUE(latin);
        // Attached only after loading, so the log starts out empty for the tests.
        Runtime::SetLogSink(&Sink, this);
    }
    void TearDown() override { Runtime::SetLogSink(nullptr, nullptr); }
    static void Sink(Runtime::LogLevel, std::string_view message, void* self) {
        static_cast<FontUtilityTest*>(self)->log.emplace_back(message);
    }
    FontUtility::Font latin;
    std::vector<std::string> log;
};

TEST_F(FontUtilityTest, ControlCharactersPassWithoutAskingTheFont) {
    // These pass even with no font at all. The list goes beyond control characters: the no-break
    // space U+00A0 and the quotation mark U+2019 are in it too.
    for (const char32_t c : {U'\t', U'\n', U'\r', U'\x7F', U'\xA0', U'\u2019'})
        EXPECT_TRUE(FontUtility::FontHasCharacter(nullptr, c)) << static_cast<int>(c);
    EXPECT_FALSE(FontUtility::FontHasCharacter(nullptr, U'a'));
    EXPECT_TRUE(FontUtility::FontHasCharacter(latin, U'a'));
    EXPECT_FALSE(FontUtility::FontHasCharacter(latin, U'\uE000')); // private use: no glyph
}

TEST_F(FontUtilityTest, AMissingCharacterFallsBackToTheDefaultFontWithOneWarning) {
    const auto fallback = FontUtility::DefaultFont();
    EXPECT_EQ(FontUtility::ValidateText(latin, "Plain text\n"), latin);
    EXPECT_TRUE(log.empty());
    // Two characters are unsupported, but only the first is reported. Its code is printed in
    // decimal: U+E000 is 57344.
    EXPECT_EQ(FontUtility::ValidateText(latin, "a\xEE\x80\x80 b\xEE\x80\x81"), fallback);
    EXPECT_EQ(log,
              std::vector<std::string>{"Unsupported character \xEE\x80\x80 (57344) in text \"a\xEE\x80\x80 "
                                       "b\xEE\x80\x81\""});
}

TEST_F(FontUtilityTest, TheDefaultFontIsLoadedAgainAfterItWasCleared) {
    FontUtility::DefaultFont(latin);
    EXPECT_EQ(FontUtility::DefaultFont(), latin);
    // Clearing also keeps the font set above from staying the default for later tests.
    FontUtility::DefaultFont(nullptr);
    const auto loaded = FontUtility::DefaultFont();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->File().filename(), Runtime::kArialMetricFontFile);
}

} // namespace
