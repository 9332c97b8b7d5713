/*
 * Checks the way from JSON text into a PropertyTree and back. Scalars become leaves that hold
 * their text and a kind, while objects and arrays become sub-trees, with array elements stored
 * under their index. The two groups are held apart, so the writer puts scalars first and the order
 * between the groups is lost. RoundTrip joins both directions, ErrorOf turns a parse failure into
 * its message, and Describe spells out a tree so that two can be compared.
 */
#include "core/json/JsonParser.h"

#include "core/json/InvalidJsonFormatException.h"
#include "core/json/JsonProperty.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Velmora::PropertyTree;
using namespace Velmora::Serialization::Json;

std::string RoundTrip(std::string_view json) {
    return JsonParser::GetJsonFromPropertyTree(*JsonParser::ParseJsonToPropertyTree(json));
}

// Gives a marker text when parsing succeeds, so that a comparison with an expected message fails
// with something readable.
std::string ErrorOf(std::string_view json) {
    try {
        (void)JsonParser::ParseJsonToPropertyTree(json);
    } catch (const InvalidJsonFormatException& error) {
        return error.Message();
    }
    return "no error";
}

TEST(JsonParserTest, ObjectsArraysAndKinds) {
    const auto tree = JsonParser::ParseJsonToPropertyTree(
        R"( { "s" : "a\"b\\c\/d\n\u00e9\ud83d\ude00", "n": -1.5e3, "t": true, "z": null, "q": "null",
              "list": [1, "two", {"x": 2}, [3]], "empty": {} } )");
    ASSERT_TRUE(tree);
    const struct {
        const char* key;
        const char* text;
        JsonObjectType kind;
    } leaves[] = {
        {"s", "a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80", JsonObjectType::String},
        {"n", "-1.5e3", JsonObjectType::Number},
        {"t", "true", JsonObjectType::Boolean},
        {"z", "null", JsonObjectType::Null},
        {"q", "null", JsonObjectType::String},
    };
    for (const auto& leaf : leaves) {
        const auto cell = tree->GetProperty(leaf.key);
        ASSERT_TRUE(cell) << leaf.key;
        EXPECT_EQ(cell->Value(), leaf.text) << leaf.key;
        EXPECT_EQ(JsonParser::KindOf(*cell), leaf.kind) << leaf.key;
    }
    const auto list = tree->GetPropertyTree("list");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->HasSequentialLayout());
    // Scalars and sub-trees share one count of positions: 1 and "two" take 0 and 1, the object 2
    // and the inner array 3. A slash in a path steps into a sub-tree.
    EXPECT_EQ(list->GetProperty("0")->Value(), "1");
    EXPECT_EQ(list->GetProperty("1")->Value(), "two");
    EXPECT_EQ(list->GetProperty("2/x")->Value(), "2");
    EXPECT_EQ(list->GetProperty("3/0")->Value(), "3");
    EXPECT_TRUE(tree->GetPropertyTree("empty"));
    EXPECT_TRUE(JsonParser::ParseJsonToPropertyTree("")->Properties().Empty());
}

// Leaves keep the text they were read from, so 1.50 is not shortened to 1.5. Scalars move forward
// in arrays as well, which gives the elements after an object or array new positions.
TEST(JsonParserTest, WriterPutsScalarsFirstAndKeepsKinds) {
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {R"({"a":{"b":1},"c":"x"})", R"({"c":"x","a":{"b":1}})"},
        {R"([1,{"x":2},3])", R"([1,3,{"x":2}])"},
        {R"({"n":1.50,"s":"1.50","z":null,"q":"null","b":false})",
         R"({"n":1.50,"s":"1.50","z":null,"q":"null","b":false})"},
        {R"({"k\"ey":"v\u2028"})", R"({"k\"ey":"v\u2028"})"},
        {"{}", "{}"},
        {"[]", "[]"},
        {R"({"a":1,})", R"({"a":1})"},    // a comma after the last member is accepted
        {R"({"a":01})", R"({"a":"01"})"}, // no number: a String leaf (logged), quoted from then on
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundTrip(c.input), c.output) << c.input;

    // A property added by hand has no kind from the parser, and is written as a string even when
    // it looks like a number.
    PropertyTree plain;
    plain.AddProperty("v", "12");
    EXPECT_EQ(JsonParser::GetJsonFromPropertyTree(plain), R"({"v":"12"})");
}

