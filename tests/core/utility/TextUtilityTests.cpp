/*
 * Checks the casing of text under a culture's rules and the search for right-to-left letters in
 * UTF-8 text. Two tables feed parameterized tests, while the plain ones cover empty input, refused
 * arguments and malformed bytes. The malformed-text test also switches the error policy held by
 * Exceptions, which outlives a single test.
 */
#include "core/utility/TextUtility.h"

#include "core/diagnostics/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Velmora::Utility::TextCaseFormat;
using Velmora::Utility::TextUtility;

struct CaseCase {
    const char* text;
    TextCaseFormat format;
    const char* culture;
    const char* expected;
};

class CaseFormats : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseFormats, FollowTheCulturesRules) {
    const auto& c = GetParam();
    EXPECT_EQ(TextUtility::ToCase(c.text, c.format, c.culture), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaseFormats,
    ::testing::Values(
        CaseCase{"MiXeD  text", TextCaseFormat::Raw, "en", "MiXeD  text"},
        CaseCase{"straße", TextCaseFormat::UpperCase, "de-DE", "STRASSE"},
        CaseCase{"istanbul", TextCaseFormat::UpperCase, "tr-TR", "İSTANBUL"},
        CaseCase{"istanbul", TextCaseFormat::UpperCase, "en-US", "ISTANBUL"},
        CaseCase{"DİYARBAKIR", TextCaseFormat::LowerCase, "tr-TR", "diyarbakır"},
        CaseCase{"ΟΔΟΣ", TextCaseFormat::LowerCase, "el", "οδος"},
        CaseCase{"hELLO wORLD and mORE", TextCaseFormat::TitleCase, "en", "Hello World And More"},
        CaseCase{"  first ONE. second two  ", TextCaseFormat::SentenceCase, "en", "First one. Second two"},
        CaseCase{"one.two. three.", TextCaseFormat::SentenceCase, "en", "One.Two. Three."},
        CaseCase{"ilk. ikinci", TextCaseFormat::SentenceCase, "tr", "İlk. İkinci"}));

TEST(TextUtility, SentenceCaseEdgeCases) {
    EXPECT_EQ(TextUtility::ToSentenceCase("", ".", "en"), "");
    // Text of spaces alone comes back unchanged, although outer spaces around words are trimmed.
    EXPECT_EQ(TextUtility::ToSentenceCase("   ", ".", "en"), "   ");
    // The second full stop must not use up the capital that the first one made due.
    EXPECT_EQ(TextUtility::ToSentenceCase("a..b", ".", "en"), "A..B");
    EXPECT_EQ(TextUtility::ToSentenceCase("hi! you", "!", "en"), "Hi! You");
}

TEST(TextUtility, AnUnknownFormatIsRefused) {
    try {
        (void)TextUtility::ToCase("x", static_cast<TextCaseFormat>(9), "en");
        FAIL();
    } catch (const Velmora::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "format");
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind("Unsupported TextCaseFormat", 0), 0U);
    }
    EXPECT_EQ(
        TextUtility::GetNonWrappedVisualStringFromBdiString("abc", true, TextCaseFormat::UpperCase, "en"),
        "ABC");
}

struct DirectionCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    const char* text;
    bool rightToLeft;
};

class Directions : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(Directions, FindRightToLeftLetters) {
    EXPECT_EQ(TextUtility::IsAnyCharacterRightToLeft(GetParam().text), GetParam().rightToLeft);
}

// Letters decide, not the script: an Arabic-Indic digit has the bidirectional class AN and does
// not count, while the invisible right-to-left mark does.
INSTANTIATE_TEST_SUITE_P(
    Table, Directions,
    ::testing::Values(DirectionCase{"Empty", "", false},
                      DirectionCase{"LatinAndDigits", "Level 12 of 30", false},
                      DirectionCase{"OneHebrewLetter", "score \xD7\x90", true}, // U+05D0
                      DirectionCase{"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", true},
                      DirectionCase{"ArabicIndicDigitOnly", "\xD9\xA3", false},  // U+0663, AN
                      DirectionCase{"RightToLeftMark", "a\xE2\x80\x8F", true},   // U+200F
                      DirectionCase{"PresentationForm", "\xEF\xBB\xBC", true},   // U+FEFC
                      DirectionCase{"JustAboveForms", "\xEF\xBB\xBD", false},    // U+FEFD
                      DirectionCase{"AbovePlaneZero", "\xF0\x90\xA4\x80", true}, // U+10900
                      DirectionCase{"Emoji", "\xF0\x9F\x98\x80", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextUtility, MalformedTextIsAnErrorAndNotRightToLeft) {
    // With the policy at "true" the decoding error is thrown; FF can occur nowhere in valid UTF-8.
    Velmora::Exceptions::Initialize(std::make_shared<Velmora::SmartProperty<std::string>>("true"));
    try {
        (void)TextUtility::IsAnyCharacterRightToLeft("a\xFF");
        FAIL();
    } catch (const Velmora::CoreException& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Exception in Right-To-Left text validation.\nOriginal string:\na\xFF\n"
                      "Hex string dump:\n61 FF\nInner exception:\n",
                      0),
                  0U);
    }
    Velmora::Exceptions::Initialize(std::make_shared<Velmora::SmartProperty<std::string>>("false"));
    // C3 lacks its continuation byte, but D7 90 after it is a whole Hebrew letter. The answer is
    // still false, so one bad byte decides for the whole text.
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("\xC3\xD7\x90"));
    Velmora::Exceptions::Initialize(std::shared_ptr<Velmora::SmartProperty<std::string>>{});
}

TEST(TextUtility, SingleCharacterTest) {
    const std::string text = "a\xD7\x90";
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat(text, 0));
    EXPECT_TRUE(TextUtility::IsCharacterRAndAlCat(text, 1));
    // Index 0 is already past the end of an empty text, which gives false instead of an error.
    EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("", 0));
}

} // namespace
