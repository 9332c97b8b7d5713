/*
 * Checks the preferences store as a cache of typed values in memory that Save writes to an SQLite
 * file in the opened folder. Setters and deletions change memory at once and count as unsaved
 * until a Save succeeds; a failed Save loses none of them. An open store holds its folder against
 * other processes until it is closed or destroyed, which is why tests close one store before
 * reopening the folder with another. Some tests fork children, spoil the file or limit file sizes
 * to provoke failures.
 */
#include "runtime/prefs/PreferencesStore.h"

#include "runtime/base/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Runtime::PreferencesStore;

// Collects log lines while it lives. The sink keeps a pointer to this object, so it must stay at
// its address, and the destructor takes the sink away again.
struct CapturedLog {
    std::vector<std::pair<Runtime::LogLevel, std::string>> lines;

    CapturedLog() {
        Runtime::SetLogSink(
            [](Runtime::LogLevel level, std::string_view message, void* context) {
                static_cast<CapturedLog*>(context)->lines.emplace_back(level, std::string(message));
            },
            this);
    }
    ~CapturedLog() { Runtime::SetLogSink(nullptr, nullptr); }
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts only the databases that were moved aside; their -wal and -shm side files share the prefix
// and would inflate the number.
std::vector<std::filesystem::path> CorruptCopies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("prefs.sqlite.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    return found;
}

// The outcome of a forked child, which reports through its exit status only.
int RunInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    // The child leaves through _exit so that it does not run the exit handlers or flush the output
    // buffers it inherited from the test process.
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus the signal number, for example 137 for SIGKILL
    // (9), which keeps it apart from the small codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class PreferencesStoreTest : public ::testing::Test {
protected:
    Testing::TempDir folder;
};

TEST_F(PreferencesStoreTest, ReadsSeeUnsavedChangesOfEveryKind) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    store.SetInt("int", -42);
    store.SetFloat("float", 2.5f);
    store.SetString("string", "h\xC3\xA9llo");
    store.SetString("gone", "x");
    store.DeleteKey("gone");

    // Each getter answers only for its own kind; any other kind gives the caller's default.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // The defaults 7, 9.0 and "d" differ from all stored values, so a default in the result shows
    // that the getter found nothing of its kind.
    for (const Case& c :
         {Case{"int", -42, 9.0f, "d"}, Case{"float", 7, 2.5f, "d"}, Case{"string", 7, 9.0f, "h\xC3\xA9llo"},
          Case{"gone", 7, 9.0f, "d"}, Case{"never", 7, 9.0f, "d"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, 7), c.asInt);
        EXPECT_EQ(store.GetFloat(c.key, 9.0f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "d"), c.asString);
    }
    EXPECT_TRUE(store.HasKey("int"));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_TRUE(store.HasUnsavedChanges());

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("int"));
    EXPECT_EQ(store.GetString("string", "d"), "d");

    // Nothing reached the file.
    store.Close();
    // Close does not save: the changes made above are gone for the next store.
    PreferencesStore reopened;
    ASSERT_TRUE(reopened.Open(folder.Path()));
    EXPECT_FALSE(reopened.HasKey("int"));
    EXPECT_FALSE(reopened.HasUnsavedChanges());
}

TEST_F(PreferencesStoreTest, SettingTheValueHeldIsNoChange) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    store.SetString("chunk", "same");
    store.SetFloat("volume", 0.5f);
    ASSERT_TRUE(store.Save());
    // Compared with the saved state, these two calls change nothing, so the store must not become
    // dirty and cause a needless write.
    store.SetString("chunk", "same");
    store.SetFloat("volume", 0.5f);
    EXPECT_FALSE(store.HasUnsavedChanges());
    // Another kind with an equal-looking value, and a value put back after a deletion, are changes.
    store.SetInt("volume", 0);
    store.DeleteKey("chunk");
    store.SetString("chunk", "same");
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    store.Close();
    PreferencesStore reopened;
    ASSERT_TRUE(reopened.Open(folder.Path()));
    // The deletion followed by the same value must end as a stored value; keeping only the
    // deletion would lose the key.
    EXPECT_EQ(reopened.GetString("chunk"), "same");
    EXPECT_EQ(reopened.KindOf("volume"), std::optional<int>{static_cast<int>(Runtime::PreferenceKind::Int)});
}