// Past a dozen members an object's keys are checked through a hash set; the writer appends to the
// text it is given.
TEST(JsonParserTest, LargeObjectsKeepTheirOrderAndRefuseRepeatedKeys) {
    std::string members;
    std::string scalars;
    std::string trees;
    for (int i = 0; i < 20; ++i) {
        const std::string key = "\"k" + std::to_string(i) + "\":";
        // Multiples of three become objects, so k0, k3 and on to k18 make 7 sub-trees among 13
        // scalars, mixed in the input but grouped in the expected text.
        const std::string value = i % 3 == 0 ? "{\"x\":" + std::to_string(i) + "}" : std::to_string(i);
        members += (i ? "," : "") + key + value;
        (i % 3 == 0 ? trees : scalars) += key + value + ",";
    }
    const std::string written = "{" + scalars + trees.substr(0, trees.size() - 1) + "}";
    EXPECT_EQ(RoundTrip("{" + members + "}"), written);

    std::string out = "prefix:";
    JsonParser::AppendJson(out, *JsonParser::ParseJsonToPropertyTree("{" + members + "}"));
    EXPECT_EQ(out, "prefix:" + written);

    // A key may not come back in the other group either: k2 is a number at first and an object
    // when repeated.
    for (const char* repeat : {R"("k4":1)", R"("k2":{"y":1})", R"("k19":"a")"})
        EXPECT_NE(ErrorOf("{" + members + "," + repeat + "}").find("The key '"), std::string::npos) << repeat;

    std::string array = "[";
    for (int i = 0; i < 30; ++i)
        array += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(RoundTrip(array + "]"), array + "]");
}

// A token that breaks the number grammar, for instance by a leading zero or a missing digit, is
// kept letter for letter, and the parse goes on.
TEST(JsonParserTest, BareTokensThatAreNoNumbersBecomeStrings) {
    for (const char* token : {"01", "1.", ".5", "+1", "1e", "1e+", "yes"}) {
        const auto tree = JsonParser::ParseJsonToPropertyTree(std::string("[") + token + "]");
        EXPECT_EQ(JsonParser::KindOf(*tree->GetProperty("0")), JsonObjectType::String) << token;
        EXPECT_EQ(tree->GetProperty("0")->Value(), token);
    }
    for (const char* token : {"1e5", "-0.5", "0"})
        EXPECT_EQ(JsonParser::KindOf(
                      *JsonParser::ParseJsonToPropertyTree(std::string("[") + token + "]")->GetProperty("0")),
                  JsonObjectType::Number)
            << token;
}

// Positions count from 0, and the excerpt starts at most ten characters earlier: the error at 30
// shows the text from 20 on. Text that ends too early is reported at its length, so {"a":1 gives
// 6. A repeated key is reported after its value, which is why {"a":1,"a":2} gives 12, the closing
// brace.
TEST(JsonParserTest, MalformedTextGivesFormatErrorsWithExcerpts) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"a":1 "b":2})",
         R"(JSON error at '7' '{"a":1 "b":2}': Read a '"' character, but currently parsing unenquoted value, this is not allowed!)"},
        {R"({"a" 1})",
         R"(JSON error at '5' '{"a" 1}': Read a '1' character, but because currently not parsing neither key, nor value, this is not allowed.)"},
        {R"({:1})", R"(JSON error at '1' '{:1}': Read a ':' character, but there is no key before it.)"},
        {"[1,]", "JSON error at '3' '[1,]': Read a ']' character, but there is no value before it."},
        {R"({"a":})",
         R"(JSON error at '5' '{"a":}': Read a '}' character, but there is no value before it.)"},
        {R"({"a":"\x"})", R"(The incoming character 'x' (120) is not a valid escaped character!)"},
        {R"({"a":"\u12)", R"(The incoming unicode sequence '0x12' can not be parsed to an integer!)"},
        {R"({"a":"\uzzzz"})", R"(The incoming unicode sequence '0xzzzz' can not be parsed to an integer!)"},
        {R"({"a":[1,2)",
         R"(JSON error at '9' '{"a":[1,2': The text ends inside a container that is not closed.)"},
        {R"({"a":1)", R"(JSON error at '6' '{"a":1': The text ends inside a container that is not closed.)"},
        {R"({"a":1,"a":2})",
         R"(JSON error at '12' 'a":1,"a":2}': The key 'a' is used twice in one object, this is not allowed.)"},
        {R"({"a":1,{"b":2}})",
         R"(JSON error at '7' '{"a":1,{"b":2}}': Read a '{' character, but there is no key before it.)"},
        {R"([[1][2]])",
         R"(JSON error at '4' '[[1][2]]': Read a '[' character, but there is no key before it.)"},
        {R"({"long key of some length": 1 "x"})",
         R"(JSON error at '30' 'ength": 1 "x"}': Read a '"' character, but currently parsing unenquoted value, this is not allowed!)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.json), c.message) << c.json;
}

// Exactly MaxDepth open arrays are still accepted. Far deeper text must end in a format error that
// callers can catch, unlike a stack overflow.
TEST(JsonParserTest, NestingDeeperThanTheLimitIsAFormatError) {
    const std::string ok = std::string(JsonParser::MaxDepth, '[') + std::string(JsonParser::MaxDepth, ']');
    EXPECT_NO_THROW((void)JsonParser::ParseJsonToPropertyTree(ok));
    const std::string deep = std::string(100000, '[');
    EXPECT_THROW((void)JsonParser::ParseJsonToPropertyTree(deep), InvalidJsonFormatException);
}

