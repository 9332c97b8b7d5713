/*
 * Checks that registered C++ types are written to JSON and read back, with a PropertyTree as the
 * form in between. The fixture fills one type registry, and that description, not the C++
 * declarations, decides which fields appear, in what order, under which key and in which form.
 * Reading creates an instance, finds a field for a key, converts the value and places it; a type
 * name in the data can select a subclass. Some fields are marked as generic: these are written
 * from data trees kept by the root object, not from its members. The later tests call single
 * reader and utility steps directly.
 */
#include "core/json/Json.h"

#include "core/config/SerializedConfigNode.h"
#include "core/diagnostics/Exceptions.h"
#include "core/json/ICustomJsonSerialization.h"
#include "core/json/JsonAttributes.h"
#include "core/json/JsonHttpContent.h"
#include "core/json/JsonUtility.h"
#include "core/reflection/CoreTypes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::Serialization::Json;

enum class Kind : std::int32_t { Zero = 0, One = 1, Two = 2 };
enum class Access : std::int32_t { None = 0, Read = 1, Write = 2 };

struct Base {
    int baseValue = 5;
};
// The expected text of the first test is built from these defaults; the date is the one field it
// sets. Changing a default here breaks that text.
struct Example : Base {
    std::int32_t count = 3;
    float ratio = 0.5f;
    std::string label = "hi";
    std::vector<int> values{1, 2};
    std::map<std::string, bool> flags{{"x", true}};
    Kind kind = Kind::One;
    DateTime when{};
};

// Abstract, so the reader cannot create one from the declared type and needs a type name in the
// data.
struct Shape {
    virtual ~Shape() = default;
    virtual double Area() const = 0;
    std::string name;
};
struct Square : Shape {
    double Area() const override { return side * side; }
    double side = 1;
};
struct Circle : Shape {
    double Area() const override { return 3 * radius * radius; }
    double radius = 1;
};
struct Unrelated {
    int x = 0;
};

// Puts a polymorphic pointer in three places (list element, plain field, map value) beside a raw
// tree, since each place has its own reading path to check.
struct Drawing {
    std::vector<std::shared_ptr<Shape>> shapes;
    std::shared_ptr<Shape> main;
    std::map<Kind, std::shared_ptr<Shape>> byKind;
    std::shared_ptr<PropertyTree> extra;
};

struct Scalars {
    char16_t letter = u'A';
    char16_t control = 7;
    // Like control, this is a code below 32. The pair shows the same kind of value written as a
    // bare number and, through its attribute, as an escaped string.
    char16_t quotedControl = 3;
    double precise = 0.1;
    float big = 123456789.0f;
    Access access = Access::None;
    Access named = Access::None;
    std::string text = "t";
    TimeSpan span{};
    // Not zero, so the test can tell a field left alone from one that was reset or overwritten
    // with 1.
    std::int64_t hidden = 9;
    std::int64_t secret = 0;
    std::int32_t renamed = 0;
    std::int32_t generic = 0;
};

// Takes over its own JSON form. It is registered without fields, so what is written comes from
// Serialize alone, and the tree given to Deserialize must have the key v.
struct Custom : ICustomJsonSerialization, IDeserializationCallback {
    std::shared_ptr<PropertyTree> Serialize() const override {
        auto tree = std::make_shared<PropertyTree>();
        // The value is stored as text, which is why the JSON shows "12" in quotes.
        tree->AddProperty("v", std::to_string(value));
        return tree;
    }
    // std::stoi throws when the text does not start with a number.
    void Deserialize(const PropertyTree& tree) override { value = std::stoi(tree.GetProperty("v")->Value()); }
    void OnDeserialization() override { called = true; }
    int value = 0;
    bool called = false;
};

// The counterpart of Custom: an ordinary record whose fields the reader fills, after which it does
// run the callback.
struct Notified : IDeserializationCallback {
    void OnDeserialization() override { called = true; }
    int n = 0;
    bool called = false;
};

// A node that keeps its polymorphic fields in generic data of its own (registered without its
// node fields, so that only its own are written).
template <typename T> struct Boxed {
    T value{};
};