TEST_F(PreferencesStoreTest, SaveIsDurableAndStoresKeysAndValuesLiterally) {
    const std::string hostile = "x'); DROP TABLE prefs; --";
    // The length is given because the text has a NUL in the middle; stored up to the NUL it would
    // come back as "a".
    const std::string withNul("a\0b", 3);
    {
        PreferencesStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        store.SetInt("max", 2147483647);
        store.SetFloat("tiny", 1.17549435e-38f);
        // Used as key and as value, this shows that both reach the database as data and not as
        // part of an SQL statement.
        store.SetString(hostile, hostile);
        store.SetString(withNul, withNul);
        store.SetString("empty", "");
        store.SetInt("removed", 1);
        ASSERT_TRUE(store.Save());
        // The key is already in the file by now, so the second Save has to remove a stored row,
        // not just forget a pending one.
        store.DeleteKey("removed");
        store.SetInt("tiny", 3); // a new kind replaces the old one
        const auto saved = store.Save();
        ASSERT_TRUE(saved) << saved.message;
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_EQ(store.GetInt("max"), 2147483647);
    EXPECT_EQ(store.GetInt("tiny"), 3);
    // The float saved first under this key must be gone: asking for it gives the default of -1.
    EXPECT_EQ(store.GetFloat("tiny", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString(hostile), hostile);
    EXPECT_EQ(store.GetString(withNul), withNul);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("removed"));
    EXPECT_TRUE(store.CheckIntegrity());
}

TEST_F(PreferencesStoreTest, DeleteAllThenSetSavesOnlyTheNewValues) {
    {
        PreferencesStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        store.SetInt("old", 1);
        ASSERT_TRUE(store.Save());
        store.DeleteAll();
        // Order counts: the clearing has to be applied before this value, or Save would wipe it
        // too.
        store.SetInt("new", 2);
        ASSERT_TRUE(store.Save());
    }
    PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_FALSE(store.HasKey("old"));
    EXPECT_EQ(store.GetInt("new"), 2);
}

TEST_F(PreferencesStoreTest, ChangesMadeBeforeOpenWinOverTheFile) {
    {
        PreferencesStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        store.SetInt("kept", 1);
        store.SetInt("overwritten", 1);
        store.SetInt("deleted", 1);
        store.SetInt("deletedUnseen", 1);
        ASSERT_TRUE(store.Save());
    }
    PreferencesStore store;
    // A store takes changes before it has a file. Open then lays them over what it reads, so
    // "overwritten" is 2 here although the file says 1.
    store.SetInt("overwritten", 2);
    store.SetInt("deleted", 2);
    store.DeleteKey("deleted");
    // The store has not seen this key yet, but the deletion must still be remembered, or Open
    // would bring the value back from the file.
    store.DeleteKey("deletedUnseen");
    ASSERT_TRUE(store.Open(folder.Path()));
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_EQ(store.GetInt("overwritten"), 2);
    EXPECT_FALSE(store.HasKey("deleted"));
    EXPECT_FALSE(store.HasKey("deletedUnseen"));
    EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(PreferencesStoreTest, SaveIntoAFolderThatCannotHoldTheFileFailsAndKeepsTheChanges) {
    PreferencesStore store;
    // The "data" folder does not exist yet; Open creates it.
    ASSERT_TRUE(store.Open(folder / "data"));
    store.SetInt("saved", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("pending", 2);

    // The data folder is taken away and a plain file put in its place: nothing, root included, can
    // create the database there.
    std::filesystem::rename(folder / "data", folder / "moved");
    WriteFile(folder / "data", "not a folder");
    // Started only now, so that the single line expected below can come only from the failing
    // Save.
    CapturedLog log;
    const auto failed = store.Save();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, Runtime::LogLevel::Warning);
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.message.find("data"), std::string::npos) << failed.message;
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("pending"), 2);
    EXPECT_FALSE(store.Save()); // still failing, still kept

    std::filesystem::remove(folder / "data");
    // Nothing is left at the path now, so this Save has to create the folder and the database
    // again.
    const auto retried = store.Save();
    ASSERT_TRUE(retried) << retried.message;
    store.Close();

    // The new file holds everything the store held, not only the last changes.
    PreferencesStore reopened;
    ASSERT_TRUE(reopened.Open(folder / "data"));
    EXPECT_EQ(reopened.GetInt("saved"), 1);
    EXPECT_EQ(reopened.GetInt("pending"), 2);
}

