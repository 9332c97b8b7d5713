/*
 * Pins how scalar values are written as text and which spellings are accepted back, then how JSON
 * strings are escaped, numbers checked and whole texts indented. Most tests run a table of inputs
 * through free functions; the enumeration test also builds a type registry of its own. Reading
 * takes more spellings than writing produces, so many cases check one direction alone. The parsers
 * return an optional, and an empty one means the text was refused.
 */
#include "core/json/JsonScalar.h"
#include "core/json/JsonText.h"

#include "core/numbers/Decimal.h"
#include "core/reflection/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Velmora;
using namespace Velmora::Serialization::Json;

// All is the union of the other bits (1 + 2 + 4 = 7), so 7 could be spelled as one name or as
// three; the enumeration test fixes which.
enum class Access : std::int32_t { None = 0, Read = 1, Write = 2, Execute = 4, All = 7 };
enum class Colour : std::uint8_t { Red = 1, Green = 2 };

// Trailing zeros are dropped, and the exponent form starts once the decimal exponent reaches the
// digit count or falls below -4. With seven digits 1234567 (exponent 6) stays plain while 1e7
// becomes 1E+07; 0.0001 stays plain while 0.00001 becomes 1E-05.
TEST(JsonScalarTest, FloatsInGeneralFormWithSevenOrFifteenDigits) {
    const struct {
        float single;
        const char* text;
    } singles[] = {
        {0.1f, "0.1"},
        {123456789.0f, "1.234568E+08"},
        {1234567.0f, "1234567"},
        {1e7f, "1E+07"},
        {0.00001f, "1E-05"},
        {0.0001f, "0.0001"},
        {-2.5f, "-2.5"},
        {0.0f, "0"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : singles)
        EXPECT_EQ(FormatSingle(c.single), c.text);
    EXPECT_EQ(FormatSingle(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatDouble(0.1), "0.1");
    EXPECT_EQ(FormatDouble(1.0 / 3.0), "0.333333333333333");
    // The exponent 15 equals the digit count of a double, so this is the first power of ten in
    // exponent form.
    EXPECT_EQ(FormatDouble(1e15), "1E+15");
}

TEST(JsonScalarTest, DatesAndTimeSpans) {
    DateTime date;
    ASSERT_TRUE(DateTime::FromParts(2021, 5, 6, 7, 8, 9, 1234567, date));
    EXPECT_EQ(FormatDateTime(date), "2021-05-06T07:08:09");
    const auto parsed = ParseDateTime("2021-05-06T07:08:09");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ticks, date.ticks - 1234567); // the fraction does not survive
    // Accepted forms beyond the written one: a date alone, a space for the T, no seconds, a
    // fraction with Z, month first with slashes, and an offset. The instant they give is not
    // checked here.
    for (const char* text : {"2021-05-06", "2021-05-06 07:08", "2021-05-06T07:08:09.5Z",
                             "05/06/2021 07:08:09", "2021-05-06T07:08:09+02:00"})
        EXPECT_TRUE(ParseDateTime(text)) << text;
    for (const char* text : {"2021-13-01", "2021-02-30", "yesterday", "2021-05-06T25:00", ""})
        EXPECT_FALSE(ParseDateTime(text)) << text;
    // 2000 is a leap year although it is divisible by 100, because it is also divisible by 400.
    DateTime leap;
    ASSERT_TRUE(DateTime::FromParts(2000, 2, 29, 23, 59, 59, 0, leap));
    EXPECT_EQ(FormatDateTime(leap), "2000-02-29T23:59:59");

    // Days and the seven-digit fraction appear when they are not zero, and one leading minus
    // covers the whole value: minus (2 days, 1 second, 5 ticks) gives -2.00:00:01.0000005.
    const struct {
        std::int64_t ticks;
        const char* text;
    } spans[] = {
        {0, "00:00:00"},
        {TimeSpan::TicksPerHour + 2 * TimeSpan::TicksPerMinute + 3 * TimeSpan::TicksPerSecond, "01:02:03"},
        {-(TimeSpan::TicksPerDay * 2 + TimeSpan::TicksPerSecond + 5), "-2.00:00:01.0000005"},
        {TimeSpan::TicksPerDay * 3 + TimeSpan::TicksPerMillisecond * 250, "3.00:00:00.2500000"},
    };
    for (const auto& c : spans) {
        EXPECT_EQ(FormatTimeSpan(TimeSpan{c.ticks}), c.text);
        const auto back = ParseTimeSpan(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->ticks, c.ticks) << c.text;
    }
    // A lone number counts days, and with four colon-separated parts the first is the days.
    EXPECT_EQ(ParseTimeSpan("2")->ticks, 2 * TimeSpan::TicksPerDay);
    EXPECT_EQ(ParseTimeSpan("1:02:03:04")->ticks, ParseTimeSpan("1.02:03:04")->ticks);
    for (const char* text : {"24:00:00", "1:60", "abc", "1.2.3", ""})
        EXPECT_FALSE(ParseTimeSpan(text)) << text;
}

TEST(JsonScalarTest, DecimalKeepsItsScale) {
    // The text keeps the digits it was given, so 1.50 does not shrink to 1.5, while an exponent is
    // worked into the scale: 2.5E-2 gives 0.025. The last input is split in two literals because a
    // hex escape takes in every hex digit that follows, and would swallow the 5.
    const struct {
        const char* input;
        const char* text;
    } cases[] = {
        {"1.50", "1.50"},
        {"-0.001", "-0.001"},
        {"(12)", "-12"},
        {"1,234.5", "1234.5"},
        {" +3 ", "3"},
        {"1e3", "1000"},
        {"2.5E-2", "0.025"},
        {"\xC2\xA4"
         "5",
         "5"},
    };
    for (const auto& c : cases) {
        const auto value = Decimal::Parse(c.input);
        ASSERT_TRUE(value) << c.input;
        EXPECT_EQ(value->ToString(), c.text) << c.input;
    }
    for (const char* text : {"", "abc", "1e", "--1", "99999999999999999999999999999999"})
        EXPECT_FALSE(Decimal::Parse(text)) << text;
}

TEST(JsonScalarTest, NumbersBooleansAndCharactersConvertLeniently) {
    EXPECT_EQ(ParseBoolean(" TRUE "), true);
    EXPECT_EQ(ParseBoolean("False"), false);
    // This asserts an empty optional, not the value false. A parsed false still holds a value,
    // which is why the line above compares with EXPECT_EQ.
    EXPECT_FALSE(ParseBoolean("yes"));
    EXPECT_EQ(ParseSigned(" -12 ", INT32_MIN, INT32_MAX), -12);
    EXPECT_EQ(ParseSigned("+7", INT32_MIN, INT32_MAX), 7);
    // One above INT32_MAX: the value is refused, not wrapped or clamped.
    EXPECT_FALSE(ParseSigned("2147483648", INT32_MIN, INT32_MAX));
    EXPECT_FALSE(ParseSigned("1.5", INT32_MIN, INT32_MAX));
    EXPECT_FALSE(ParseUnsigned("-1", UINT32_MAX));
    EXPECT_EQ(ParseFloating("1,000.5"), 1000.5);
    EXPECT_EQ(ParseFloating("(2)"), -2.0);
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(*ParseFloating("NaN")));
    EXPECT_EQ(ParseFloating("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseFloating("1e300"), 1e300);
    EXPECT_FALSE(ParseFloating("1.2.3"));

    // A bare number is the code; a quoted single character is itself (so codes 0-9 round-trip).
    EXPECT_EQ(ParseChar("65", JsonObjectType::Number), u'A');
    EXPECT_EQ(ParseChar("7", JsonObjectType::Number), char16_t{7});
    EXPECT_EQ(ParseChar("7", JsonObjectType::String), u'7');
    EXPECT_EQ(ParseChar("\xC3\xA9", JsonObjectType::String), u'\u00e9');
    // 65535 is the largest code a char16_t holds.
    EXPECT_FALSE(ParseChar("65536", JsonObjectType::Number));
}

TEST(JsonScalarTest, EnumerationsByNumberNameAndFlagList) {
    TypeRegistry types;
    const TypeInfo& access = types.Enum<Access>("Game.Access", "Game")
                                 .Member("None", Access::None)
                                 .Member("Read", Access::Read)
                                 .Member("Write", Access::Write)
                                 .Member("Execute", Access::Execute)
                                 .Member("All", Access::All)
                                 .Flags();
    const TypeInfo& colour =
        types.Enum<Colour>("Game.Colour", "Game").Member("Red", Colour::Red).Member("Green", Colour::Green);
    EXPECT_EQ(FormatEnumName(access, 3), "Read, Write");
    EXPECT_EQ(FormatEnumName(access, 7), "All");
    EXPECT_EQ(FormatEnumName(access, 0), "None");
    // 9 is 8 + 1 and no member has the bit 8, so the whole number is written instead of a partial
    // list.
    EXPECT_EQ(FormatEnumName(access, 9), "9");
    // Red and Green would make 3, but Colour is not registered with Flags, so no list is formed.
    EXPECT_EQ(FormatEnumName(colour, 3), "3");
    EXPECT_EQ(ParseEnum(access, "Read, Write"), 3);
    EXPECT_EQ(ParseEnum(access, "Write,Execute"), 6);
    EXPECT_EQ(ParseEnum(access, "42"), 42);
    // Names match by exact case, and one unknown name refuses the whole list.
    EXPECT_FALSE(ParseEnum(access, "read"));
    EXPECT_FALSE(ParseEnum(access, "Read, Nope"));

    Colour value = Colour::Red;
    EXPECT_TRUE(TryParseScalar(&value, colour, "Green", JsonObjectType::String));
    EXPECT_EQ(value, Colour::Green);
    // The last argument chooses between the number and the name.
    EXPECT_EQ(ScalarText(&value, colour, false), "2");
    EXPECT_EQ(ScalarText(&value, colour, true), "Green");
}

TEST(JsonTextTest, EscapesAndNumbers) {
    EXPECT_EQ(Escape("a\"b\\c\td/e"), "a\\\"b\\\\c\\td/e");
    EXPECT_EQ(Escape("\x0b\x01"), "\\u000b\\u0001");
    // Line separator and byte order mark are escaped although they are not control characters
    // below 32.
    EXPECT_EQ(Escape("x\xE2\x80\xA8y\xEF\xBB\xBFz"), "x\\u2028y\\ufeffz");
    EXPECT_EQ(Escape("\xC2\xAD\xC2\xA0"), "\\u00ad\xC2\xA0"); // soft hyphen escaped, no-break space kept
    EXPECT_EQ(Escape("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Escape(""), "");
    // Enquote adds the outer quotes and leaves the inner one as it is, so escaping is a separate
    // step.
    EXPECT_EQ(Enquote("a\"b"), "\"a\"b\"");

    for (const char* yes : {"1e5", "-0.5", "0", "10", "1.25E+3", "-0"})
        EXPECT_TRUE(IsValidJsonNumber(yes)) << yes;
    for (const char* no : {"01", "1.", ".5", "+1", "1e", "1e+", "", "-", "0x1", "1 "})
        EXPECT_FALSE(IsValidJsonNumber(no)) << no;
}

TEST(JsonTextTest, PrettyPrintLayout) {
    EXPECT_EQ(PrettyPrintJson(R"({"a":[1,2]})"), "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t]\n}");
    EXPECT_EQ(PrettyPrintJson("{}"), "{\n\t\n}");
    // Braces, commas and colons inside a string cause no line breaks. The scan has to tell an
    // escaped quote, which stays inside, from the quote after an escaped backslash, which ends the
    // string.
    EXPECT_EQ(PrettyPrintJson(R"({"k":"x,{\"y\":[]}\\"})"), "{\n\t\"k\": \"x,{\\\"y\\\":[]}\\\\\"\n}");
}

} // namespace
