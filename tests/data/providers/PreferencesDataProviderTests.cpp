/*
 * Runs the preferences provider against a store in a temporary folder and checks the exact keys it
 * leaves there. Entries go from the formatter's dictionary through SaveAll into the store, next to
 * an index that lists their keys joined with ';'; LoadAll reads that index to learn which entries
 * to fetch. With a profile set, both kinds of key carry the profile name and '#' in front, which
 * lets profiles share one store. The remaining tests cover deletion, refused keys and failed
 * writes, and how these reach the caller's callback.
 */
#include "data/providers/PreferencesDataProvider.h"

#include "core/reflection/TypeRegistry.h"
#include "data/formatters/DictionaryContainerFormatter.h"
#include "data/formatters/StringContainerToDictionaryProviderFormatter.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/data/support/DataTestTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace Velmora::Data;
using Layout = std::map<std::string, std::string>;

class PreferencesDataProviderTest : public ::testing::Test {
protected:
    // EXPECT_TRUE is used because the ASSERT macros return from the function, which a constructor
    // does not allow.
    PreferencesDataProviderTest() { EXPECT_TRUE(store.Open(folder.Path())); }

    // F appears only in the body, so callers must name the formatter type. Providers made here
    // share the fixture's store and can therefore see one another's keys.
    template <typename F>
    std::unique_ptr<PreferencesDataProvider> Provider(std::string identifier, std::string profile) {
        auto provider = std::make_unique<PreferencesDataProvider>(&store);
        provider->DataIdentifier(std::move(identifier));
        provider->ProfileIdentifier(std::move(profile));
        provider->FormatterObject(registry.types.CreateInstance(registry.types.Find<F>()));
        provider->Initialize(nullptr);
        return provider;
    }
    // What a fresh process would read from the file, as strings.
    Layout StoredLayout(std::initializer_list<std::string> keys) {
        Runtime::PreferencesStore reread;
        // The fixture's store is closed while a second one has the folder open, and reopened at
        // the end so that providers holding its address can go on.
        store.Close();
        EXPECT_TRUE(reread.Open(folder.Path()));
        Layout layout;
        // Absent keys are left out, so comparing layouts also proves that a key is gone. A key
        // that is not in the list goes unnoticed.
        for (const auto& key : keys)
            if (reread.HasKey(key))
                layout.emplace(key, reread.GetString(key));
        reread.Close();
        EXPECT_TRUE(store.Open(folder.Path()));
        return layout;
    }
    // Expects the callback to run exactly once before SaveAll returns; a missing or repeated
    // report fails here.
    static bool Saved(IDataProvider& provider) {
        bool result = false;
        int calls = 0;
        provider.SaveAll([&](bool success) {
            result = success;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result;
    }

    // The store is declared after the folder and so is destroyed first, while the folder object
    // still exists.
    DataTesting::DataTypes registry;
    Testing::TempDir folder;
    Runtime::PreferencesStore store;
};

TEST_F(PreferencesDataProviderTest, DictionaryEntriesAndTheirIndexCarryTheProfilePrefix) {
    struct Case {
        const char* profile;
        Layout expected;
    };
    // The index reads b;score although score is put in first: keys are listed in sorted order.
    const Case cases[] = {
        {"", {{"dict_formatter_meta_-1", "b;score"}, {"score", "1"}, {"b", "two"}}},
        {"P", {{"P#dict_formatter_meta_-1", "b;score"}, {"P#score", "1"}, {"P#b", "two"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        // Both cases use one store. Without this, the unprefixed keys of the first case would turn
        // up in the layout of the second.
        store.DeleteAll();
        auto provider = Provider<DictionaryContainerFormatter>("-1", c.profile);
        provider->Formatter()->SetAllData({{"score", "1"}, {"b", "two"}});
        EXPECT_TRUE(Saved(*provider));
        EXPECT_EQ(StoredLayout(
                      {"dict_formatter_meta_-1", "score", "b", "P#dict_formatter_meta_-1", "P#score", "P#b"}),
                  c.expected);

        // A second provider with its own formatter can get these values only from the store.
        auto reader = Provider<DictionaryContainerFormatter>("-1", c.profile);
        reader->LoadAll();
        EXPECT_EQ(reader->Formatter()->GetAllData(), (StringDictionary{{"b", "two"}, {"score", "1"}}));
        EXPECT_EQ(reader->StripProfileString(std::string(c.profile).empty() ? "score" : "P#score"), "score");
    }
}

TEST_F(PreferencesDataProviderTest, IndexesReadEmptyKeysAndMissingEntriesAsEmptyText) {
    // Splitting a;;b gives three keys: a, the empty key and b. The empty one is fetched like the
    // others, and b, which has no entry, loads as empty text.
    store.SetString("dict_formatter_meta_3", "a;;b");
    store.SetString("a", "A");
    store.SetString("", "empty key");
    auto provider = Provider<DictionaryContainerFormatter>("3", "");
    provider->LoadAll();
    EXPECT_EQ(provider->Formatter()->GetAllData(),
              (StringDictionary{{"", "empty key"}, {"a", "A"}, {"b", ""}}));
    // An empty index means no keys, not one empty key.
    EXPECT_EQ(ProviderKeysCache::DeserializeMetadataKeys(""), std::vector<std::string>{});
}

TEST_F(PreferencesDataProviderTest, RemovingTheLastKeyDeletesTheIndexAtOnce) {
    auto provider = Provider<DictionaryContainerFormatter>("3", "");
    provider->Formatter()->SetAllData({{"only", "x"}});
    ASSERT_TRUE(Saved(*provider));
    // No SaveAll follows, so the key cache itself has to update the store. With no key left, the
    // index is deleted instead of being written empty.
    provider->KeysCache().RemoveExistingKey("only");
    EXPECT_FALSE(store.HasKey("dict_formatter_meta_3"));
}

TEST_F(PreferencesDataProviderTest, ProfilesAreEmptiedAndDeletedDurablyWithoutTouchingTheCurrentOne) {
    auto other = Provider<DictionaryContainerFormatter>("0", "Q");
    other->Formatter()->SetAllData({{"k", "q"}});
    ASSERT_TRUE(Saved(*other));
    auto current = Provider<DictionaryContainerFormatter>("0", "P");
    current->Formatter()->SetAllData({{"k", "p"}});
    ASSERT_TRUE(Saved(*current));

    // Starts as true so that the check fails if the callback does not run.
    bool isEmpty = true;
    current->IsProfileEmpty("Q", [&](bool, bool empty) { isEmpty = empty; });
    EXPECT_FALSE(isEmpty);
    bool deleted = false;
    // The provider works on profile P throughout. Deleting Q must leave P's entries, index and
    // cached keys alone, and the layout is read back from the file to show that the deletion was
    // written.
    current->DeleteProfileData("Q", [&](bool success) { deleted = success; });
    EXPECT_TRUE(deleted);
    EXPECT_EQ(StoredLayout({"Q#k", "Q#dict_formatter_meta_0", "P#k", "P#dict_formatter_meta_0"}),
              (Layout{{"P#k", "p"}, {"P#dict_formatter_meta_0", "k"}}));
    EXPECT_EQ(current->KeysCache().Keys().size(), 1u);

    // Emptiness is judged by the profile's index. A stray entry that no index lists does not
    // count, so Q is still reported as empty.
    store.SetString("Q#stray", "left over");
    current->IsProfileEmpty("Q", [&](bool, bool empty) { isEmpty = empty; });
    EXPECT_TRUE(isEmpty);
}

TEST_F(PreferencesDataProviderTest, AFailedStoreWriteReachesTheCaller) {
    Testing::LogCapture log;
    Runtime::PreferencesStore closed; // never opened: its writes cannot reach a file
    PreferencesDataProvider provider(&closed);
    provider.DataIdentifier("0");
    provider.FormatterObject(
        registry.types.CreateInstance(registry.types.Find<DictionaryContainerFormatter>()));
    provider.Formatter()->SetAllData({{"k", "v"}});
    EXPECT_FALSE(Saved(provider));
    // Starts as true, so only a callback that reports failure can turn it false.
    bool deleted = true;
    provider.DeleteProfileData("Q", [&](bool success) { deleted = success; });
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(log.Contains("Unable to write the preferences store for data '0'"));
}

TEST_F(PreferencesDataProviderTest, AKeyWithASemicolonIsRefusedAndItsSaveFails) {
    Testing::LogCapture log;
    auto provider = Provider<DictionaryContainerFormatter>("0", "");
    // One bad key does not stop the others: c is stored and indexed, but the save as a whole
    // reports failure. In an index, a;b would read back as the two keys a and b.
    provider->Formatter()->SetAllData({{"a;b", "x"}, {"c", "y"}});
    EXPECT_FALSE(Saved(*provider));
    EXPECT_EQ(StoredLayout({"a;b", "c", "dict_formatter_meta_0"}),
              (Layout{{"c", "y"}, {"dict_formatter_meta_0", "c"}}));
    EXPECT_TRUE(log.Contains("Key 'a;b' contains ';'"));
}

TEST_F(PreferencesDataProviderTest, AFormatterOfTheWrongKindIsAConfigurationError) {
    PreferencesDataProvider provider(&store);
    // The registry can create objects of other kinds too, so the kind is checked on assignment.
    // After the throw the provider must still have no formatter.
    EXPECT_THROW(provider.FormatterObject(
                     registry.types.CreateInstance(registry.types.Find<PreferencesDataProvider>())),
                 Velmora::InvalidCastException);
    EXPECT_FALSE(provider.Formatter());
}

} // namespace