TEST_F(PreferencesStoreTest, SaveOntoAFullDiskFailsAndKeepsTheChanges) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    store.SetInt("saved", 1);
    ASSERT_TRUE(store.Save());
    // One mebibyte, four times the 256 KiB limit set below, so the value cannot fit whatever else
    // the file holds.
    const std::string big(1 << 20, 'z');
    store.SetString("big", big);
    store.SetInt("saved", 5);

    // A file-size limit makes writes fail with EFBIG, which no privilege bypasses.
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // store can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = original;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    limited.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto failed = store.Save();
    // Restored before the checks, since the limit covers every file this process writes. The
    // signal handler follows second, so no limit is in force when the signal can end the process
    // again.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.message.empty());
    EXPECT_TRUE(store.HasUnsavedChanges());
    // Memory keeps the new value while the file still has the old one.
    EXPECT_EQ(store.GetInt("saved"), 5);
    const auto retried = store.Save();
    ASSERT_TRUE(retried) << retried.message;
    store.Close();

    PreferencesStore reopened;
    ASSERT_TRUE(reopened.Open(folder.Path()));
    EXPECT_EQ(reopened.GetString("big"), big);
    EXPECT_EQ(reopened.GetInt("saved"), 5);
    EXPECT_TRUE(reopened.CheckIntegrity());
}

TEST_F(PreferencesStoreTest, ASecondProcessIsRefusedWithAClearError) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    store.SetInt("mine", 1);
    ASSERT_TRUE(store.Save());

    // The child's exit code names the failure: 1 if it could open the store, 2 if the message
    // lacked the owner's pid or its Save succeeded, 0 if it was refused as expected. The parent is
    // the owner, hence getppid.
    const int outcome = RunInChild([&] {
        PreferencesStore other;
        const auto opened = other.Open(folder.Path());
        if (opened)
            return 1;
        const bool named = opened.message.find("in use by another process (pid " + std::to_string(getppid()) +
                                               ")") != std::string::npos;
        return named && other.Save().succeeded == false ? 0 : 2;
    });
    EXPECT_EQ(outcome, 0);

    // Once the owner lets go, another process gets the store.
    store.Close();
    // The value 1 also shows that the refused attempt left the owner's data as it was.
    EXPECT_EQ(RunInChild([&] {
                  PreferencesStore other;
                  return other.Open(folder.Path()) && other.GetInt("mine") == 1 ? 0 : 1;
              }),
              0);
}

