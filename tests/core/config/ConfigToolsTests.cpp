/*
 * Runs config patches through ConfigTools against files and a preferences store in a temporary
 * directory. A permanent patch leaves four traces: the patch text, a counter-patch with the values
 * it replaced, the patch's id and the digest of the shipped config. Launch plays a restart by
 * reopening the store and loading the shipped text, and LoadConfig then uses the traces to bring
 * the patch back or drops them. Tests damage, remove or half-write the traces between launches to
 * see which state survives. The last test checks by itself the merge that records values from
 * before a patch.
 */
#include "core/config/ConfigTools.h"
#include "core/diagnostics/Exceptions.h"
#include "core/engine/Application.h"
#include "core/files/FileUtility.h"
#include "core/json/JsonParser.h"
#include "core/utility/CryptographyUtility.h"
#include "runtime/platform/Folders.h"
#include "runtime/prefs/PreferencesStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace Velmora::Config {
namespace {

using Serialization::Json::JsonParser;
using Utility::FileUtility;
using Utility::TargetDirectory;

// One value for the patches to change, and one that they leave alone.
constexpr std::string_view Shipped = R"({"a":{"x":"1"},"keep":"k"})";

// Patches across simulated launches: each launch reopens the preferences store and loads the
// shipped text again.
class ConfigPatchTest : public ::testing::Test {
protected:
    // The order matters: the folders are created and made current before the runtime values are
    // cached, and Launch comes last because it opens the store in the data folder.
    ConfigPatchTest() {
        Runtime::Folders folders;
        folders.data = dir / "data";
        folders.persistent = dir / "persistent";
        folders.cache = dir / "cache";
        folders.readOnlyAssets = dir / "assets";
        EXPECT_TRUE(folders.CreateAll());
        Runtime::SetCurrentFolders(folders);
        Engine::Application::CacheRuntimeValues();
        Exceptions::Initialize(std::shared_ptr<SmartProperty<std::string>>{});
        Launch(Shipped);
    }
    // Runs before dir is destroyed, so the store has been let go by then.
    ~ConfigPatchTest() override { Runtime::PreferencesStore::ResetInstance(); }

    // Replaces config with a new object, so changes made only in memory are gone afterwards.
    void Launch(std::string_view shipped) {
        Runtime::PreferencesStore::ResetInstance();
        ASSERT_TRUE(Runtime::PreferencesStore::Instance().Open(dir / "data"));
        config = ConfigTools::LoadConfig(std::string(shipped));
    }
    [[nodiscard]] std::string Value(std::string_view path) const {
        const auto cell = config->GetProperty(path);
        return cell ? cell->Value() : "<none>";
    }
    [[nodiscard]] static std::string Stored(std::string_view name) {
        return FileUtility::ReadTextFile(name, TargetDirectory::PersistentDataPath).value_or("<none>");
    }
    [[nodiscard]] static std::string Key(std::string_view key) {
        return Runtime::PreferencesStore::Instance().GetString(key, "<none>");
    }
    static void Write(std::string_view name, std::string_view text) {
        ASSERT_TRUE(FileUtility::WriteTextFile(name, text, TargetDirectory::PersistentDataPath));
    }

    Testing::TempDir dir;
    std::shared_ptr<Config> config;
    Testing::LogCapture log;
};

TEST_F(ConfigPatchTest, APermanentPatchIsStoredAndReappliedAtTheNextLaunch) {
    const std::string patch = R"({"a":{"x":"2"}})";
    ConfigTools::ApplyPatch(patch, true, *config);
    EXPECT_EQ(Value("a/x"), "2");
    // The counter-patch covers only what the patch touched: the old "1" of a/x is in it, keep is
    // not.
    EXPECT_EQ(Stored("lastCounterPatch.json"), R"({"a":{"x":"1"}})");
    EXPECT_EQ(Stored("lastPatch.json"), patch);
    EXPECT_EQ(Key("Core_LastPatchId"), CryptographyUtility::MD5(patch));
    // Ties the stored patch to the shipped document it was made for; with another digest the next
    // launch drops it.
    EXPECT_EQ(Key("Core_PatchedConfigHash"), ConfigTools::GetConfigHash());

    // The shipped text again says "1", so the "2" can only come from the stored patch.
    Launch(Shipped);
    EXPECT_EQ(Value("a/x"), "2");
    EXPECT_EQ(Value("keep"), "k");
}

TEST_F(ConfigPatchTest, ASecondPatchUndoesTheFirstOnesOtherValues) {
    ConfigTools::ApplyPatch(R"({"a":{"x":"2"}})", true, *config);
    // The first patch is undone before this one goes in: its counter-patch puts a/x back to "1".
    // There was no b before, so the new counter-patch records null for it.
    ConfigTools::ApplyPatch(R"({"b":"5"})", true, *config);
    EXPECT_EQ(Stored("lastCounterPatch.json"), R"({"b":null})");
    EXPECT_EQ(Value("b"), "5");
    EXPECT_EQ(Value("a/x"), "1");

    Launch(Shipped);
    EXPECT_EQ(Value("b"), "5");
    EXPECT_EQ(Value("a/x"), "1");
}

TEST_F(ConfigPatchTest, TheSamePatchAgainChangesAndWritesNothing) {
    const std::string patch = R"({"a":{"x":"2"}})";
    ConfigTools::ApplyPatch(patch, true, *config);
    // A repeated patch would set this back to "2", and the file deleted next would reappear if
    // anything were stored.
    config->GetProperty("a/x")->Value("local");
    FileUtility::DeleteFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath);
    ConfigTools::ApplyPatch(patch, true, *config);
    EXPECT_EQ(log.Count("New patch is identical to currently applied one"), 1u);
    EXPECT_EQ(Value("a/x"), "local");
    EXPECT_EQ(Stored("lastCounterPatch.json"), "<none>");
}