// The title is written from the member. The other four fields are registered as generic, so
// writing takes them from trees stored in the node under the field names.
struct Loadout : Config::SerializedConfigNode {
    std::string title = "t";
    std::shared_ptr<Shape> weapon;
    std::vector<std::shared_ptr<Shape>> extras;
    std::int32_t level = 0;
    Kind kind = Kind::Zero;

    [[nodiscard]] std::string Key() const override { return "loadout"; }
};

class JsonTest : public ::testing::Test {
protected:
    // The order of the Field calls is the order of the keys in the JSON, with the fields of a base
    // after those of the derived record. Moving a line here therefore changes the expected texts
    // below.
    JsonTest() {
        // This state lies outside the fixture object, so the destructor has to undo it before the
        // next test sets it up again.
        Exceptions::Initialize(nullptr);
        RegisterCoreTypes(types);
        types.Enum<Kind>("Game.Kind", "Game")
            .Member("Zero", Kind::Zero)
            .Member("One", Kind::One)
            .Member("Two", Kind::Two);
        types.Enum<Access>("Game.Access", "Game")
            .Member("None", Access::None)
            .Member("Read", Access::Read)
            .Member("Write", Access::Write)
            .Flags();
        types.Record<Base>("Game.Base", "Game").Field("baseValue", &Base::baseValue);
        types.Record<Example>("Game.Example", "Game")
            .Base<Base>()
            .Field("count", &Example::count)
            .Field("ratio", &Example::ratio)
            .Field("label", &Example::label)
            .Field("values", &Example::values)
            .Field("flags", &Example::flags)
            .Field("kind", &Example::kind)
            .Field("when", &Example::when);
        types.Record<Shape>("Game.Shape", "Game").Field("name", &Shape::name);
        // The former name is given without a module, and data can use it in that form alone.
        types.Record<Square>("Game.Square", "Game")
            .Base<Shape>()
            .Field("side", &Square::side)
            .FormerlyKnownAs("Game.Box");
        types.Record<Circle>("Game.Circle", "Game").Base<Shape>().Field("radius", &Circle::radius);
        types.Record<Unrelated>("Game.Unrelated", "Game").Field("x", &Unrelated::x);
        types.Record<Drawing>("Game.Drawing", "Game")
            .Field("shapes", &Drawing::shapes)
            .Field("main", &Drawing::main)
            .Field("byKind", &Drawing::byKind)
            .Field("extra", &Drawing::extra);
        // A public field is taken by default and a non-public one is not: hidden stays out, while
        // secret comes in through its attribute. Of the other attributes, one changes the form of
        // the value, one the key, and one sends the field to generic data.
        types.Record<Scalars>("Game.Scalars", "Game")
            .Field("letter", &Scalars::letter)
            .Field("control", &Scalars::control)
            .Field("quotedControl", &Scalars::quotedControl, SerializeToJsonAsStringAttribute{})
            .Field("precise", &Scalars::precise)
            .Field("big", &Scalars::big)
            .Field("access", &Scalars::access)
            .Field("named", &Scalars::named, SerializeToJsonAsStringAttribute{})
            .Field("text", &Scalars::text)
            .Field("span", &Scalars::span)
            .NonPublicField("hidden", &Scalars::hidden)
            .NonPublicField("secret", &Scalars::secret, SerializeFieldAttribute{})
            .Field("renamed", &Scalars::renamed, SerializeToJsonAsAttribute("alias"))
            .Field("generic", &Scalars::generic, GenericObjectAttribute{});
        // No Field calls, because the object reads and writes itself.
        types.Record<Custom>("Game.Custom", "Game")
            .Implements<ICustomJsonSerialization>()
            .Implements<IDeserializationCallback>();
        types.Record<Notified>("Game.Notified", "Game")
            .Implements<IDeserializationCallback>()
            .Field("n", &Notified::n);
        types.Of<std::vector<std::string>>();
        types.Of<std::vector<std::shared_ptr<Shape>>>();
        // None of the node's inherited fields are registered, so they stay out of the JSON. Being
        // declared a generic data provider is what sets it apart from Scalars, whose generic field
        // is left out when written.
        types.Record<Loadout>("Game.Loadout", "Game")
            .Implements<IGenericDataProvider>()
            .Field("title", &Loadout::title)
            .Field("weapon", &Loadout::weapon, GenericObjectAttribute{})
            .Field("extras", &Loadout::extras, GenericObjectAttribute{})
            .Field("level", &Loadout::level, GenericObjectAttribute{})
            .Field("kind", &Loadout::kind, GenericObjectAttribute{}, SerializeToJsonAsStringAttribute{});
    }
    ~JsonTest() override { Exceptions::Deinitialize(); }

