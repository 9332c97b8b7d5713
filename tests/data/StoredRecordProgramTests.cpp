// Runs of rovanto over a store with one row of a chunked record edited, deleted or re-kinded: the
// record is unreadable (reported, dumped, saving refused), never read as empty and overwritten.
#include "runtime/prefs/StoredRows.h"
#include "tests/support/FileText.h"
#include "tests/support/PlayerRun.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using Rows = std::map<std::string, Runtime::StoredRow>;

// Counts the dump files of one container by the start of their names. The underscore after the
// container keeps "Cloud" from also matching a name such as "Cloud2".
std::size_t DumpsOf(const Testing::PlayerRun& run, const std::string& container) {
    std::size_t count = 0;
    // With an error code a missing dump folder gives an empty iteration and so a count of 0, where
    // the other form would throw.
    std::error_code error;
    // Each comparison yields true or false and adds 1 or 0.
    for (const auto& entry : fs::directory_iterator(run.Data() / "DataContainerDump", error))
        count += entry.path().filename().string().starts_with("StringSerializedDataContainer_" + container + "_");
    return count;
}

// Each case damages a fresh copy of a written store, runs the program once and compares all rows
// with those from before the run.
TEST(StoredRecordProgramTest, AnInconsistentChunkedRecordIsUnreadableAndKeptAsItIs) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()));
    struct Case {
        const char* name;
        const char* sql;
        const char* message;
    };
    // The key index lists its chunks separated by semicolons, and the last number of a chunk's key
    // counts from 0. A single chunk must therefore be 'chunk_1_0': renumbered to 'chunk_1_1', it
    // breaks the range "0 to 0" although index and chunk agree. In the last case keys and kinds
    // are all in order and only the text is bad, so the expected message is that of the dump.
    const Case cases[] = {
        {"chunk deleted", "DELETE FROM prefs WHERE key = 'chunk_1_0'",
         "names chunk 'chunk_1_0', which is missing"},
        {"chunk emptied", "UPDATE prefs SET value = '' WHERE key = 'chunk_1_0'",
         "names chunk 'chunk_1_0', which is empty"},
        {"chunk re-kinded to a number", "UPDATE prefs SET kind = 1, value = 7 WHERE key = 'chunk_1_0'",
         "names chunk 'chunk_1_0', which holds a value of another kind"},
        {"chunk of an unknown kind", "UPDATE prefs SET kind = 9 WHERE key = 'chunk_1_0'",
         "names chunk 'chunk_1_0', which holds a value of another kind"},
        {"index deleted", "DELETE FROM prefs WHERE key = 'dict_formatter_meta_1'",
         "chunk 'chunk_1_0' is stored without its key index 'dict_formatter_meta_1'"},
        {"index re-kinded", "UPDATE prefs SET kind = 2, value = 1.5 WHERE key = 'dict_formatter_meta_1'",
         "its key index 'dict_formatter_meta_1' is not text"},
        {"index naming a chunk too many",
         "UPDATE prefs SET value = 'chunk_1_0;chunk_1_1' WHERE key = 'dict_formatter_meta_1'",
         "names chunk 'chunk_1_1', which is missing"},
        {"chunk renumbered",
         "UPDATE prefs SET key = 'chunk_1_1' WHERE key = 'chunk_1_0'; "
         "UPDATE prefs SET value = 'chunk_1_1' WHERE key = 'dict_formatter_meta_1'",
         "does not number its chunks 0 to 0"},
        {"chunk not listed", "INSERT INTO prefs VALUES('chunk_1_1', 3, 'AAAA')",
         "chunk 'chunk_1_1' is stored but its key index 'dict_formatter_meta_1' does not list it"},
        {"chunk text edited", "UPDATE prefs SET value = 'not base64!' WHERE key = 'chunk_1_0'",
         "Saved invalid data dump at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::PlayerRun run;
        run.CopyDataFrom(Testing::PlayerRun::Written());
        run.Execute(c.sql);
        // Taken after the edit and before the run, so the comparison at the end asks that the
        // damaged rows stay exactly as they are.
        const Rows before = run.Rows();
        const auto outcome = run.Run();
        // An unreadable record does not make the program fail; it is reported in the output only.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
        EXPECT_NE(outcome.errors.find("Unable to load data from container 'Cloud'. Marking container as corrupted."),
                  std::string::npos)
            << outcome.errors;
        EXPECT_EQ(DumpsOf(run, "Cloud"), 1u);
        // The damage stays with its own container: "Local" is read as usual and leaves no dump.
        EXPECT_EQ(DumpsOf(run, "Local"), 0u);
        EXPECT_EQ(run.Rows(), before);
    }
}

TEST(StoredRecordProgramTest, ARecordWithoutItsChunkIsDumpedOnceHoweverManyLaunchesFollow) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()));
    Testing::PlayerRun run;
    run.CopyDataFrom(Testing::PlayerRun::Written());
    run.Execute("DELETE FROM prefs WHERE key = 'chunk_1_0'");
    // Read once, outside the loop, so each launch is compared with the state before the first and
    // slow changes cannot add up unseen.
    const Rows before = run.Rows();
    for (int launch = 0; launch < 4; ++launch) {
        SCOPED_TRACE(launch);
        const auto outcome = run.Run();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find("The stored data of data container 'Cloud' cannot be read"),
                  std::string::npos)
            << outcome.errors;
        // Loading and saving are reported apart: this message shows that the save was attempted
        // and refused, not merely skipped.
        EXPECT_NE(outcome.errors.find("Saving is not possible after data has been corrupted."), std::string::npos)
            << outcome.errors;
        // The first launch writes the dump. The three that follow meet the same damage and must
        // not add another.
        EXPECT_EQ(DumpsOf(run, "Cloud"), 1u);
        EXPECT_EQ(run.Rows(), before);
    }
    // The dump names what the store held: the index and the missing chunk.
    for (const auto& entry : fs::directory_iterator(run.Data() / "DataContainerDump")) {
        // The dump is known to exist from the count above, so this body does run.
        const std::string dump = Testing::ReadFile(entry.path());
        EXPECT_NE(dump.find("dict_formatter_meta_1 = chunk_1_0"), std::string::npos) << dump;
        EXPECT_NE(dump.find("chunk_1_0 (missing)"), std::string::npos) << dump;
    }
}

} // namespace