TEST_F(ConfigPatchTest, StoredStateIsDroppedWhenItCannotBeUsed) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* logged;
    };
    // The first case pretends that the patch belongs to another shipped document, which is dropped
    // without the corruption message. The second cuts the stored JSON short.
    const Case cases[] = {
        {"another shipped document",
         [] {
             Runtime::PreferencesStore::Instance().SetString("Core_PatchedConfigHash",
                                                             "digest of an older build");
             // Saved to disk, because Launch discards the store in memory and opens it again.
             ASSERT_TRUE(Runtime::PreferencesStore::Instance().Save());
         },
         nullptr},
        {"corrupted stored patch", [] { Write("lastPatch.json", R"({"a":{"x":)"); },
         "Stored config patch is corrupted and was deleted; using the shipped config."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before dropped the stored id, so this is not turned away as the patch already
        // applied.
        ConfigTools::ApplyPatch(R"({"a":{"x":"2"}})", true, *config);
        c.damage();
        log.Clear();
        Launch(Shipped);
        EXPECT_EQ(Value("a/x"), "1");
        EXPECT_EQ(Stored("lastPatch.json"), "<none>");
        EXPECT_EQ(Stored("lastCounterPatch.json"), "<none>");
        EXPECT_EQ(Key("Core_LastPatchId"), "");
        EXPECT_EQ(Key("Core_PatchedConfigHash"), "");
        if (c.logged != nullptr) {
            EXPECT_EQ(log.Count(c.logged), 1u);
        }
        Launch(Shipped); // and it stays dropped
        EXPECT_EQ(Value("a/x"), "1");
    }
}

