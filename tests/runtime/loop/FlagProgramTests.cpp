// Odd flag lines given to rovanto over a store a run of the game wrote: each is refused at start
// with its exit code and a message that says what is wrong, and no row of the store changes.
#include "runtime/prefs/StoredRows.h"
#include "tests/support/FileText.h"
#include "tests/support/PlayerRun.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A good run first fills the store, and its rows become the baseline. Every case then starts the
// program again over the same data and compares the rows with that baseline.
TEST(FlagProgramTest, OddFlagValuesAreRefusedAtStartAndTouchNoRow) {
    ASSERT_TRUE(fs::exists(Testing::ProgramPath()));
    Testing::PlayerRun run;
    const auto first = run.Run({"--locale", "de_DE"});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const auto before = run.Rows();
    // With an empty baseline the later comparisons would prove nothing.
    ASSERT_FALSE(before.empty());

    const std::string longLocale(5000, 'd');
    // A case may carry a prepare step, which runs just before its program start; the others leave
    // it empty.
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        int exitCode;
        std::string message;
        std::function<void()> prepare;
    };
    // Refused flag values end with code 2, a folder that cannot be used with code 1. The cache
    // case stays last because its change to the data folder is not undone.
    const std::vector<Case> cases = {
        {"infinite density", {"--dpi", "inf"}, 2, "The value 'inf' of --dpi is not a density from 1 to 10000."},
        {"tiny density", {"--dpi", "1e-45"}, 2, "of --dpi is not a density"},
        {"safe area of no number", {"--safe-area", "0,0,nan,nan"}, 2, "of --safe-area is not a rectangle"},
        {"safe area before a smaller screen",
         {"--safe-area", "0,0,1000,1000", "--screen", "720x1280"},
         2,
         "of --safe-area is not a rectangle"},
        {"resources that are not there",
         {"--resources", (run.Data() / "nowhere").string()},
         2,
         "'--resources' needs a folder"},
        {"resources without a configuration",
         {"--resources", run.Data().string()},
         2,
         "holds no Core/config.json."},
        {"screenshot into no folder",
         {"--screenshot", (run.Data() / "no" / "shot.png").string()},
         2,
         "does not exist."},
        {"a flag twice", {"--frames", "5", "--frames", "6"}, 2, "'--frames' is given more than once."},
        {"an over-long value", {"--locale", longLocale}, 2, longLocale.substr(0, 64) + "... (5000 bytes)"},
        {"a cache that is a file",
         {},
         1,
         "the cache folder '" + (run.Data() / "cache").string() + "': it is a file, not a folder",
         [&] {
             // The folder has to go first, since a file cannot be written under a name that a
             // folder holds.
             fs::remove_all(run.Data() / "cache");
             Testing::WriteFile(run.Data() / "cache", "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare();
        const auto outcome = run.Run(c.flags);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
        // The 5000 character locale would break this limit if the program printed it in full.
        EXPECT_LT(outcome.errors.size(), 2000u) << "a value is shown whole";
        EXPECT_EQ(run.Rows(), before);
    }
}

} // namespace
