// Runs of rovanto over a copy of the shipped resources with one edit of the configuration or of
// the stored patch: a document that cannot be used stops the game before the player's data is
// read, a stored patch that breaks it is dropped, and no row holding player data changes.
#include "core/utility/CryptographyUtility.h"
#include "runtime/prefs/StoredRows.h"
#include "tests/support/FileText.h"
#include "tests/support/PlayerRun.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using Rows = std::map<std::string, Runtime::StoredRow>;

// The rows of player data: every row but the framework's own patch bookkeeping.
Rows PlayerRows(const Rows& rows) {
    Rows kept;
    for (const auto& [key, row] : rows)
        if (!key.starts_with("Core_"))
            kept.emplace(key, row);
    return kept;
}

// Each case edits one thing in the configuration, starts the program on a copy of written player
// data, and expects exit code 1, a message naming the cause, and a store equal to the one before.
TEST(StartConfigProgramTest, AShippedConfigurationThatCannotBeUsedStopsTheGameAndLeavesEveryRow) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()));
    struct Case {
        const char* name;
        // Runs after the data has been copied and before the program starts, so it changes only
        // the files of its own run.
        std::function<void(const Testing::PlayerRun&)> edit;
        const char* message;
    };
    using Testing::PlayerRun;
    const Case cases[] = {
        {"empty", [](const PlayerRun& run) { Testing::WriteFile(run.ConfigFile(), ""); }, "is empty."},
        {"a folder",
         [](const PlayerRun& run) {
             // The file has to go first, because create_directories cannot make a folder where a
             // regular file stands.
             fs::remove(run.ConfigFile());
             fs::create_directories(run.ConfigFile());
         },
         "is a folder, not a file."},
        {"not an object", [](const PlayerRun& run) { Testing::WriteFile(run.ConfigFile(), "[1, 2]"); },
         "does not hold a JSON object."},
        {"cut short",
         [](const PlayerRun& run) {
             // Half of the text leaves the outer object unclosed, so the parser reaches the end
             // too early.
             const std::string text = run.ConfigText();
             Testing::WriteFile(run.ConfigFile(), text.substr(0, text.size() / 2));
         },
         "is not valid JSON"},
        {"text after the document", [](const PlayerRun& run) { Testing::WriteFile(run.ConfigFile(), run.ConfigText() + "}"); },
         "text follows the document"},
        {"services as a number",
         [](const PlayerRun& run) { run.ReplaceInConfig("\"servicesConfig\": {", "\"servicesConfig\": 5, \"x\": {"); },
         "'servicesFacade/servicesConfig' is '5'"},
        {"services as text",
         [](const PlayerRun& run) {
             // The added "x": { takes over the brace that opened servicesConfig. Its old content
             // stays well formed under another key, so the document still parses and only the type
             // of the value is wrong.
             run.ReplaceInConfig("\"servicesConfig\": {", "\"servicesConfig\": \"all\", \"x\": {");
         },
         "'servicesFacade/servicesConfig' is 'all'"},
        {"a flag of the wrong type",
         [](const PlayerRun& run) {
             run.ReplaceInConfig("\"waitForRemoteConfig\": true", "\"waitForRemoteConfig\": \"no\"");
         },
         "'servicesFacade/waitForRemoteConfig' is 'no'"},
        {"default local container unknown",
         [](const PlayerRun& run) {
             // Only the reference changes here, so it names a container that does not exist. The
             // next case does the reverse: it renames the container and leaves the reference with
             // the old name.
             run.ReplaceInConfig("\"defaultLocalDataContainerKey\": \"Local\"",
                                 "\"defaultLocalDataContainerKey\": \"Lokal\"");
         },
         "'defaultLocalDataContainerKey' names data container 'Lokal'"},
        {"container renamed",
         [](const PlayerRun& run) { run.ReplaceInConfig("\"key\": \"Cloud\"", "\"key\": \"Clouds\""); },
         "'defaultCloudDataContainerKey' names data container 'Cloud'"},
        {"data node as a number", [](const PlayerRun& run) { run.ReplaceInConfig("\"data\": {", "\"data\": 5, \"x\": {"); },
         "'data': the node is a single value"},
    };
    // One snapshot serves all cases, since each run works on its own copy. The check for emptiness
    // matters because two empty maps would compare equal and prove nothing.
    const Rows before = Testing::PlayerRun::Written().Rows();
    ASSERT_FALSE(before.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRun run;
        run.CopyDataFrom(Testing::PlayerRun::Written());
        c.edit(run);
        const auto outcome = run.Run();
        EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
        // The C++ runtime prints this text when an exception goes uncaught. The program has to end
        // by its own decision, not by an abort.
        EXPECT_EQ(outcome.errors.find("terminate called"), std::string::npos) << outcome.errors;
        // Here even the Core_ rows are compared: a run stopped this early may not touch the patch
        // bookkeeping either.
        EXPECT_EQ(run.Rows(), before);
    }
}