// Storing writes both files aside as .pending, then saves the keys, then moves the files into
// place. The saved patch id decides: if it belongs to the pending patch the moves are finished,
// otherwise the pending files are discarded.
TEST_F(ConfigPatchTest, ACrashWhileStoringLeavesTheOldOrTheNewState) {
    ConfigTools::ApplyPatch(R"({"a":{"x":"2"}})", true, *config);
    const std::string second = R"({"b":"5"})";
    struct Case {
        const char* name;
        bool keysSaved;         // the commit point was passed
        bool counterMoved;      // the counter-patch was already moved in place
        const char* expectedAx; // the state the next launch sees
        const char* expectedB;
    };
    // With the keys not saved, the id is still that of the first patch, so a/x is "2" and b is
    // absent. Once the second id is saved, the launch gives a/x "1" and b "5", whether or not the
    // counter-patch had been moved.
    const Case cases[] = {
        {"files written aside, keys not saved", false, false, "2", "<none>"},
        {"keys saved, nothing moved", true, false, "1", "5"},
        {"keys saved, counter-patch moved", true, true, "1", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch(Shipped);
        // In the first case this patch is already in force and nothing changes; in later ones it
        // is stored anew.
        ConfigTools::ApplyPatch(R"({"a":{"x":"2"}})", true, *config); // the old state in force
        const std::string counter = R"({"b":null})";
        Write(c.counterMoved ? "lastCounterPatch.json" : "lastCounterPatch.json.pending", counter);
        Write("lastPatch.json.pending", second);
        if (c.keysSaved) {
            // Only the patch id changes at the commit, because both patches belong to the same
            // shipped document.
            Runtime::PreferencesStore::Instance().SetString("Core_LastPatchId",
                                                            CryptographyUtility::MD5(second));
            ASSERT_TRUE(Runtime::PreferencesStore::Instance().Save());
        }
        Launch(Shipped);
        EXPECT_EQ(Value("a/x"), c.expectedAx);
        EXPECT_EQ(Value("b"), c.expectedB);
        // No pending file may be left in either outcome, or a later launch could take it up.
        EXPECT_FALSE(FileUtility::FileExists("lastPatch.json.pending", TargetDirectory::PersistentDataPath));
        EXPECT_FALSE(
            FileUtility::FileExists("lastCounterPatch.json.pending", TargetDirectory::PersistentDataPath));
        // The surviving state goes on consistently: a next patch reverts exactly what it set.
        ConfigTools::ApplyPatch(R"({"c":"3"})", true, *config);
        // In the first case the "2" had to be reverted; in the other two a/x was already "1".
        EXPECT_EQ(Value("a/x"), "1");
        EXPECT_EQ(Value("c"), "3");
        // Takes away the patch just stored, so the next case does not start with c in force.
        FileUtility::DeleteFile("lastPatch.json", TargetDirectory::PersistentDataPath);
    }
}

TEST_F(ConfigPatchTest, TemporaryAndInvalidPatchesAreNotStored) {
    // Without the permanent flag the patch changes the config in memory only.
    ConfigTools::ApplyPatch(R"({"a":{"x":"3"}})", false, *config);
    EXPECT_EQ(Value("a/x"), "3");
    EXPECT_EQ(Stored("lastPatch.json"), "<none>");
    // The text is cut short, so it is logged and rejected, and the temporary "3" stays.
    ConfigTools::ApplyPatch(R"({"a":{"x":)", true, *config);
    EXPECT_EQ(log.Count("Unable to apply patch. Invalid json format. Details in exception:\n"), 1u);
    EXPECT_EQ(Value("a/x"), "3");
    Launch(Shipped);
    EXPECT_EQ(Value("a/x"), "1");
}

TEST_F(ConfigPatchTest, AMissingCounterPatchStopsTheMerge) {
    ConfigTools::ApplyPatch(R"({"a":{"x":"2"}})", true, *config);
    // This file is the only record of what the first patch replaced, so without it that patch
    // cannot be undone.
    FileUtility::DeleteFile("lastCounterPatch.json", TargetDirectory::PersistentDataPath);
    ConfigTools::ApplyPatch(R"({"b":"5"})", true, *config);
    EXPECT_EQ(
        log.Count("Can't load last patch's counter-patch. To prevent data corruption, merge won't happen!"),
        1u);
    // The second patch is left out as a whole, not applied on top of the first.
    EXPECT_EQ(Value("b"), "<none>");
}

TEST_F(ConfigPatchTest, InvalidShippedTextIsReportedAndRaised) {
    EXPECT_THROW((void)ConfigTools::LoadConfig(std::string(R"({"a":)")), CoreException);
    EXPECT_EQ(log.Count("Corrupted config file. Check config.json."), 1u);
    // No text at all is not an error, unlike broken text: it gives an empty config.
    EXPECT_TRUE(ConfigTools::LoadConfig(std::optional<std::string>())->PropertyTrees().Empty());
}

// For each value in the patch, the result takes the one recorded in the counter-patch, else the
// document's, else null. A record wins because the document may already hold a patched value.
TEST(ThreeWayMergeTest, RecordsPrePatchValuesTheDocumentsValuesOrNull) {
    const auto tree = [](std::string_view json) {
        return JsonParser::ParseJsonToPropertyTree(json);
    };
    // Here a/x is "old" and m is "recorded" from the counter-patch, while a/y is "now" and n is 5
    // from the document. Neither has s, so the whole branch becomes null and not an object with a
    // null t.
    const auto patch = tree(R"({"a":{"x":"9","y":"9"},"n":"9","s":{"t":"9"},"m":"9"})");
    const auto counter = tree(R"({"a":{"x":"old"},"m":"recorded"})");
    const auto document = tree(R"({"a":{"x":"now","y":"now"},"n":5,"m":"now"})");
    // Comparing text also fixes the order of the keys: s, n, m, a, where the patch has a, n, s, m.
    EXPECT_EQ(JsonParser::GetJsonFromPropertyTree(
                  *ConfigTools::ThreeWayMerge(*patch, counter.get(), document.get())),
              R"({"s":null,"n":5,"m":"recorded","a":{"x":"old","y":"now"}})");
}

} // namespace
} // namespace Velmora::Config
