#include "localization/LocalizationService.h"

#include "core/utility/FontUtility.h"
#include "runtime/text/FontLocator.h"
#include "tests/localization/LocalizationTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Liberation Sans (the face the configuration calls "Arial") has Latin letters but no kana.
const std::string kDocument = R"({"localization": {
  "languages": [{"name": "English"}, {"name": "Japanese"}, {"name": "German"}],
  "fontsConfiguration": [{"fontName": "Arial", "lineHeightOffset": 1, "unsupportedLanguages": ["German"]}],
  "languageTranslationsCollection": {
    "english": {"a": "Hello {0}!", "b": "{\u30D7\u30EC\u30A4} hidden in a placeholder", "c": "x}}y"},
    "japanese": {"a": "{{\u30D7}}"},
    "german": {"a": "Hallo"}
  }}})";

// The face under test is a second load of the default font's file: the same characters and name,
// but another object, so the font given back and the fallback can be told apart.
Velmora::Utility::FontUtility::Font FontUnderTest() {
    const auto file = Runtime::FindFontFile(Runtime::kArialMetricFontFile);
    return file ? Runtime::FontFace::Load(*file) : nullptr;
}

TEST(FontSupportTests, FontsAreJudgedByTheShownCharactersOfEveryTranslation) {
    Testing::LocalizationWorld world(kDocument);
    const auto font = FontUnderTest();
    ASSERT_NE(font, nullptr);
    const auto fallback = Velmora::Utility::FontUtility::DefaultFont();
    ASSERT_NE(fallback, nullptr);
    ASSERT_NE(font, fallback);
    Testing::LogCapture log;
    EXPECT_TRUE(world.service.ValidateFont(font, "English"));
    EXPECT_FALSE(world.service.ValidateFont(font, "Japanese"));
    EXPECT_TRUE(log.Contains("Unsupported character '\u30D7' (12503) in text \"{{\u30D7}}\""));
    EXPECT_FALSE(world.service.ValidateFont(font, "German")); // listed as unsupported for the font

    // Answers are kept per font and language: no second scan, no second warning.
    const auto warnings = log.Count("Unsupported character");
    EXPECT_FALSE(world.service.ValidateFont(font, "Japanese"));
    EXPECT_TRUE(world.service.ValidateFont(font, "English"));
    EXPECT_EQ(log.Count("Unsupported character"), warnings);

    // A font that shows the active language is kept; one that does not gives way to the default.
    EXPECT_EQ(world.service.ValidateFontForCurrentLanguage(font).get(), font.get());
    world.service.SetActiveLanguage(std::string_view("Japanese"));
    EXPECT_EQ(world.service.ValidateFontForCurrentLanguage(font).get(), fallback.get());
}

TEST(FontSupportTests, MissingArgumentsAreErrors) {
    Testing::LocalizationWorld world(kDocument);
    const Testing::ThrowingExceptions throwing;
    const auto font = Velmora::Utility::FontUtility::DefaultFont();
    EXPECT_THROW((void)world.service.FontSupportsLanguage(font, nullptr), Velmora::ArgumentException);
    EXPECT_THROW((void)world.service.FontSupportsLanguage(nullptr, world.service.ActiveLanguage()),
                 Velmora::ArgumentException);
}

} // namespace