TEST(JsonParserTest, ExcerptIsClampedToWholeCharacters) {
    const std::string json = "{\"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\":1 \"";
    const std::string message = ErrorOf(json);
    EXPECT_NE(message.find("currently parsing unenquoted value"), std::string::npos);
    const auto excerpt =
        message.substr(message.find("' '") + 3, message.find("': ") - message.find("' '") - 3);
    // A UTF-8 continuation byte has 10 as its top two bits. The letter in the key is C3 A9: an
    // excerpt starting at C3 gives C0 here and passes, one starting at A9 gives 80 and fails.
    EXPECT_NE(static_cast<unsigned char>(excerpt.front()) & 0xC0, 0x80u) << message;
}

// Every key, kind and value of a tree, sub-trees nested, in stored order.
std::string Describe(const PropertyTree& tree) {
    // The bracket tells an array from an object with the keys 0, 1 and so on, and the kind tells
    // the string "1" from the number 1; values alone would hide both.
    std::string out = tree.HasSequentialLayout() ? "[" : "{";
    for (const auto& [key, cell] : tree.Properties())
        out += key + "=" + std::to_string(static_cast<int>(JsonParser::KindOf(*cell))) + ":" + cell->Value() + ";";
    for (const auto& [key, sub] : tree.PropertyTrees())
        out += key + "=" + Describe(*sub) + ";";
    return out + (tree.HasSequentialLayout() ? "]" : "}");
}

// The one-pass reader of strict text and the lenient reader build the same tree, and the lenient
// reader alone decides on text outside the strict form.
TEST(JsonParserTest, TheStrictAndTheLenientReaderBuildTheSameTree) {
    const char* documents[] = {
        R"({"a":1,"b":"x","c":[true,false,null,{"d":[]}],"e":{}})",
        " \t\r\n[ 0 , -0.5e+10 , 1E3 , \"\" , [ ] , { } ] trailing",
        R"({"esc":"\"\\\/\b\f\n\r\t\u0041\u00e9\ud83d\ude00","lone":"\ud800x\udc00","k\u00e9y":2})",
        R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,"k11":11,"k12":{},"k13":[13]})",
        "{\"raw\":\"tab\there \xE6\x97\xA5\"}",
        R"([[[[1]]],[2,[3,{"x":[4]}]]])",
        // Outside the strict form: read by the lenient reader only.
        R"({"a":1,})",
        R"({"a":01,"b":1.5e,"c":abc,"d":- 1})",
        "{\"a\":1\xC2\xA0,\"b\":\xE3\x80\x80 2}",
        R"({"a":1 2,"b":tru})",
        R"([1}  )",
    };
    for (const char* json : documents) {
        const auto both = JsonParser::ParseJsonToPropertyTree(json);
        const auto lenient = JsonParser::ParseWithLenientReader(json);
        EXPECT_EQ(Describe(*both), Describe(*lenient)) << json;
    }
    std::size_t end = 0;
    (void)JsonParser::ParseJsonToPropertyTree("  {\"a\":[1]}  {", 0, end);
    // The offset is that of the closing brace itself, not one past it: two spaces and the eight
    // characters {"a":[1] come before it. The open brace further on is not read.
    EXPECT_EQ(end, 10u);
    EXPECT_EQ(ErrorOf(R"({"a":1,"a":2})"),
              "JSON error at '12' 'a\":1,\"a\":2}': The key 'a' is used twice in one object, this is not allowed.");
}

// Parsed maps keep their entries in the document's blocks until their first change; changed,
// copied or outliving their document, they stay whole.
TEST(JsonParserTest, ParsedTreesStayWholeWhenChangedCopiedOrKeptPastTheirDocument) {
    auto tree = JsonParser::ParseJsonToPropertyTree(R"({"a":"1","b":"a value longer than small text","t":{"x":[1,2]}})");
    const auto cell = tree->GetProperty("b");
    const auto sub = tree->GetPropertyTree("t");
    PropertyTree copy;
    // Copies the entries but not the cells: later changes to tree do not show in copy, yet both
    // hold the same cell under b.
    copy.Properties(tree->Properties());
    tree->AddProperty("c", "3");
    EXPECT_TRUE(tree->RemoveProperty("a"));
    EXPECT_TRUE(sub->GetPropertyTree("x")->RemoveProperty("0"));
    tree.reset();
    EXPECT_EQ(cell->Value(), "a value longer than small text");
    // Removing element 0 does not renumber the rest, so 2 stays under x/1.
    EXPECT_EQ(sub->GetProperty("x/1")->Value(), "2");
    EXPECT_FALSE(sub->ContainsKey("x/0"));
    // Two, since a and b were copied before the changes and t is a sub-tree, not a property.
    ASSERT_EQ(copy.Properties().Size(), 2u);
    EXPECT_EQ(copy.GetProperty("a")->Value(), "1");
    EXPECT_EQ(copy.GetProperty("b"), cell);
}

} // namespace
