/*
 * Checks the binary serializer against hand-written bytes, round trips, data of older types,
 * damaged data and queued saves. RegisterTypes describes the sample structs to a TypeRegistry, and
 * the serializer walks objects through that description. A stream holds a table of names, a table
 * of type names and then nested elements that refer to both by index; the helper Stream builds the
 * same layout for comparison. Reading matches members by name, which lets types change in between.
 * Async saves take their data during the call and deliver results when the main-thread queue is
 * pumped, so those tests pump it themselves.
 */
#include "core/serialization/BinarySerializer.h"

#include "core/diagnostics/Exceptions.h"
#include "core/json/JsonAttributes.h"
#include "core/serialization/BinaryEncoding.h"
#include "core/serialization/SerializationException.h"
#include "core/utility/ThreadUtility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Velmora::TypeRegistry;
using Velmora::Serialization::BinarySerializer;
using Velmora::Serialization::SerializationException;
using Bytes = std::vector<std::uint8_t>;

struct One {
    std::int32_t value = 0;
};
struct Node {
    std::int32_t id = 0;
};
struct Pair {
    std::shared_ptr<Node> first;
    std::shared_ptr<Node> second;
};
struct Bag {
    std::vector<std::int32_t> items;
};
struct Scores {
    std::map<std::string, std::int32_t> byName;
};
// The virtual destructor makes Animal polymorphic, which the dynamic_casts in the tests need.
struct Animal {
    virtual ~Animal() = default;
    std::int32_t legs = 0;
};
struct Dog : Animal {
    bool barks = false;
};
struct Pen {
    std::shared_ptr<Animal> animal;
};
enum class Mood : std::int32_t { Calm = 0, Angry = 2 };
// Beyond is 2^40, more than the 32 bits an enumeration is stored in.
enum class Huge : std::int64_t { Small = 1, Beyond = std::int64_t{1} << 40 };
struct Everything {
    bool flag = false;
    char16_t letter = u'\0';
    std::int8_t tiny = 0;
    std::uint8_t byte = 0;
    std::int16_t shortValue = 0;
    std::uint16_t ushortValue = 0;
    std::uint32_t uintValue = 0;
    std::int64_t longValue = 0;
    std::uint64_t ulongValue = 0;
    float single = 0;
    double real = 0;
    Velmora::Decimal money;
    std::string text = "default";
    Velmora::DateTime when;
    Velmora::TimeSpan span;
    Mood mood = Mood::Calm;
    int hidden = 0;  // not public, not marked: left out
    int kept = 0;    // not public, marked: written
    int skipped = 0; // public, NonSerialized: left out
    // Starts out non-null, so a test can see whether a stored null overwrites it.
    std::shared_ptr<Node> node = std::make_shared<Node>(Node{9});
    std::map<std::int32_t, std::vector<std::shared_ptr<Animal>>> herds;
};
struct WithHuge {
    Huge huge = Huge::Small;
};
// next can lead back to an earlier object, which is how the tests build cycles.
struct Linked {
    std::int32_t value = 0;
    std::shared_ptr<Linked> next;
};

// The types under their names of today, in one registry per test.
void RegisterTypes(TypeRegistry& types) {
    // The names given here go into the stream, and the order of the Field calls is the order in
    // which a type's own members are stored.
    types.Record<One>("Demo.One", "Tests").Field("value", &One::value);
    types.Record<Node>("Demo.Node", "Tests").Field("id", &Node::id);
    types.Record<Pair>("Demo.Pair", "Tests").Field("first", &Pair::first).Field("second", &Pair::second);
    types.Record<Bag>("Demo.Bag", "Tests").Field("items", &Bag::items);
    types.Record<Scores>("Demo.Scores", "Tests").Field("byName", &Scores::byName);
    types.Record<Animal>("Demo.Animal", "Tests").Field("legs", &Animal::legs);
    types.Record<Dog>("Demo.Dog", "Tests").Base<Animal>().Field("barks", &Dog::barks);
    types.Record<Pen>("Demo.Pen", "Tests").Field("animal", &Pen::animal);
    types.Enum<Mood>("Demo.Mood", "Tests").Member("Calm", Mood::Calm).Member("Angry", Mood::Angry);
    types.Enum<Huge>("Demo.Huge", "Tests").Member("Small", Huge::Small).Member("Beyond", Huge::Beyond);
    types.Record<WithHuge>("Demo.WithHuge", "Tests").Field("huge", &WithHuge::huge);
    types.Record<Linked>("Demo.Linked", "Tests").Field("value", &Linked::value).Field("next", &Linked::next);
    types.Record<Everything>("Demo.Everything", "Tests")
        .Field("flag", &Everything::flag)
        .Field("letter", &Everything::letter)
        .Field("tiny", &Everything::tiny)
        .Field("byte", &Everything::byte)
        .Field("shortValue", &Everything::shortValue)
        .Field("ushortValue", &Everything::ushortValue)
        .Field("uintValue", &Everything::uintValue)
        .Field("longValue", &Everything::longValue)
        .Field("ulongValue", &Everything::ulongValue)
        .Field("single", &Everything::single)
        .Field("real", &Everything::real)
        .Field("money", &Everything::money)
        .Field("text", &Everything::text)
        .Field("when", &Everything::when)
        .Field("span", &Everything::span)
        .Field("mood", &Everything::mood)
        .NonPublicField("hidden", &Everything::hidden)
        .NonPublicField("kept", &Everything::kept, Velmora::SerializeFieldAttribute{})
        .Field("skipped", &Everything::skipped, Velmora::NonSerializedAttribute{})
        .Field("node", &Everything::node)
        .Field("herds", &Everything::herds);
}