    // GoogleTest builds a new fixture object for each test, so types that a test adds, such as the
    // Boxed record, do not reach the next one.
    TypeRegistry types;
};

TEST_F(JsonTest, WritesTheFieldsInOrderMostDerivedFirst) {
    Example example;
    // The last argument adds 5000 ticks below the second. The text has no place for them, so the
    // date read back is smaller by exactly that amount.
    ASSERT_TRUE(DateTime::FromParts(2021, 5, 6, 7, 8, 9, 5000, example.when));
    EXPECT_EQ(Json::SerializeToString(example, false, types),
              R"({"count":3,"ratio":0.5,"label":"hi","values":[1,2],"flags":{"x":true},"kind":1,)"
              R"("when":"2021-05-06T07:08:09","baseValue":5})");

    // The input differs from the written form on purpose of coverage: a quoted number for an int,
    // an enumeration member by name although it is written as 1, an unknown key that is skipped,
    // and no baseValue.
    const auto back = Json::DeserializeFromString<Example>(
        R"({"count":"7","ratio":2.5,"label":"a\tb","values":[3,4,5],"flags":{"y":false,"z":true},"kind":"Two",)"
        R"("when":"2021-05-06T07:08:09","unknown":1})",
        types);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 7);
    EXPECT_EQ(back->ratio, 2.5f);
    EXPECT_EQ(back->label, "a\tb");
    // The new instance starts with {1, 2} here and with x in flags. Reading replaces the contents
    // of both containers and does not add to them.
    EXPECT_EQ(back->values, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(back->flags, (std::map<std::string, bool>{{"y", false}, {"z", true}}));
    EXPECT_EQ(back->kind, Kind::Two);
    EXPECT_EQ(back->when.ticks, example.when.ticks - 5000);
    EXPECT_EQ(back->baseValue, 5); // no key: the new instance's value
}