// Unlike a broken shipped configuration, a broken stored patch must not stop the game: every case
// expects exit code 0 and a save.
TEST(StartConfigProgramTest, AStoredPatchThatBreaksTheConfigurationIsDroppedAndTheRunSavesItsData) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()));
    struct Case {
        const char* name;
        const char* patch;
        // True when the patch is to be thrown away. In the last case "soon" is no valid timeout
        // but false is a valid flag, so the patch is kept and only the bad value is reported.
        bool dropped;
        const char* message;
    };
    const Case cases[] = {
        {"unknown default local container", R"({"data": {"defaultLocalDataContainerKey": "Lokal"}})", true,
         "'defaultLocalDataContainerKey' names data container 'Lokal'"},
        {"container renamed", R"({"data": {"dataContainers": {"1": {"key": "Clouds"}}}})", true,
         "'defaultCloudDataContainerKey' names data container 'Cloud'"},
        {"no value converts", R"({"servicesFacade": {"waitForRemoteConfigTimeout": "soon"}})", true,
         "none of its values converts"},
        {"one value of two converts",
         R"({"servicesFacade": {"waitForRemoteConfigTimeout": "soon", "waitForRemoteConfig": false}})", false,
         "sets 'servicesFacade/waitForRemoteConfigTimeout' to 'soon'"},
    };
    const Rows before = PlayerRows(Testing::PlayerRun::Written().Rows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::PlayerRun run;
        run.CopyDataFrom(Testing::PlayerRun::Written());
        // Both digests are taken from the texts this run really uses, the patch and the shipped
        // configuration, so the rows written below agree with the files.
        const std::string id = Velmora::CryptographyUtility::MD5(std::string_view(c.patch));
        const std::string shipped = Velmora::CryptographyUtility::MD5(run.ConfigText());
        run.WriteDataFile("lastPatch.json", c.patch);
        run.WriteDataFile("lastCounterPatch.json", "{}");
        run.Execute("INSERT OR REPLACE INTO prefs VALUES('Core_LastPatchId', 3, '" + id +
                    "'), ('Core_PatchedConfigHash', 3, '" + shipped + "')");

        const auto outcome = run.Run();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
        // The run must get as far as saving. With a patch that renames "Cloud", this line can
        // appear only if the shipped name is in force again.
        EXPECT_NE(outcome.errors.find("Saving data container 'Cloud'"), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.errors.find("will not be saved"), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.errors.find("Semaphore exception"), std::string::npos) << outcome.errors;
        EXPECT_EQ(fs::exists(run.Data() / "lastPatch.json"), !c.dropped);
        const Rows after = run.Rows();
        // File and id go together: a dropped patch loses its file and has its id emptied, yet the
        // row itself stays, as at() would throw without it.
        EXPECT_EQ(after.at("Core_LastPatchId").value, c.dropped ? "" : id);
        // The id row may change here, so only the rows outside Core_ have to equal the snapshot.
        EXPECT_EQ(PlayerRows(after), before);
    }
}

} // namespace