TEST_F(PreferencesStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    // One file was never a database; the other still starts like one, so its damage lies deeper
    // than the header.
    const std::vector<Case> cases = {
        {"not a database",
         [](const auto& file) {
             WriteFile(file, std::string(8192, '\x5a'));
         }},
        {"damaged pages",
         [](const auto& file) {
             {
                 PreferencesStore store;
                 ASSERT_TRUE(store.Open(file.parent_path()));
                 // 400 values of 200 characters are 80000 bytes of text, enough to spread the
                 // entries over many pages.
                 for (int i = 0; i < 400; ++i)
                     store.SetString("key" + std::to_string(i), std::string(200, 'v'));
                 ASSERT_TRUE(store.Save());
             }
             // The store above is out of scope before its file is read and overwritten.
             std::string bytes = ReadFile(file);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // The first 4096 bytes keep the SQLite header valid; after them every seventh byte is
             // overwritten, up to the last 4096. The size check above also keeps the unsigned
             // subtraction from wrapping.
             for (std::size_t i = 4096; i < bytes.size() - 4096; i += 7)
                 bytes[i] = '\x13';
             WriteFile(file, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TempDir data;
        const auto file = data / std::string(PreferencesStore::FileName);
        c.spoil(file);
        // Read after the spoiling, to prove below that the copy moved aside is byte for byte the
        // file that was found.
        const std::string spoiled = ReadFile(file);

        CapturedLog log;
        PreferencesStore store;
        const auto opened = store.Open(data.Path());
        ASSERT_TRUE(opened) << opened.message;
        EXPECT_FALSE(store.HasKey("key1"));

        const auto copies = CorruptCopies(data.Path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), spoiled);
        // Open succeeds despite the loss, so this one error line, which names the copy, is how
        // anyone learns of it.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, Runtime::LogLevel::Error);
        EXPECT_NE(log.lines[0].second.find(copies[0].filename().string()), std::string::npos);

        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_TRUE(store.CheckIntegrity());
    }
}

// A child runs a set-and-save loop where every key carries the generation number and is killed
// with SIGKILL at a random moment. What the file holds afterwards must be exactly the last
// generation the child saved or the one it was saving, all keys equal.
TEST_F(PreferencesStoreTest, KillDuringSaveLeavesTheLastOrThePreviousGeneration) {
    constexpr int keyCount = 40;
    const auto keyName = [](int i) {
        return "key" + std::to_string(i);
    };
    const auto label = [](int generation) {
        // The length varies with the generation, from no dots at 7 to 5400 at 13, so successive
        // saves grow and shrink the row.
        return "generation " + std::to_string(generation) + std::string(generation % 7 * 900, '.');
    };
    // The fixed seed repeats the same delays in each run, though the point each child has reached
    // when killed still varies.
    std::mt19937 random(20240611u);
    int known = 0;

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int reports[2];
        // The child reports each generation through this pipe only after its Save has returned, so
        // a reported number must be in the file.
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(reports[0]);
            PreferencesStore store;
            if (!store.Open(folder.Path()))
                _exit(2);
            // Continues from the file, so generations keep rising across rounds; an empty store
            // gives 0 and the first child starts at 1.
            for (int generation = store.GetInt("generation") + 1;; ++generation) {
                store.SetInt("generation", generation);
                for (int i = 0; i < keyCount; ++i)
                    store.SetInt(keyName(i), generation);
                store.SetString("label", label(generation));
                if (!store.Save())
                    _exit(3);
                if (write(reports[1], &generation, sizeof generation) != sizeof generation)
                    _exit(4);
            }
        }
        // With its own write end still open, the parent would never see the end of the pipe and
        // the draining loop below would hang.
        close(reports[1]);
        // Every other round lets the child save once first, so that the loop surely advances; the
        // others may kill it anywhere, opening included.
        int lastSaved = known;
        // In even rounds this blocks until the first report. If the child ends without one, the
        // read falls short and the last known generation stands.
        if (round % 2 == 0 && read(reports[0], &lastSaved, sizeof lastSaved) != sizeof lastSaved)
            lastSaved = known;
        usleep(static_cast<useconds_t>(random() % 25'000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that gave up exits with 2 for Open, 3 for Save or 4 for the pipe, and the
        // message shows which.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);

        // The child is dead, so this collects the remaining reports and stops at the end of the
        // pipe, leaving the last one in lastSaved.
        for (int generation = 0; read(reports[0], &generation, sizeof generation) == sizeof generation;)
            lastSaved = generation;
        close(reports[0]);

        PreferencesStore store;
        const auto opened = store.Open(folder.Path());
        ASSERT_TRUE(opened) << opened.message;
        const int found = store.GetInt("generation");
        // The kill may fall after the save was complete but before its report. If 12 was the last
        // report, the file may hold 12 or 13, and nothing else.
        EXPECT_TRUE(found == lastSaved || found == lastSaved + 1) << found << " after " << lastSaved;
        for (int i = 0; i < keyCount; ++i)
            ASSERT_EQ(store.GetInt(keyName(i)), found) << keyName(i);
        // If no save has happened yet, found is 0 and the default label(0) matches label(0).
        EXPECT_EQ(store.GetString("label", label(0)), label(found));
        const auto integrity = store.CheckIntegrity();
        EXPECT_TRUE(integrity) << integrity.message;
        // Taken from the file and not from the reports, since the file may be one generation ahead
        // and the next child starts from it.
        known = found;
    }
    // Fifteen of the 30 rounds wait for a save, and each of them adds at least one generation.
    EXPECT_GE(known, 15); // the children really saved
}

TEST(PreferencesStoreInstance, ResetGivesAFreshClosedStore) {
    Testing::TempDir folder;
    ASSERT_TRUE(PreferencesStore::Instance().Open(folder.Path()));
    PreferencesStore::Instance().SetInt("a", 1);
    PreferencesStore::ResetInstance();
    // Instance is asked again after the reset instead of keeping a reference to the old store.
    EXPECT_FALSE(PreferencesStore::Instance().IsOpen());
    EXPECT_FALSE(PreferencesStore::Instance().HasKey("a"));
    // The reset released the folder.
    EXPECT_TRUE(PreferencesStore::Instance().Open(folder.Path()));
    // Closes the shared store before its temporary folder is removed and leaves a fresh one for
    // other tests.
    PreferencesStore::ResetInstance();
}

TEST(PreferencesStoreInstance, SaveWithoutOpenFailsAndKeepsTheChanges) {
    PreferencesStore store;
    store.SetInt("a", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(store.HasUnsavedChanges());
}

} // namespace

namespace {

// A store that could not be written would fail only at the first save, after a whole run: Open
// checks the folder, the database and the side files an earlier run left, and names the file.
TEST(PreferencesStoreOpenTest, RefusesAStoreItCannotWriteAndNamesTheFile) {
    Testing::TempDir folder;
    const std::filesystem::path database = folder / "prefs.sqlite";
    {
        Runtime::PreferencesStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        store.SetString("player", "kept");
        ASSERT_TRUE(store.Save());
    }
    for (const char* side : {"-shm", "-wal"}) {
        SCOPED_TRACE(side);
        const std::filesystem::path file = database.string() + side;
        // Clears away a side file if there is one; removing a missing path is no error.
        std::filesystem::remove(file);
        // A folder in the side file's place blocks it even for root, so this part needs no
        // permissions.
        std::filesystem::create_directory(file);
        Runtime::PreferencesStore store;
        const auto opened = store.Open(folder.Path());
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.message.find("'" + file.string() + "' (left by an earlier run) is a folder, not a file"),
                  std::string::npos)
            << opened.message;
        // Removed so that the next case fails only because of its own side file.
        std::filesystem::remove(file);
    }
    if (::geteuid() != 0) { // permissions do not bind root
        // Creates an empty file, which then loses its write permission.
        std::ofstream(database.string() + "-wal").flush();
        std::filesystem::permissions(database.string() + "-wal", std::filesystem::perms::owner_read);
        Runtime::PreferencesStore store;
        const auto opened = store.Open(folder.Path());
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.message.find("-wal' (left by an earlier run) cannot be written: Permission denied"),
                  std::string::npos)
            << opened.message;
        std::filesystem::remove(database.string() + "-wal");
    }
    Runtime::PreferencesStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    // The refused attempts above must not have harmed the database, nor left the folder held.
    EXPECT_EQ(store.GetString("player"), "kept");
}

TEST(PreferencesStoreOpenTest, AnEmptyDatabaseFileIsWarnedAboutAndOpensEmpty) {
    Testing::TempDir folder;
    // SQLite takes a file of zero bytes for a new, empty database, so opening it raises no error
    // by itself and only the log line tells that entries may have been lost.
    std::ofstream(folder / "prefs.sqlite").flush();
    Testing::LogCapture log;
    Runtime::PreferencesStore store;
    const auto opened = store.Open(folder.Path());
    ASSERT_TRUE(opened) << opened.message;
    EXPECT_TRUE(log.Contains("is an empty file (0 bytes); it starts with no entries."));
    store.SetInt("level", 3);
    EXPECT_TRUE(store.Save());
}

} // namespace