// Names and types tables of a stream, then its elements.
Bytes Stream(std::initializer_list<std::string> names, std::initializer_list<std::string> types, Bytes body) {
    // The count uses the number encoding with a one-byte value, so a table must have 1 to 255
    // entries. Text lengths are written as one varint byte, which holds up to 127.
    Bytes out{0x01, static_cast<std::uint8_t>(names.size())};
    const auto text = [&](const std::string& value) {
        // An empty text is just this 0; in the types table that entry serves as the missing type.
        if (value.empty()) {
            out.push_back(0);
            return;
        }
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    };
    for (const std::string& name : names)
        text(name);
    out.push_back(0x01);
    out.push_back(static_cast<std::uint8_t>(types.size()));
    for (const std::string& type : types)
        text(type);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class BinarySerializerTest : public ::testing::Test {
protected:
    BinarySerializerTest() {
        Velmora::Exceptions::Initialize(nullptr); // errors are thrown
        RegisterTypes(types);
    }
    ~BinarySerializerTest() override { Velmora::Exceptions::Deinitialize(); }

    // Declared before serializer, which is built from it: members are constructed in this order
    // and destroyed in reverse. Types that a test records later are visible to the serializer too.
    TypeRegistry types;
    BinarySerializer serializer{types};
};

// --- the stored layout, worked out by hand ---------------------------------------------------

TEST_F(BinarySerializerTest, RecordWithOneNumber) {
    // Indexes and counts are a size byte and then the value, so index 0 is a lone 0x00 and index 1
    // is 0x01, 0x01. The field's own value takes its full four bytes instead. Its type is the
    // empty entry because the field holds exactly its declared type.
    const Bytes expected = Stream({"Root", "value"}, {"Demo.One, Tests", ""},
                                  {0x02, 0x00, 0x00,               // Root: complex, name 0, type 0
                                   0x01, 0x01,                     // one member
                                   0x06, 0x01, 0x01, 0x01, 0x01,   // value: simple, name 1, missing type
                                   0x01, 0x07, 0x00, 0x00, 0x00}); // present, int32 7
    EXPECT_EQ(serializer.Serialize(One{7}), expected);
    EXPECT_EQ(serializer.Deserialize<One>(std::span<const std::uint8_t>(expected)).value, 7);
}

TEST_F(BinarySerializerTest, SharedObjectIsWrittenOnceAndReadAsOneInstance) {
    auto node = std::make_shared<Node>(Node{5});
    // The node is met under first and again under second, so it gets an id and the second place
    // holds just a reference to it. The id is 2 although no object in the stream carries 1, so a
    // reader can't assume that ids start at 1 or run without gaps.
    const Bytes expected = Stream({"Root", "first", "id", "second"}, {"Demo.Pair, Tests", ""},
                                  {0x02, 0x00, 0x00, 0x01, 0x02,             // Root met once: no id
                                   0x08, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, // first: complex with id 2
                                   0x01, 0x01,                               // one member
                                   0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x05, 0x00, 0x00, 0x00, // id = 5
                                   0x09, 0x01, 0x03, 0x01, 0x01, 0x01, 0x02}); // second: reference to 2
    EXPECT_EQ(serializer.Serialize(Pair{node, node}), expected);
    const Pair read = serializer.Deserialize<Pair>(std::span<const std::uint8_t>(expected));
    ASSERT_NE(read.first, nullptr);
    // Comparing the pointers shows that one instance was rebuilt, not two equal ones.
    EXPECT_EQ(read.first, read.second);
    EXPECT_EQ(read.first->id, 5);
}

TEST_F(BinarySerializerTest, ListStoresItsElementTypeOnceAndItemsWithoutType) {
    // The element type is named once for the list, and each item then points to the empty name and
    // the missing type. 300 is 0x012C, which gives the bytes 0x2C, 0x01, 0x00, 0x00.
    const Bytes expected =
        Stream({"Root", "items", ""}, {"Demo.Bag, Tests", "", "System.Int32, mscorlib"},
               {0x02, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, // items: collection, name 1,
                                                                            // missing type
                0x01, 0x02,                                                 // element type 2
                0x00,                                                       // no members
                0x01, 0x02,                                                 // two items
                0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00, 0x06, 0x01, 0x02, 0x01, 0x01,
                0x01, 0x2C, 0x01, 0x00, 0x00});
    EXPECT_EQ(serializer.Serialize(Bag{{3, 300}}), expected);
    EXPECT_EQ(serializer.Deserialize<Bag>(std::span<const std::uint8_t>(expected)).items,
              (std::vector<std::int32_t>{3, 300}));
}

TEST_F(BinarySerializerTest, DictionaryStoresKeyAndValueTypesThenPairs) {
    // Each pair is two unnamed elements, key first. The key's value is a presence byte, the length
    // 1 and the letter; the number is a presence byte and four bytes.
    const Bytes expected =
        Stream({"Root", "byName", ""},
               {"Demo.Scores, Tests", "", "System.String, mscorlib", "System.Int32, mscorlib"},
               {0x02, 0x00, 0x00, 0x01, 0x01, 0x03, 0x01, 0x01, 0x01, 0x01, // byName: dictionary, name 1,
                                                                            // missing type
                0x01, 0x02, 0x01, 0x03,                                     // key type 2, value type 3
                0x00, 0x01, 0x01,                                           // no members, one pair
                0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 'a', 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x00,
                0x00, 0x00});
    EXPECT_EQ(serializer.Serialize(Scores{{{"a", 1}}}), expected);
    EXPECT_EQ(serializer.Deserialize<Scores>(std::span<const std::uint8_t>(expected)).byName,
              (std::map<std::string, std::int32_t>{{"a", 1}}));
}

TEST_F(BinarySerializerTest, DerivedObjectInBaseTypedFieldNamesItsType) {
    auto dog = std::make_shared<Dog>();
    dog->legs = 4;
    dog->barks = true;
    // The field is declared as Animal, so the reader could not know to build a Dog unless the
    // element named it. A type's own fields precede those of its base, which puts barks before
    // legs.
    const Bytes expected = Stream(
        {"Root", "animal", "barks", "legs"}, {"Demo.Pen, Tests", "Demo.Dog, Tests", ""},
        {0x02, 0x00, 0x00, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, // animal: complex, name 1, type 1 (Dog)
         0x01, 0x02,                                                 // own field first, then the base's
         0x06, 0x01, 0x02, 0x01, 0x02, 0x01, 0x01, 0x06, 0x01, 0x03,
         0x01, 0x02, 0x01, 0x04, 0x00, 0x00, 0x00});
    EXPECT_EQ(serializer.Serialize(Pen{dog}), expected);
    const Pen read = serializer.Deserialize<Pen>(std::span<const std::uint8_t>(expected));
    const auto* readDog = dynamic_cast<const Dog*>(read.animal.get());
    ASSERT_NE(readDog, nullptr);
    EXPECT_TRUE(readDog->barks);
    EXPECT_EQ(readDog->legs, 4);

    // Exactly the declared type: the missing type instead of a name.
    const Bytes base = serializer.Serialize(Pen{std::make_shared<Animal>()});
    EXPECT_EQ(base, Stream({"Root", "animal", "legs"}, {"Demo.Pen, Tests", ""},
                           {0x02, 0x00, 0x00, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01,
                            0x01, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(BinarySerializerTest, NullIsOneElementWithoutType) {
    // A null has a name and the missing type, but no presence byte and no member count.
    const Bytes expected = Stream({"Root", "animal"}, {"Demo.Pen, Tests", ""},
                                  {0x02, 0x00, 0x00, 0x01, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01});
    EXPECT_EQ(serializer.Serialize(Pen{}), expected);
    EXPECT_EQ(serializer.Deserialize<Pen>(std::span<const std::uint8_t>(expected)).animal, nullptr);
}

// --- values and round trips ------------------------------------------------------------------

// A simple root: its type is named, then the presence byte and the value in its stored width.
Bytes RootValue(const std::string& typeName, Bytes value) {
    // 0x06 marks a simple element; name 0, type 0 and the presence byte follow. The root has no
    // declared type to fall back on, so its type is named even for a plain bool.
    Bytes body{0x06, 0x00, 0x00, 0x01};
    body.insert(body.end(), value.begin(), value.end());
    return Stream({"Root"}, {typeName}, body);
}

TEST_F(BinarySerializerTest, SimpleValuesTakeTheirStoredWidths) {
    // Values are stored low byte first: -2 as a 16-bit number is 0xFFFE and becomes 0xFE, 0xFF. An
    // enumeration goes out as four bytes, a text as its length and its bytes.
    EXPECT_EQ(serializer.Serialize(true), RootValue("System.Boolean, mscorlib", {0x01}));
    EXPECT_EQ(serializer.Serialize(u'A'), RootValue("System.Char, mscorlib", {0x41, 0x00}));
    EXPECT_EQ(serializer.Serialize(std::int16_t{-2}), RootValue("System.Int16, mscorlib", {0xFE, 0xFF}));
    EXPECT_EQ(serializer.Serialize(1.0),
              RootValue("System.Double, mscorlib", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(serializer.Serialize(std::string("hi")), RootValue("System.String, mscorlib", {2, 'h', 'i'}));
    EXPECT_EQ(serializer.Serialize(Mood::Angry), RootValue("Demo.Mood, Tests", {0x02, 0, 0, 0}));
    EXPECT_EQ(serializer.Serialize(Velmora::DateTime{1}),
              RootValue("System.DateTime, mscorlib", {1, 0, 0, 0, 0, 0, 0, 0}));
    // Magnitude words, then the flags word with the scale in its third byte and the sign on top.
    EXPECT_EQ(
        serializer.Serialize(*Velmora::Decimal::Parse("-12.50")),
        RootValue("System.Decimal, mscorlib", {0xE2, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x80}));
    // The magnitude is 1250 = 0x04E2 with scale 2. Because the scale is stored as it stands, the
    // final zero survives and the text is -12.50, not -12.5.
    const Bytes money = serializer.Serialize(*Velmora::Decimal::Parse("-12.50"));
    EXPECT_EQ(serializer.Deserialize<Velmora::Decimal>(std::span<const std::uint8_t>(money)).ToString(),
              "-12.50");
}

// A value of every scalar kind, each far from its default; the decimal and the text are left to
// the test.
Everything WithEveryScalarKind() {
    // Wide fields get values that would not survive a narrower type: 4000000000 is beyond a signed
    // 32-bit number, -2^50 needs more than 32 bits, and the double -0.1 changes when it is rounded
    // to a float.
    Everything in;
    in.flag = true;
    in.letter = u'\u00E9';
    in.tiny = -5;
    in.byte = 250;
    in.shortValue = -30000;
    in.ushortValue = 65000;
    in.uintValue = 4000000000U;
    in.longValue = -(std::int64_t{1} << 50);
    in.ulongValue = ~std::uint64_t{0};
    in.single = 1.5f;
    in.real = -0.1;
    in.when.ticks = 638000000000000000;
    in.span.ticks = -42;
    in.mood = Mood::Angry;
    return in;
}

TEST_F(BinarySerializerTest, EveryScalarKindAndNestedContainersRoundTripThroughBase64) {
    Everything in = WithEveryScalarKind();
    // This is the most negative decimal: all 96 magnitude bits set, with scale 0.
    in.money = *Velmora::Decimal::Parse("-79228162514264337593543950335");
    in.text = "Grüße";
    // hidden and skipped are set here but must not be stored, so they read back as the 0 of a new
    // object, while kept comes back as 2.
    in.hidden = 1;
    in.kept = 2;
    in.skipped = 3;
    in.node = nullptr;
    auto dog = std::make_shared<Dog>();
    dog->barks = true;
    // One dog stands in the list twice with a null between, so identity and the position of nulls
    // are both tested inside nested containers.
    in.herds[1] = {dog, nullptr, dog};
    in.herds[-7] = {};

    const std::string text = serializer.SerializeToString(in);
    const auto out = serializer.Deserialize<Everything>(std::string_view(text));
    EXPECT_TRUE(out.flag);
    EXPECT_EQ(out.letter, in.letter);
    EXPECT_EQ(out.tiny, in.tiny);
    EXPECT_EQ(out.byte, in.byte);
    EXPECT_EQ(out.shortValue, in.shortValue);
    EXPECT_EQ(out.ushortValue, in.ushortValue);
    EXPECT_EQ(out.uintValue, in.uintValue);
    EXPECT_EQ(out.longValue, in.longValue);
    EXPECT_EQ(out.ulongValue, in.ulongValue);
    EXPECT_EQ(out.single, in.single);
    EXPECT_EQ(out.real, in.real);
    EXPECT_EQ(out.money, in.money);
    EXPECT_EQ(out.text, in.text);
    EXPECT_EQ(out.when.ticks, in.when.ticks);
    EXPECT_EQ(out.span.ticks, in.span.ticks);
    EXPECT_EQ(out.mood, Mood::Angry);
    EXPECT_EQ(out.hidden, 0);
    EXPECT_EQ(out.kept, 2);
    EXPECT_EQ(out.skipped, 0);
    ASSERT_NE(out.node, nullptr) << "a stored null keeps the constructor's value";
    EXPECT_EQ(out.node->id, 9);
    ASSERT_EQ(out.herds.size(), 2U);
    const auto& herd = out.herds.at(1);
    ASSERT_EQ(herd.size(), 3U);
    EXPECT_NE(dynamic_cast<Dog*>(herd[0].get()), nullptr);
    EXPECT_EQ(herd[1], nullptr);
    EXPECT_EQ(herd[0], herd[2]);
    EXPECT_TRUE(out.herds.at(-7).empty());
}

TEST_F(BinarySerializerTest, CyclesAndRootPointersRoundTrip) {
    auto ring = std::make_shared<Linked>();
    ring->value = 1;
    ring->next = std::make_shared<Linked>(Linked{2, ring});
    // The writer has to notice that the second node leads back to ring and write a reference;
    // otherwise it would follow the cycle without end.
    const Bytes bytes = serializer.Serialize(ring);
    ring->next->next = nullptr; // break the cycle so the test does not leak

    const auto read = serializer.Deserialize<std::shared_ptr<Linked>>(std::span<const std::uint8_t>(bytes));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->next, nullptr);
    EXPECT_EQ(read->next->value, 2);
    // This holds only if the reader makes an object known under its id before reading its members,
    // since the reference to the root is met while the root is still being filled.
    EXPECT_EQ(read->next->next, read);
    // The rebuilt ring keeps itself alive just as the first one did, so it is broken too.
    read->next->next = nullptr;

    // A root read as a base pointer keeps its derived type.
    auto dog = std::make_shared<Dog>();
    dog->barks = true;
    const Bytes dogBytes = serializer.Serialize(std::shared_ptr<Animal>(dog));
    const auto animal =
        serializer.Deserialize<std::shared_ptr<Animal>>(std::span<const std::uint8_t>(dogBytes));
    ASSERT_NE(dynamic_cast<Dog*>(animal.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<Dog*>(animal.get())->barks);
}

// A whole graph as stored today: every scalar kind, a shared object met in two containers, a
// derived object in a base-typed field, nulls, an empty list and map beside full ones, and a cycle.
// Stored saves must keep reading, so these bytes may only change together with a format version.
Everything GoldenGraph() {
    // node isn't set, so the constructor's 9 is stored. The herds sit in a sorted map, so they go
    // out under -7, 1, 2 whatever the order of the assignments below, which keeps the bytes
    // reproducible.
    Everything in = WithEveryScalarKind();
    in.money = *Velmora::Decimal::Parse("-12345.678");
    in.text = "Grüße, 日本";
    in.kept = 2;
    auto dog = std::make_shared<Dog>();
    dog->legs = 4;
    dog->barks = true;
    auto cat = std::make_shared<Animal>();
    cat->legs = 3;
    in.herds[1] = {dog, nullptr, cat, dog};
    in.herds[-7] = {};
    in.herds[2] = {cat};
    return in;
}

constexpr std::string_view GoldenGraphText =
    "ARgBBFJvb3QBBGZsYWcBBmxldHRlcgEEdGlueQEEYnl0ZQEKc2hvcnRWYWx1ZQELdXNob3J0VmFsdWUBCXVpbnRWYWx1"
    "ZQEJbG9uZ1ZhbHVlAQp1bG9uZ1ZhbHVlAQZzaW5nbGUBBHJlYWwBBW1vbmV5AQR0ZXh0AQR3aGVuAQRzcGFuAQRtb29k"
    "AQRrZXB0AQRub2RlAQJpZAEFaGVyZHMAAQViYXJrcwEEbGVncwEGARZEZW1vLkV2ZXJ5dGhpbmcsIFRlc3RzAAEWU3lz"
    "dGVtLkludDMyLCBtc2NvcmxpYgFBU3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMuTGlzdGAxW1tEZW1vLkFuaW1hbCwg"
    "VGVzdHNdXSwgbXNjb3JsaWIBEkRlbW8uQW5pbWFsLCBUZXN0cwEPRGVtby5Eb2csIFRlc3RzAgAAARMGAQEBAQEBBgEC"
    "AQEB6QAGAQMBAQH7BgEEAQEB+gYBBQEBAdCKBgEGAQEB6P0GAQcBAQEAKGvuBgEIAQEBAAAAAAAA/P8GAQkBAQH/////"
    "/////wYBCgEBAQAAwD8GAQsBAQGamZmZmZm5vwYBDAEBAU5hvAAAAAAAAAAAAAAAA4AGAQ0BAQEPR3LDvMOfZSwg5pel"
    "5pysBgEOAQEBAACzpp6h2ggGAQ8BAQHW/////////wYBEAEBAQIAAAAGAREBAQECAAAAAgESAQEBAQYBEwEBAQkAAAAD"
    "ARQBAQECAQMAAQMGARUBAQH5////AQEVAQEBBAAABgEVAQEBAQAAAAEBFQEBAQQAAQQIARUBBQEGAQIGARYBAQEBBgEX"
    "AQEBBAAAAAUBFQEBCAEVAQEBBwEBBgEXAQEBAwAAAAkBFQEBAQYGARUBAQECAAAAAQEVAQEBBAABAQkBFQEBAQc=";

TEST_F(BinarySerializerTest, AWholeGraphKeepsItsStoredBytes) {
    const Everything in = GoldenGraph();
    EXPECT_EQ(serializer.SerializeToString(in), GoldenGraphText);
    // The fixed text is read here, not the output just produced, so reading is tested on its own
    // even if writing has changed.
    const auto read = serializer.Deserialize<Everything>(GoldenGraphText);
    EXPECT_EQ(read.text, in.text);
    EXPECT_EQ(read.money, in.money);
    ASSERT_EQ(read.herds.at(1).size(), 4U);
    EXPECT_EQ(read.herds.at(1)[0], read.herds.at(1)[3]);
    EXPECT_EQ(read.herds.at(1)[2], read.herds.at(2)[0]);

    auto ring = std::make_shared<Linked>();
    ring->value = 1;
    ring->next = std::make_shared<Linked>(Linked{2, std::make_shared<Linked>(Linked{3, ring})});
    const std::string ringText = serializer.SerializeToString(ring);
    ring->next->next->next = nullptr; // break the cycle so the test does not leak
    EXPECT_EQ(ringText, "AQMBBFJvb3QBBXZhbHVlAQRuZXh0AQIBEkRlbW8uTGlua2VkLCBUZXN0cwAIAAABAQECBgEBAQEBAQAAAAIBAgEBAQIGAQEB"
                        "AQECAAAAAgECAQEBAgYBAQEBAQMAAAAJAQIBAQEB");
}

// --- former names and changed types --------------------------------------------------------

struct Item {
    std::string title;
    std::int32_t count = 0;
};
// The older shape of the profile, written through one registry and read as ProfileV2 through
// another. ProfileV2 drops two of its fields, adds one and changes the order.
struct ProfileV1 {
    std::int32_t level = 0;
    std::vector<std::int32_t> removedList;
    std::shared_ptr<Animal> removedPet;
    std::vector<Item> items;
    std::string nick;
};
struct ProfileV2 {
    std::string nick;
    std::int32_t level = 0;
    std::int32_t added = 42;
    std::vector<Item> items;
};

TEST_F(BinarySerializerTest, DataWrittenUnderFormerNamesWithRemovedFieldsReadsAsTodaysTypes) {
    TypeRegistry before;
    before.Record<Animal>("Demo.Animal", "Tests").Field("legs", &Animal::legs);
    before.Record<Dog>("Demo.Dog", "Tests").Base<Animal>().Field("barks", &Dog::barks);
    before.Record<Item>("Demo.OldItem", "Tests").Field("title", &Item::title).Field("count", &Item::count);
    before.Record<ProfileV1>("Demo.OldProfile", "Tests")
        .Field("level", &ProfileV1::level)
        .Field("removedList", &ProfileV1::removedList)
        .Field("removedPet", &ProfileV1::removedPet)
        .Field("items", &ProfileV1::items)
        .Field("nick", &ProfileV1::nick);
    ProfileV1 old;
    old.level = 12;
    // Both removed values can be skipped without a field to read them into: the list carries its
    // element type, and the Dog in a field declared as Animal is stored with its type name.
    old.removedList = {1, 2};
    old.removedPet = std::make_shared<Dog>();
    old.items = {{"sword", 1}, {"shield", 2}};
    old.nick = "ace";
    BinarySerializer oldSerializer(before);
    const std::string stored = oldSerializer.SerializeToString(old);
    const std::string storedList = oldSerializer.SerializeToString(old.items);

    // The former names include the module, because that is how the stored stream spells them.
    types.Record<Item>("Demo.Item", "Tests")
        .FormerlyKnownAs("Demo.OldItem, Tests")
        .Field("title", &Item::title)
        .Field("count", &Item::count);
    types.Record<ProfileV2>("Demo.Profile", "Tests")
        .FormerlyKnownAs("Demo.OldProfile, Tests")
        .Field("nick", &ProfileV2::nick)
        .Field("level", &ProfileV2::level)
        .Field("added", &ProfileV2::added)
        .Field("items", &ProfileV2::items);

    // Members are matched by name, so the new order does no harm. added isn't in the stream and
    // keeps its initial 42, and the removed members are passed over.
    const auto profile = serializer.Deserialize<ProfileV2>(std::string_view(stored));
    EXPECT_EQ(profile.nick, "ace");
    EXPECT_EQ(profile.level, 12);
    EXPECT_EQ(profile.added, 42);
    ASSERT_EQ(profile.items.size(), 2U);
    EXPECT_EQ(profile.items[1].title, "shield");
    EXPECT_EQ(profile.items[1].count, 2);

    // The root's generic name carries the former name of its argument.
    const auto items = serializer.Deserialize<std::vector<Item>>(std::string_view(storedList));
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].title, "sword");

    // Written today, read today: the same again.
    const auto again =
        serializer.Deserialize<ProfileV2>(std::string_view(serializer.SerializeToString(profile)));
    EXPECT_EQ(again.items[0].title, "sword");
    EXPECT_EQ(again.added, 42);
}

TEST_F(BinarySerializerTest, RemovedSimpleFieldWithoutStoredTypeFailsWithItsMessage) {
    // "level" held exactly its declared type, so the stream has no type to read it by.
    TypeRegistry before;
    // The writer registers level alone, and the reader's type lacks it. Without a type for a
    // simple value the reader can't know how many bytes to skip, so it has to give up instead of
    // guessing.
    before.Record<ProfileV1>("Demo.Profile", "Tests").Field("level", &ProfileV1::level);
    const Bytes bytes = BinarySerializer(before).Serialize(ProfileV1{});
    types.Record<ProfileV2>("Demo.Profile", "Tests").Field("nick", &ProfileV2::nick);
    ProfileV2 read;
    std::string error;
    // TryDeserialize turns the failure into false and a message, although errors are set to throw.
    EXPECT_FALSE(serializer.TryDeserialize(std::span<const std::uint8_t>(bytes), read, error));
    EXPECT_EQ(error, "Unable to resolve type of member 'level'. It is possible that it was removed. Removing "
                     "members will break backwards compatibility with old data.");
}

struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {};
struct Holder {
    std::shared_ptr<Shape> shape;
};

TEST_F(BinarySerializerTest, StoredTypeThatDoesNotFitTheFieldIsNotCreated) {
    // Writer and reader give Demo.One to unrelated types: Circle here, One there. The name
    // resolves when reading, but One isn't a Shape, so the field stays null and the read goes on
    // without an error.
    TypeRegistry writer;
    writer.Record<Shape>("Demo.Shape", "Tests");
    writer.Record<Circle>("Demo.One", "Tests").Base<Shape>(); // the name the reader knows as One
    writer.Record<Holder>("Demo.Holder", "Tests").Field("shape", &Holder::shape);
    const Bytes bytes = BinarySerializer(writer).Serialize(Holder{std::make_shared<Circle>()});

    types.Record<Shape>("Demo.Shape", "Tests");
    types.Record<Holder>("Demo.Holder", "Tests").Field("shape", &Holder::shape);
    EXPECT_EQ(serializer.Deserialize<Holder>(std::span<const std::uint8_t>(bytes)).shape, nullptr);
}

// --- errors ----------------------------------------------------------------------------------

TEST_F(BinarySerializerTest, ReadingAsAnotherTypeIsACastError) {
    // The type named for the root decides: One can't be read as Pen or as a number, even though
    // its single field is a number.
    const Bytes bytes = serializer.Serialize(One{1});
    EXPECT_THROW((void)serializer.Deserialize<Pen>(std::span<const std::uint8_t>(bytes)),
                 Velmora::InvalidCastException);
    EXPECT_THROW((void)serializer.Deserialize<std::int32_t>(std::span<const std::uint8_t>(bytes)),
                 Velmora::InvalidCastException);
    EXPECT_EQ(serializer.Deserialize<std::int32_t>(std::span<const std::uint8_t>(serializer.Serialize(3))),
              3);
}

TEST_F(BinarySerializerTest, EmptyInputIsAnArgumentErrorAndGivesTheDefault) {
    EXPECT_THROW((void)serializer.Deserialize<One>(std::span<const std::uint8_t>()),
                 Velmora::ArgumentNullException);
    EXPECT_THROW((void)serializer.Deserialize<One>(std::string_view()), Velmora::ArgumentNullException);
    EXPECT_THROW((void)serializer.Serialize(std::shared_ptr<Node>()), Velmora::ArgumentNullException);

    // The policy only logs: the caller gets the default.
    Velmora::Exceptions::Initialize(std::make_shared<Velmora::SmartProperty<std::string>>("false"));
    int reported = 0;
    // The connection is held in a variable because the handler is disconnected when it goes out of
    // scope. It is made after the throws above, so just the next two reads are counted.
    const Runtime::ScopedConnection connection =
        Velmora::Exceptions::WouldThrow().Add([&](const Velmora::CoreException&) { ++reported; });
    EXPECT_EQ(serializer.Deserialize<One>(std::span<const std::uint8_t>()).value, 0);
    EXPECT_EQ(serializer.Deserialize<std::shared_ptr<Node>>(std::string_view()), nullptr);
    EXPECT_EQ(reported, 2);
    // An empty root throws even under the logging policy, whereas the reads above fell back to a
    // default.
    try {
        (void)serializer.Serialize(std::shared_ptr<Node>());
        FAIL() << "an empty root is refused";
    } catch (const Velmora::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "data");
    }
}

TEST_F(BinarySerializerTest, TextThatIsNotBase64IsAFormatError) {
    EXPECT_THROW((void)serializer.Deserialize<One>(std::string_view("AgAA\n")), Velmora::FormatException);
}

TEST_F(BinarySerializerTest, EveryTruncationAndCorruptionFailsCleanly) {
    auto node = std::make_shared<Node>(Node{5});
    const Bytes good = serializer.Serialize(Pair{node, node});
    Pair read;
    std::string error;
    // Each shorter prefix, down to no bytes at all, must give false.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(serializer.TryDeserialize(std::span<const std::uint8_t>(cut), read, error)) << size;
    }
    // The elements are the 5 + 7 + 2 + 10 + 7 = 31 bytes spelled out in the test of the shared
    // object. From their start, 0 is the root's code, 1 the size byte of its name index, 4 its
    // member count, 7 and 9 the name and type index of first, and 30 the id in the closing
    // reference. Offset 1 of the whole stream is the number of names, raised from 4 to 64.
    const std::size_t body = good.size() - 31; // where the elements begin
    const struct {
        std::size_t at;
        std::uint8_t value;
        const char* fault;
    } corruptions[] = {
        {body, 0x0E, "unknown element code"},
        {body, 0x07, "array element"},
        {body + 1, 0x03, "bad number size"},
        {body + 4, 0x09, "member count beyond the bytes left"},
        {body + 7, 0x07, "name index beyond the table"},
        {body + 9, 0x05, "type index beyond the table"},
        {body + 30, 0x09, "reference to an unknown id"},
        {1, 0x40, "names table longer than the data"},
    };
    for (const auto& c : corruptions) {
        // Each fault starts from a fresh copy, so just one byte differs from the good stream.
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(serializer.TryDeserialize(std::span<const std::uint8_t>(bad), read, error)) << c.fault;
    }
    Bytes longer = good;
    // The graph is complete here, so a reader that stopped at its end without checking for
    // leftovers would accept this.
    longer.push_back(0);
    EXPECT_FALSE(serializer.TryDeserialize(std::span<const std::uint8_t>(longer), read, error));
    EXPECT_EQ(error, "1 bytes follow the end of the stored graph.");
}

// Knows keep alone; the stream it is read from also has a member called gone, which this type
// lacks.
struct Chain {
    std::shared_ptr<Linked> keep;
};

// A removed field holding `length` linked objects, each referring to the one before; a kept field
// refers to the last, so reading builds the whole chain from that one reference.
Bytes ChainStream(int length) {
    Bytes body;
    Velmora::Serialization::ByteWriter out(body);
    out.Byte(0x02), out.Number(0), out.Number(0), out.Number(2);
    // The removed list: its code, name 1 (gone), the missing type, element type 2 (Demo.Linked),
    // no members, then the item count.
    out.Byte(0x01), out.Number(1), out.Number(1), out.Number(2), out.Number(0), out.Number(length);
    for (int id = 1; id <= length; ++id) {
        // Each item has an id and two members. value repeats the id, and next is null for id 1 and
        // otherwise refers to id - 1, so the chain runs from length down to 1.
        out.Byte(0x08), out.Number(2), out.Number(1), out.Number(id), out.Number(2);
        out.Byte(0x06), out.Number(3), out.Number(1), out.Byte(1), out.Fixed(std::int32_t{id});
        if (id == 1)
            out.Byte(0x05), out.Number(4), out.Number(1);
        else
            out.Byte(0x09), out.Number(4), out.Number(1), out.Number(id - 1);
    }
    out.Byte(0x09), out.Number(5), out.Number(1), out.Number(length);
    return Stream({"Root", "gone", "", "value", "next", "keep"},
                  {"Demo.Chain, Tests", "", "Demo.Linked, Tests"}, body);
}

TEST_F(BinarySerializerTest, SharedObjectsSkippedWhereTheyFirstOccurAreBuiltAtTheirReference) {
    types.Record<Chain>("Demo.Chain", "Tests").Field("keep", &Chain::keep);
    const Bytes shortChain = ChainStream(100);
    // Skipping gone must leave a way back to the objects in it. The reference to id 100 then
    // builds item 100, which refers to 99, and so on down to 1, so the reader nests about 100
    // levels deep.
    Chain read = serializer.Deserialize<Chain>(std::span<const std::uint8_t>(shortChain));
    int length = 0;
    for (auto at = read.keep; at != nullptr; at = at->next)
        ++length;
    EXPECT_EQ(length, 100);
    EXPECT_EQ(read.keep->value, 100);

    // 5000 linked objects nest deeper than the limit of 1024, which ends the read with a message
    // before the recursion can use up the stack.
    const Bytes longChain = ChainStream(5000);
    std::string error;
    EXPECT_FALSE(serializer.TryDeserialize(std::span<const std::uint8_t>(longChain), read, error));
    EXPECT_EQ(error, "The stream is nested deeper than 1024 levels.");
}

TEST_F(BinarySerializerTest, UnknownTypeNameFailsTheRead) {
    // A complex root with no members, well formed except that its type name is not registered. The
    // message is the one for a removed member, with the root's own name in it.
    const Bytes bytes = Stream({"Root"}, {"Demo.Gone, Tests"}, {0x02, 0x00, 0x00, 0x00});
    One read;
    std::string error;
    EXPECT_FALSE(serializer.TryDeserialize(std::span<const std::uint8_t>(bytes), read, error));
    EXPECT_EQ(error, "Unable to resolve type of member 'Root'. It is possible that it was removed. Removing "
                     "members will break backwards compatibility with old data.");
}

TEST_F(BinarySerializerTest, EnumerationBeyondThirtyTwoBitsIsAnOverflow) {
    // 2^40 doesn't fit the 32-bit form in which enumerations are stored. It has to be refused,
    // since cutting it down to its low 32 bits would store 0.
    EXPECT_THROW((void)serializer.Serialize(WithHuge{Huge::Beyond}),
                 Velmora::Serialization::OverflowException);
    EXPECT_NO_THROW((void)serializer.Serialize(WithHuge{Huge::Small}));
}

// --- asynchronous saves ----------------------------------------------------------------------

class BinarySerializerAsyncTest : public BinarySerializerTest {
protected:
    // The thread that builds the fixture is declared the main thread, so IsMainThread is true in
    // the callbacks that its pumps run.
    BinarySerializerAsyncTest() { Velmora::Utility::ThreadUtility::SetMainThreadId(); }

    // Pumps the main-thread queue, as frames do, until `done` or a generous bound.
    template <typename Done> void PumpUntil(Done done) {
        // With at least 1 ms of sleep per round, 5000 rounds give the queued work five seconds or
        // more before the check below fails.
        for (int frame = 0; frame < 5000 && !done(); ++frame) {
            Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }
};

TEST_F(BinarySerializerAsyncTest, TwoSavesInOneFrameArriveInCallOrderWithTheBytesOfTheirCall) {
    // The queue is reached through static calls and outlives a single test, so callbacks left over
    // from earlier are run off first.
    Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    Bag bag{{1}};
    std::vector<Velmora::Serialization::SerializedBytes> results;
    std::vector<bool> onMainThread;
    // Runs on the main thread during a pump, so the vectors need no lock. They are captured by
    // reference and must outlive the queued callbacks, which is why the test waits for all of
    // them.
    const auto record = [&](Velmora::Serialization::SerializedBytes result) {
        onMainThread.push_back(Velmora::Utility::ThreadUtility::IsMainThread());
        results.push_back(std::move(result));
    };
    serializer.SerializeAsync(bag, record);
    bag.items = {1, 2, 3}; // changed right after the call: the first save keeps what it read
    serializer.SerializeAsync(bag, record);
    std::vector<std::string> texts;
    serializer.SerializeToStringAsync(
        bag, [&](Velmora::Serialization::SerializedText text) { texts.push_back(text.text); });
    EXPECT_TRUE(results.empty()) << "callbacks wait for a later pump";

    PumpUntil([&] { return results.size() == 2 && texts.size() == 1; });
    EXPECT_EQ(onMainThread, (std::vector<bool>{true, true}));
    ASSERT_TRUE(results[0].success);
    ASSERT_TRUE(results[1].success);
    EXPECT_EQ(serializer.Deserialize<Bag>(std::span<const std::uint8_t>(results[0].bytes)).items,
              (std::vector<std::int32_t>{1}));
    EXPECT_EQ(serializer.Deserialize<Bag>(std::span<const std::uint8_t>(results[1].bytes)).items,
              (std::vector<std::int32_t>{1, 2, 3}));
    // bag didn't change between the second and third call, so the text must be the Base64 form of
    // the second result's bytes.
    EXPECT_EQ(texts[0], BinarySerializer::ToBase64(results[1].bytes));
}

TEST_F(BinarySerializerAsyncTest, AFailedSaveCallsBackAsAFailureInItsPlace) {
    std::vector<std::string> outcomes;
    const auto record = [&](Velmora::Serialization::SerializedBytes result) {
        outcomes.push_back(result.success ? "ok" : result.error);
    };
    serializer.SerializeAsync(WithHuge{Huge::Small}, record);
    // The overflow does not throw here but arrives as a failed result in second place, and the
    // save queued after it still succeeds.
    serializer.SerializeAsync(WithHuge{Huge::Beyond}, record);
    serializer.SerializeAsync(WithHuge{Huge::Small}, record);
    PumpUntil([&] { return outcomes.size() == 3; });
    EXPECT_EQ(outcomes, (std::vector<std::string>{
                            "ok", "Value was either too large or too small for an Int32.", "ok"}));

    // Without a callback there is no way to report a failure later, so that throws at the call
    // itself, as does an empty root.
    EXPECT_THROW(serializer.SerializeAsync(One{}, {}), Velmora::ArgumentNullException);
    EXPECT_THROW(serializer.SerializeAsync(std::shared_ptr<Node>(), record), Velmora::ArgumentNullException);
    EXPECT_THROW(serializer.SerializeToStringAsync(One{}, {}), Velmora::ArgumentNullException);
}

TEST_F(BinarySerializerAsyncTest, WaitingForQueuedWritesLeavesEveryCallbackReadyForOnePump) {
    Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    serializer.WaitForQueuedWrites(); // nothing queued: returns at once
    Bag bag{{4, 5}};
    int arrived = 0;
    for (int i = 0; i < 20; ++i)
        serializer.SerializeAsync(bag, [&](Velmora::Serialization::SerializedBytes result) {
            EXPECT_TRUE(result.success);
            ++arrived;
        });
    // Waiting covers the writing alone. The callbacks stay queued, so arrived is still 0
    // afterwards and a single pump brings all 20; running them inside the wait would call back in
    // the middle of the caller's code.
    serializer.WaitForQueuedWrites();
    EXPECT_EQ(arrived, 0);
    Velmora::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    EXPECT_EQ(arrived, 20);
}

} // namespace
