/*
 * Pins down the text that Format produces from composite formats of the form {index,width:spec}.
 * Single cases cover placement, escaping and types that aren't numbers, while two parameter tables
 * run number specs through a format string built around each spec. The last test covers the
 * failures, where a broken format and an index without an argument share one exception type but
 * carry different messages. Expected texts are exact, so a change of rounding, padding or digit
 * count shows up here.
 */
#include "core/text/Format.h"

#include "core/diagnostics/CoreException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using Velmora::Format;
using Velmora::FormatException;

// Has a free ToString in its own namespace, so Format prints the name. Plain below has none and
// prints its number, 1.
enum class Color : int { Red = 1, Green = 2 };
enum class Plain : int { One = 1 };
std::string ToString(Color color) {
    return color == Color::Red ? "Red" : "Green";
}

// Stands for class types that bring their text through a ToString member instead of a free
// function.
struct Named {
    std::string ToString() const { return "named"; }
};

TEST(Format, PlacesArgumentsByIndexAndEscapesBraces) {
    EXPECT_EQ(Format("{0} of {1}", 3, 10), "3 of 10");
    EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
    // Doubled braces are literals: "{{" gives "{", then {0} gives 7, then "}}" gives "}".
    EXPECT_EQ(Format("{{{0}}}", 7), "{7}");
    EXPECT_EQ(Format("no items"), "no items");
    // A positive width pads on the left, a negative one on the right.
    EXPECT_EQ(Format("{0,5}|{0,-5}|", "ab"), "   ab|ab   |");
    EXPECT_EQ(Format("{0,3}", "\xC3\xA9"), "  \xC3\xA9"); // width counts characters, not bytes
    // Blanks after the index and around the comma are accepted. The spec applies first (07), then
    // the width of 4 adds two blanks.
    EXPECT_EQ(Format("{0 , 4:D2}", 7), "  07");
}

TEST(Format, WritesValuesInTheInvariantCulture) {
    EXPECT_EQ(Format("{0} {1}", true, false), "True False");
    EXPECT_EQ(Format("{0}", 'x'), "x");
    // A null text and an empty optional both print as nothing and don't throw.
    EXPECT_EQ(Format("{0}", static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Format("{0}", std::optional<int>{}), "");
    EXPECT_EQ(Format("{0}|{1}", Color::Red, Plain::One), "Red|1");
    EXPECT_EQ(Format("{0}", Named{}), "named");
    EXPECT_EQ(Format("{0}", std::string("text")), "text");
    EXPECT_EQ(Format("{0}", -42LL), "-42");
    // The smallest 64-bit value has no positive counterpart in its type, so code that negates
    // first and then prints would overflow here.
    EXPECT_EQ(Format("{0}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// One row of the table: single picks the float overload, and an empty spec means the plain {0}.
struct NumberCase {
    double value;
    bool single;
    const char* spec;
    const char* expected;
};

class NumberFormats : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormats, MatchTheStandardForms) {
    const auto& c = GetParam();
    // The colon is added only with a spec: "F2" gives "{0:F2}", an empty one gives "{0}".
    const std::string format = std::string("{0") + (*c.spec ? ":" : "") + c.spec + "}";
    if (c.single)
        EXPECT_EQ(Format(format, static_cast<float>(c.value)), c.expected);
    else
        EXPECT_EQ(Format(format, c.value), c.expected);
}

// Without a spec a float keeps 7 significant digits and a double 15, as the two rows for 1/3 show.
// Halves round away from zero (2.5 with F0 gives 3), and a result that rounds to zero loses its
// minus sign (-0.001 with F2 gives 0.00).
INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormats,
    ::testing::Values(
        NumberCase{0.1, false, "", "0.1"}, NumberCase{0.1, true, "", "0.1"},
        NumberCase{1.0 / 3.0, true, "", "0.3333333"}, NumberCase{1.0 / 3.0, false, "", "0.333333333333333"},
        NumberCase{1e16, false, "", "1E+16"}, NumberCase{123456789.0, true, "", "1.234568E+08"},
        NumberCase{1.5e-7, false, "", "1.5E-07"}, NumberCase{0.0001, false, "", "0.0001"},
        NumberCase{-0.0, false, "", "0"}, NumberCase{100.0, false, "", "100"},
        NumberCase{std::nan(""), false, "", "NaN"}, NumberCase{-INFINITY, false, "", "-Infinity"},
        NumberCase{3.14159, false, "F2", "3.14"}, NumberCase{2.5, false, "F0", "3"},
        NumberCase{-0.001, false, "F2", "0.00"}, NumberCase{1234567.891, false, "N2", "1,234,567.89"},
        NumberCase{0.125, false, "P1", "12.5 %"}, NumberCase{12345.678, false, "E2", "1.23E+004"},
        NumberCase{12345.678, false, "e3", "1.235e+004"}, NumberCase{0.1f, true, "R", "0.1"},
        NumberCase{0.1, false, "R", "0.1"}, NumberCase{3.14159, false, "0.00", "3.14"},
        NumberCase{1234.5, false, "#,##0", "1,235"}, NumberCase{0.5, false, "0%", "50%"},
        NumberCase{7.0, false, "00", "07"}, NumberCase{0.25, false, "G2", "0.25"}));

struct IntegerCase {
    long long value;
    const char* spec;
    const char* expected;
};

class IntegerFormats : public ::testing::TestWithParam<IntegerCase> {};

// The cast to int matters for hexadecimal: -1 prints as eight F digits, the width of a 32-bit
// value.
TEST_P(IntegerFormats, MatchTheStandardForms) {
    const auto& c = GetParam();
    EXPECT_EQ(Format(std::string("{0:") + c.spec + "}", static_cast<int>(c.value)), c.expected);
}

// The digit count of D leaves out the sign, so -5 with D3 becomes -005. The case of the X also
// sets the case of the digits.
INSTANTIATE_TEST_SUITE_P(Table, IntegerFormats,
                         ::testing::Values(IntegerCase{5, "D3", "005"}, IntegerCase{-5, "D3", "-005"},
                                           IntegerCase{255, "X", "FF"}, IntegerCase{255, "x4", "00ff"},
                                           IntegerCase{-1, "X", "FFFFFFFF"}, IntegerCase{1234, "N0", "1,234"},
                                           IntegerCase{12, "F1", "12.0"}, IntegerCase{3, "P0", "300 %"},
                                           IntegerCase{42, "G", "42"}, IntegerCase{1500, "0.0", "1500.0"}));

TEST(Format, RejectsMalformedFormats) {
    // A blank before the index is an error, though one after it is allowed.
    for (const char* format : {"}", "a } b", "{", "{0", "{x}", "{0,}", "{0:{}", "{-1}", "{0,a}", "{ 0}"})
        EXPECT_THROW((void)Format(format, 1), FormatException) << format;
    // This format is well formed, but index 1 has no argument, which gets a message of its own.
    try {
        (void)Format("{1}", 1);
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Index (zero based) must be greater than or equal to zero and less than the "
                               "size of the argument list.");
    }
    try {
        (void)Format("}", 1);
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Input string was not in a correct format.");
    }
    // The braces are fine here. It is the unknown specifier that fails, once the integer is to be
    // written.
    EXPECT_THROW((void)Format("{0:Q}", 1), FormatException);
}

} // namespace