TEST_F(JsonTest, SubclassesCarryTheirTypeAndReadBackAsThemselves) {
    Drawing drawing;
    auto square = std::make_shared<Square>();
    square->name = "sq";
    square->side = 2;
    // The null stands last when written, so its move to the front on reading becomes visible.
    drawing.shapes = {square, std::make_shared<Circle>(), nullptr};
    // The same object as the first shape. The JSON has no references between objects, so it is
    // written out in full in both places.
    drawing.main = square;
    // A map key is written by name, "Two", whereas an enumeration field without an attribute is
    // written as its number.
    drawing.byKind[Kind::Two] = std::make_shared<Circle>();
    drawing.extra = std::make_shared<PropertyTree>();
    drawing.extra->AddProperty("k", "v");
    const std::string json = Json::SerializeToString(drawing, false, types);
    // A type name is added where the object's type differs from the declared Shape. The Drawing
    // itself and the tree in extra carry none.
    EXPECT_EQ(
        json,
        R"({"shapes":[{"core_InstanceType":"Game.Square, Game","side":2,"name":"sq"},)"
        R"({"core_InstanceType":"Game.Circle, Game","radius":1,"name":""},null],)"
        R"("main":{"core_InstanceType":"Game.Square, Game","side":2,"name":"sq"},)"
        R"("byKind":{"Two":{"core_InstanceType":"Game.Circle, Game","radius":1,"name":""}},"extra":{"k":"v"}})");

    const auto back = Json::DeserializeFromString<Drawing>(json, types);
    ASSERT_TRUE(back);
    // Scalars (the null) come before objects; the elements of an abstract element type carry
    // their type.
    ASSERT_EQ(back->shapes.size(), 3u);
    // Written as square, circle, null; read as null, square, circle.
    EXPECT_FALSE(back->shapes[0]);
    ASSERT_TRUE(std::dynamic_pointer_cast<Square>(back->shapes[1]));
    EXPECT_EQ(std::dynamic_pointer_cast<Square>(back->shapes[1])->side, 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<Circle>(back->shapes[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Square>(back->main));
    EXPECT_EQ(back->extra->GetProperty("k")->Value(), "v");
    EXPECT_TRUE(std::dynamic_pointer_cast<Circle>(back->byKind.at(Kind::Two)));
}

TEST_F(JsonTest, DataNamedTypesMustBeRegisteredAndAssignable) {
    // A name is looked up with or without its module, and the version and culture parts after the
    // module do not hinder the match. Where no usable type is found, the declared Shape remains,
    // which is abstract, so no square results.
    const struct {
        const char* type;
        bool isSquare;
    } cases[] = {
        {"Game.Box, Game", false}, // the former name has no module part
        {"Game.Box", true},
        {"Game.Square, Game, Version=1.0.0.0, Culture=neutral", true},
        {"Game.Unrelated, Game", false}, // registered, but not a Shape: the declared type
        {"System.Diagnostics.Process, System", false},
    };
    for (const auto& c : cases) {
        const auto drawing = Json::DeserializeFromString<Drawing>(
            std::string(R"({"main":{"core_InstanceType":")") + c.type + R"(","side":3,"name":"n"}})", types);
        // A refused type name does not fail the read; the Drawing is still returned.
        ASSERT_TRUE(drawing) << c.type;
        // A cast of a null pointer gives null, so a missing object and one of another class both
        // count as no square.
        EXPECT_EQ(std::dynamic_pointer_cast<Square>(drawing->main) != nullptr, c.isSquare) << c.type;
    }
    // The declared type of a top-level read that names an unrelated type stays in force.
    const auto square = Json::DeserializeFromString<Square>(
        R"({"core_InstanceType":"Game.Unrelated, Game","side":4})", types);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->side, 4);
    // A tree read as a property tree is the tree itself.
    const auto tree = Json::GetPropertyTreeFromJson(R"({"core_InstanceType":"Game.Square, Game"})");
    // Shared pointers compare by address, so this demands the same tree and not an equal copy. The
    // type name inside it is not acted on.
    EXPECT_EQ(Json::DeserializeFromPropertyTree<PropertyTree>(tree, types), tree);
}

TEST_F(JsonTest, ScalarRulesMarkersAndNullByKind) {
    Scalars scalars;
    // 3 is Read and Write together. Both fields get it, so the text shows it once as a number and
    // once as a list of names.
    scalars.access = static_cast<Access>(3);
    scalars.named = static_cast<Access>(3);
    // 90 seconds, written as 00:01:30.
    scalars.span = TimeSpan{TimeSpan::TicksPerSecond * 90};
    scalars.renamed = 4;
    const std::string json = Json::SerializeToString(scalars, false, types);
    // Neither hidden nor generic appears, and renamed goes under its alias. A character is written
    // as its code, so A is 65.
    EXPECT_EQ(
        json,
        "{\"letter\":65,\"control\":7,\"quotedControl\":\"\\u0003\",\"precise\":0.1,\"big\":1.234568E+08,"
        "\"access\":3,\"named\":\"Read, "
        "Write\",\"text\":\"t\",\"span\":\"00:01:30\",\"secret\":0,\"alias\":4}");

    // The field big is not compared afterwards: seven digits keep 123456800 of the original
    // 123456789, so it does not survive the round trip exactly.
    const auto back = Json::DeserializeFromString<Scalars>(json, types);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->letter, u'A');
    EXPECT_EQ(back->control, char16_t{7});
    EXPECT_EQ(back->quotedControl, char16_t{3});
    EXPECT_EQ(back->named, static_cast<Access>(3));
    EXPECT_EQ(back->span.ticks, scalars.span.ticks);
    EXPECT_EQ(back->renamed, 4);

    // The values here are unfit for their fields in different ways. A failed conversion does not
    // end the read; the remaining keys are still handled.
    const auto nulls = Json::DeserializeFromString<Scalars>(
        R"({"text":null,"letter":"7","precise":"abc","hidden":1,"access":"Nope","named":99})", types);
    ASSERT_TRUE(nulls);
    // The member starts as "t", so an explicit null does overwrite it, unlike a missing key.
    EXPECT_EQ(nulls->text, "");
    EXPECT_EQ(nulls->letter, u'7');
    EXPECT_EQ(nulls->precise, 0.0); // does not convert: logged, zero
    EXPECT_EQ(nulls->hidden, 9);    // not serializable: untouched
    EXPECT_EQ(nulls->access, Access::None);
    // No member or combination of members has the value 99, yet a number is taken as it is.
    EXPECT_EQ(nulls->named, static_cast<Access>(99));
    const auto quoted = Json::DeserializeFromString<Scalars>(R"({"text":"null"})", types);
    EXPECT_EQ(quoted->text, "null");
    // In a list of strings the null becomes the text "null", the same as the quoted one, whereas
    // the null for a string field above gave an empty string.
    const auto list = Json::DeserializeFromString<std::vector<std::string>>(R"(["a",null,"null"])", types);
    EXPECT_EQ(*list, (std::vector<std::string>{"a", "null", "null"}));
}

TEST_F(JsonTest, ListsTakeScalarsBeforeObjects) {
    // There are no scalars among these elements, so the objects keep their order.
    const auto shapes = Json::DeserializeFromString<std::vector<std::shared_ptr<Shape>>>(
        R"([{"core_InstanceType":"Game.Circle, Game","radius":2},{"core_InstanceType":"Game.Square, Game"}])",
        types);
    ASSERT_TRUE(shapes);
    ASSERT_EQ(shapes->size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Circle>((*shapes)[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<Square>((*shapes)[1]));
    // The second argument turns on the indented layout; without it the text has no spaces or line
    // breaks.
    EXPECT_EQ(Json::SerializeToString(std::vector<std::string>{}, false, types), "[]");
    EXPECT_EQ(Json::SerializeToString(Unrelated{}, true, types), "{\n\t\"x\": 0\n}");
}

TEST_F(JsonTest, CustomSerializationAndTheAfterReadCallback) {
    Custom custom;
    custom.value = 12;
    EXPECT_EQ(Json::SerializeToString(custom, false, types), R"({"v":"12"})");
    const auto back = Json::DeserializeFromString<Custom>(R"({"v":"34"})", types);
    EXPECT_EQ(back->value, 34);
    EXPECT_FALSE(back->called); // custom objects return before the callback
    const auto notified = Json::DeserializeFromString<Notified>(R"({"n":2})", types);
    EXPECT_TRUE(notified->called);
    EXPECT_EQ(notified->n, 2);
}

TEST_F(JsonTest, ReaderMembersFindConvertSetAndPlace) {
    // The same arguments go through all the reader calls of this test, so what one call caches is
    // there for the next.
    JsonDeserializer::DeserializationArgs args;
    const TypeInfo& scalarsType = types.Of<Scalars>();
    // The lookup goes by the key in the JSON, here the alias, and returns the field whose C++ name
    // is renamed.
    const FieldRef* renamed = JsonDeserializer::GetFieldForKey("alias", scalarsType, args);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->field->name, "renamed");
    EXPECT_EQ(JsonDeserializer::GetFieldForKey("Alias", scalarsType, args), nullptr);  // exact case
    EXPECT_EQ(JsonDeserializer::GetFieldForKey("hidden", scalarsType, args), nullptr); // not selected
    // The three lookups concern one type, so they share one entry; the two that found nothing
    // added none.
    EXPECT_EQ(args.fieldCache.size(), 1u);

    Scalars scalars;
    JsonDeserializer::ParseAndSetFieldValue(*renamed, &scalars, scalarsType, "12", JsonObjectType::Number);
    EXPECT_EQ(scalars.renamed, 12);
    const FieldRef* text = JsonDeserializer::GetFieldForKey("text", scalarsType, args);
    ASSERT_NE(text, nullptr);
    // The text is the same in this call and the next one. The kind passed beside it decides
    // whether it is a word or a missing value.
    JsonDeserializer::ParseAndSetFieldValue(*text, &scalars, scalarsType, "null", JsonObjectType::String);
    EXPECT_EQ(scalars.text, "null");
    JsonDeserializer::ParseAndSetFieldValue(*text, &scalars, scalarsType, "null", JsonObjectType::Null);
    EXPECT_EQ(scalars.text, "");

    Testing::LogCapture log;
    // Starts at 5 so that the zero below must have been stored by the failed conversion.
    double number = 5;
    JsonDeserializer::GetSerializedValue(types.Of<double>(), "abc", "ratio", JsonObjectType::String, &number);
    EXPECT_EQ(number, 0.0);
    EXPECT_TRUE(log.Contains("Can't parse and match type for field: ratio with value 'abc'"));

    // An array keeps every element at its index; a list takes the scalars first.
    const auto mixed = Json::GetPropertyTreeFromJson(R"(["a",{"x":1},"c"])");
    // The old element has to disappear: the array is built anew from the tree and takes its
    // length, three.
    std::vector<std::string> array{"old"};
    JsonDeserializer::DeserializeArrayFromPropertyTree(types.Of<std::vector<std::string>>(), *mixed, &array,
                                                       types, args);
    // An object cannot become a string, so its place at index 1 holds an empty one. In the list
    // below the same empty string comes last, after both scalars.
    EXPECT_EQ(array, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(*Json::DeserializeFromPropertyTree<std::vector<std::string>>(mixed, types),
              (std::vector<std::string>{"a", "c", ""}));
    // A type without elements is reported in the log; no exception is expected here.
    Unrelated notAnArray;
    JsonDeserializer::DeserializeArrayFromPropertyTree(types.Of<Unrelated>(), *mixed, &notAnArray, types,
                                                       args);
    EXPECT_TRUE(log.Contains("Could not fetch array element type from array of type Game.Unrelated"));

    std::map<Kind, std::shared_ptr<Shape>> byKind;
    const TypeInfo& mapType = types.Of<std::map<Kind, std::shared_ptr<Shape>>>();
    JsonDeserializer::DeserializeDictionaryFromPropertyTree(
        *Json::GetPropertyTreeFromJson(R"({"One":{"core_InstanceType":"Game.Circle, Game","radius":2}})"),
        mapType, &byKind, types, args);
    ASSERT_EQ(byKind.size(), 1u);
    const auto circle = std::dynamic_pointer_cast<Circle>(byKind.at(Kind::One));
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->radius, 2);
    // The map still holds One from the read above, and "1" is the numeric form of that same key.
    // The call ends in an exception instead of replacing the circle.
    EXPECT_THROW(JsonDeserializer::DeserializeDictionaryFromPropertyTree(
                     *Json::GetPropertyTreeFromJson(R"({"1":null})"), mapType, &byKind, types, args),
                 ArgumentException);
}

TEST_F(JsonTest, GenericFieldsAreWrittenFromTheRootsGenericData) {
    Loadout loadout;
    // Nothing stored yet: objects are null, scalars their default.
    EXPECT_EQ(Json::SerializeToString(loadout, false, types),
              R"({"title":"t","weapon":null,"extras":null,"level":0,"kind":"Zero"})");

    auto gun = std::make_shared<Circle>();
    gun->name = "gun";
    gun->radius = 2;
    // The null element is reported when stored and not kept, so one square is written and one is
    // read back, although two elements were given.
    std::vector<std::shared_ptr<Shape>> extras{std::make_shared<Square>(), nullptr};
    const std::int32_t level = 4;
    const Kind kind = Kind::Two;
    Testing::LogCapture log;
    JsonUtility::SetGenericData(loadout, "weapon", &gun, types.Of<std::shared_ptr<Shape>>(), types);
    JsonUtility::SetGenericData(loadout, "extras", &extras, types.Of<std::vector<std::shared_ptr<Shape>>>(),
                                types);
    JsonUtility::SetGenericData(loadout, "level", &level, types.Of<std::int32_t>(), types);
    JsonUtility::SetGenericData(loadout, "kind", &kind, types.Of<Kind>(), types);
    // Storing generic data marks the node as changed.
    EXPECT_TRUE(loadout.isDirty);
    EXPECT_TRUE(log.Contains("Array element is null"));
    // A scalar is kept as text in a small tree of its own. Writing the node unpacks it again, so
    // the level appears below as the plain number 4.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*loadout.GetGenericData("level")),
              R"({"core_InstanceValue":"4"})");
    EXPECT_EQ(loadout.GetGenericData("weapon")->GetProperty("core_InstanceType")->Value(),
              "Game.Circle, Game");

    // The fields' own values do not count: the generic data does.
    loadout.weapon = std::make_shared<Square>();
    const std::string json = Json::SerializeToString(loadout, false, types);
    EXPECT_EQ(
        json,
        R"({"title":"t","weapon":{"core_InstanceType":"Game.Circle, Game","radius":2,"name":"gun"},)"
        R"("extras":[{"core_InstanceType":"Game.Square, Game","side":1,"name":""}],"level":4,"kind":"Two"})");

    // Read back as a plain object, the values land in the fields.
    const auto back = Json::DeserializeFromString<Loadout>(json, types);
    ASSERT_TRUE(back);
    const auto circle = std::dynamic_pointer_cast<Circle>(back->weapon);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->name, "gun");
    ASSERT_EQ(back->extras.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Square>(back->extras[0]));
    EXPECT_EQ(back->level, 4);
    EXPECT_EQ(back->kind, Kind::Two);

    // A node without a type name is null; a root that keeps no generic data leaves the field out.
    loadout.GetGenericData("weapon")->RemoveProperty("core_InstanceType");
    // The tree was altered in place, and the next write sees that: nothing is cached from the
    // earlier one.
    EXPECT_NE(Json::SerializeToString(loadout, false, types).find(R"("weapon":null)"), std::string::npos);
    // Cleared so that the message checked below can come from the following write alone.
    log.Clear();
    EXPECT_EQ(Json::SerializeToString(Scalars{}, false, types).find("generic"), std::string::npos);
    EXPECT_TRUE(log.Contains("Could not serialize generic data of the System.Int32"));
}

