#include "localization/LocalizationService.h"

#include "runtime/base/Utf8.h"

#include <gtest/gtest.h>

namespace {

std::u32string CodePoints(std::string_view text) {
    return Runtime::DecodeUtf8(text);
}

// Visual order is what a left-to-right drawing loop places one after another; a right-to-left
// text carries its leading mark (U+200F) to its visual end.
TEST(BiDiTests, RightToLeftTextComesOutInVisualOrderWithTheMark) {
    const struct {
        const char* name;
        const char* logical;
        std::u32string visual;
    } cases[] = {
        {"hebrew word", "\u05E9\u05DC\u05D5\u05DD", U"\u05DD\u05D5\u05DC\u05E9\u200F"},
        {"hebrew words", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
         U"\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9\u200F"},
        // seen, lam-alef ligature, meem: joined forms
        {"arabic word", "\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3\u200F"},
        // marhaba, then Latin and digits that keep their own order inside the right-to-left line
        {"arabic with latin", "\u0645\u0631\u062D\u0628\u0627 ABC 12",
         U"ABC 12 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3\u200F"},
        {"latin first: no mark", "ABC \u05E9\u05DC\u05D5\u05DD", U"ABC \u05DD\u05D5\u05DC\u05E9"},
        {"latin only", "Hello", U"Hello"},
        {"empty", "", U""},
    };
    Velmora::Localization::LocalizationService service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodePoints(service.ApplyBiDi(c.logical)), c.visual);
        EXPECT_EQ(service.ApplyBiDi(c.logical), service.ApplyBiDi(c.logical, nullptr));
    }
}

} // namespace
