/*
 * Checks how a text is cut into numbered dictionary entries and joined again, first on the
 * formatter alone and then through a preferences provider into a store in a temporary folder. Text
 * goes in with PushData, shows up in GetAllData as numbered chunks, and comes back through
 * PullData. The last test adds the saving side, where SaveAll writes the chunks with an index of
 * their keys and must also clear what a longer text left behind.
 */
#include "data/formatters/StringContainerToDictionaryProviderFormatter.h"

#include "data/formatters/DictionaryContainerFormatter.h"
#include "data/providers/PreferencesDataProvider.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace Velmora::Data;
using Formatter = StringContainerToDictionaryProviderFormatter;
constexpr std::size_t Max = Formatter::MaxStringLength;

// Counts from UTF-8 lead bytes: a continuation byte adds nothing, a lead byte from 0xF0 up adds
// two for its surrogate pair, and other bytes add one. E2 82 AC therefore counts 1 + 0 + 0 = 1.
// The text must be valid UTF-8.
std::size_t Utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) == 0x80 ? 0 : (byte >= 0xF0 ? 2 : 1);
    }
    return units;
}

TEST(ChunkedStorage, ChunksEndAtTheLimitAndNeverSplitACharacter) {
    const std::string emoji = "\xF0\x9F\x98\x80"; // one character, two UTF-16 units
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> units;
    };
    // Expected sizes are in UTF-16 units. With the pair across the boundary, Max - 1 letters leave
    // room for one unit but the emoji needs two, so the first chunk stops one short and the emoji
    // plus B make 3.
    const Case cases[] = {
        {"empty", "", {}},
        {"exactly the limit", std::string(Max, 'A'), {Max}},
        {"one unit more", std::string(Max + 1, 'A'), {Max, 1}},
        {"pair across the boundary", std::string(Max - 1, 'A') + emoji + "B", {Max - 1, 3}},
        {"pair ending at the boundary", std::string(Max - 2, 'A') + emoji + "B", {Max, 1}},
        {"three-byte characters", std::string(Max - 1, 'A') + "\xE2\x82\xAC\xE2\x82\xAC", {Max, 1}},
        {"two-byte character inside ASCII runs", std::string(Max - 5, 'A') + "\xC3\xA9" + std::string(10, 'A'),
         {Max, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Formatter formatter;
        formatter.PushData(&c.text, "0");
        std::vector<std::size_t> units;
        // Looking chunks up by number with at() makes a gap in the numbering throw.
        for (std::size_t n = 0; n < formatter.GetAllData().size(); ++n)
            units.push_back(Utf16Units(formatter.GetAllData().at("chunk_0_" + std::to_string(n))));
        EXPECT_EQ(units, c.units);
        EXPECT_EQ(formatter.PullData(), c.text);
    }
}

TEST(ChunkedStorage, ChunksJoinInNumberOrderWhateverTheKeyOrder) {
    Formatter formatter;
    // Sorted as text, chunk_0_10 comes before chunk_0_2 and the join would read ABKCD. The gap
    // from 3 to 10 must not end the join either.
    formatter.SetAllData({{"chunk_0_10", "K"},
                          {"chunk_0_2", "C"},
                          {"chunk_0_3", "D"},
                          {"chunk_0_0", "A"},
                          {"chunk_0_1", "B"}});
    EXPECT_EQ(formatter.PullData(), "ABCDK");
    Formatter empty;
    EXPECT_EQ(empty.PullData(), "");
}

TEST(ChunkedStorage, DictionaryFormatterDeletesOnlyPresentKeys) {
    DictionaryContainerFormatter formatter;
    formatter.PushAllData({{"a", "1"}});
    formatter.DeleteKey("missing");
    EXPECT_TRUE(formatter.KeysToRemove().empty());
    formatter.DeleteKey("a");
    EXPECT_EQ(formatter.KeysToRemove(), std::vector<std::string>{"a"});
    EXPECT_FALSE(formatter.PullData("a"));
}

TEST(ChunkedStorage, ShrinkingFromFiveChunksToThreeRemovesTheExtraKeysFromStoreAndIndex) {
    DataTesting::DataTypes registry;
    Testing::TempDir folder;
    Runtime::PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    PreferencesDataProvider provider(&store);
    provider.DataIdentifier("0");
    provider.ProfileIdentifier("P");
    provider.FormatterObject(registry.types.CreateInstance(registry.types.Find<Formatter>()));
    auto& formatter = dynamic_cast<Formatter&>(*provider.Formatter());

    const auto save = [&](std::size_t length) {
        const std::string text(length, 'x');
        formatter.PushData(&text, "0");
        bool saved = false;
        provider.SaveAll([&](bool success) { saved = success; });
        EXPECT_TRUE(saved);
    };
    // Four full chunks and one of 5 units give the numbers 0 to 4.
    save(4 * Max + 5);
    EXPECT_EQ(store.GetString("P#dict_formatter_meta_0"),
              "chunk_0_0;chunk_0_1;chunk_0_2;chunk_0_3;chunk_0_4");
    // Now two full chunks and a single x remain, so the entries numbered 3 and 4 are stale and
    // must leave the store as well as the index.
    save(2 * Max + 1);
    EXPECT_EQ(store.GetString("P#dict_formatter_meta_0"), "chunk_0_0;chunk_0_1;chunk_0_2");
    for (const char* gone : {"P#chunk_0_3", "P#chunk_0_4"})
        EXPECT_FALSE(store.HasKey(gone)) << gone;
    EXPECT_EQ(store.GetString("P#chunk_0_2"), "x");

    // An empty text has no chunks, so the index key goes too instead of staying with an empty
    // value.
    const std::string nothing;
    formatter.PushData(&nothing, "0");
    provider.SaveAll(nullptr);
    EXPECT_FALSE(store.HasKey("P#dict_formatter_meta_0"));
    EXPECT_FALSE(store.HasKey("P#chunk_0_0"));
}

} // namespace