TEST_F(JsonTest, GenericDataHoldsWhatTheEngineDoesNotStore) {
    // Builds a field that has a type and nothing else, so the answer depends on the type and not
    // on attributes or visibility.
    const auto support = [&](const TypeInfo& type) {
        FieldInfo field;
        field.type = &type;
        return JsonUtility::GetSerializationSupportForField(field);
    };
    // Scalars, strings, plain records and lists of strings need no generic data. A pointer to a
    // polymorphic type, a list of such pointers and a map do.
    EXPECT_EQ(support(types.Of<std::int32_t>()), SerializationSupport::Engine);
    EXPECT_EQ(support(types.Of<std::string>()), SerializationSupport::Engine);
    EXPECT_EQ(support(types.Of<Unrelated>()), SerializationSupport::Engine);
    EXPECT_EQ(support(types.Of<std::vector<std::string>>()), SerializationSupport::Engine);
    EXPECT_EQ(support(types.Of<std::shared_ptr<Shape>>()), SerializationSupport::CoreGeneric);
    EXPECT_EQ(support(types.Of<std::vector<std::shared_ptr<Shape>>>()), SerializationSupport::CoreGeneric);
    EXPECT_EQ(support(types.Of<std::map<std::string, bool>>()), SerializationSupport::CoreGeneric);
    // A closed generic record (a value cell, say) is never generic data.
    types.GenericRecord<Boxed<std::string>>(types.GenericDefinition("Game.Boxed`1", "Game"),
                                            {&types.Of<std::string>()})
        .Field("value", &Boxed<std::string>::value);
    EXPECT_EQ(support(types.Of<Boxed<std::string>>()), SerializationSupport::None);
    EXPECT_TRUE(JsonUtility::IsValidJsonNumber("-0.5e3"));
    EXPECT_FALSE(JsonUtility::IsValidJsonNumber("01"));
}

TEST_F(JsonTest, MissingTreeOrTypeIsAnArgumentError) {
    EXPECT_THROW((void)Json::DeserializeFromPropertyTree<Example>(nullptr, types), ArgumentException);
    // Here the tree is valid and the type is the missing argument; the line above has it the other
    // way round.
    EXPECT_THROW((void)Json::DeserializeFromPropertyTree(nullptr, std::make_shared<PropertyTree>(), types),
                 ArgumentException);
    // The body is the compact form, without indentation, and the encoding name ends up in the
    // content type.
    const JsonHttpContent content(Unrelated{}, "utf-8", types);
    EXPECT_EQ(content.body, R"({"x":0})");
    EXPECT_EQ(content.ContentType(), "application/json; charset=utf-8");
}

} // namespace
