// Runs the rovanto program itself: headless, and in a window on a private Xvfb display.
#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Testing::Child;
using Testing::FindOnPath;
using Testing::ProgramPath;
using Testing::ReadFile;
using Testing::Xvfb;

// Each case starts the program with an empty display name, waits for its exit code and then
// searches what it wrote to its error output.
TEST(ProgramTest, HeadlessRunsAndBadFlags) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inErrors;
    };
    ASSERT_TRUE(fs::exists(ProgramPath()))
        << ProgramPath() << " is missing (ctest sets ROVANTO_TEST_BINARY_DIR)";
    Testing::TempDir data;
    const std::string program = ProgramPath().string();
    // The second case asks for neither --headless nor a frame count, yet must also report 600
    // frames: without a display the program runs as if headless, with that limit.
    const std::vector<Case> cases = {
        {{program, "--headless", "--frames", "600", "--data-dir", data.Path().string()},
         0,
         "Ran 600 frames."},
        {{program, "--data-dir", data.Path().string(), "--log-level", "info"},
         0,
         "Ran 600 frames."}, // no display
        {{program, "--frames", "many"}, 2, "'--frames' needs a whole number"},
        {{program, "--help"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // The cases share one output file, so it is read only after Wait, when the child has
        // finished writing.
        Child child = Child::Spawn(c.args, "", data / "errors.txt");
        EXPECT_EQ(child.Wait(), c.exitCode);
        EXPECT_NE(ReadFile(data / "errors.txt").find(c.inErrors), std::string::npos)
            << ReadFile(data / "errors.txt");
    }
    // The runs above were pointed at this data folder and must have made the cache folder in it.
    EXPECT_TRUE(fs::is_directory(data / "cache"));
}

TEST(ProgramTest, WindowPresentsFramesAndQuitsCleanly) {
    ASSERT_TRUE(fs::exists(ProgramPath()))
        << ProgramPath() << " is missing (ctest sets ROVANTO_TEST_BINARY_DIR)";
    const auto program = FindOnPath("Xvfb");
    // A machine without Xvfb skips the window test instead of failing it.
    if (!program)
        GTEST_SKIP() << "Xvfb is not installed";
    Xvfb server(*program);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    Testing::TempDir data;
    const std::string rovanto = ProgramPath().string();

    // A frame limit ends the run like a closed window.
    {
        Child child = Child::Spawn({rovanto, "--frames", "5", "--data-dir", data.Path().string()},
                                   server.display, data / "limit.txt");
        EXPECT_EQ(child.Wait(), 0);
        const std::string errors = ReadFile(data / "limit.txt");
        EXPECT_NE(errors.find("First frame presented."), std::string::npos) << errors;
        EXPECT_NE(errors.find("Ran 5 frames."), std::string::npos) << errors;
    }
    // SIGTERM (and SIGINT) quit on the main thread, with exit code 0.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path errors = data / ("signal" + std::to_string(signal) + ".txt");
        // No frame limit is given, so only the signal ends this run.
        Child child = Child::Spawn({rovanto, "--data-dir", data.Path().string()}, server.display, errors);
        const auto end = std::chrono::steady_clock::now() + 30s;
        // The signal must not come before the program is ready to handle it, as its default action
        // would kill the process and no exit code 0 would follow. The log line shows that the main
        // loop runs; after 30 seconds the signal is sent anyway, so the test cannot hang here.
        while (ReadFile(errors).find("First frame presented.") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        kill(child.pid, signal);
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_NE(ReadFile(errors).find("Ran "), std::string::npos);
    }
}

} // namespace
