/*
 * Runs the real program headless for one frame with a scenario that names an unknown method, and
 * expects exit code 2 and an error giving the file and the path inside it.
 */
#include "tests/support/FileText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(PluginsProgramTest, ABadScenarioStopsTheRunWithTheFileAndThePlace) {
    ASSERT_TRUE(std::filesystem::exists(Testing::ProgramPath()));
    Testing::TempDir data;
    const auto scenario = data / "scenario.json";
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the child process opens the file.
    std::ofstream(scenario) << R"({"com.tarnwick.privacy.PrivacyPopup": {"ShowPopup": {}}})";
    Testing::Child child = Testing::Child::Spawn({Testing::ProgramPath().string(), "--headless", "--frames", "1",
                                                  "--data-dir", data.Path().string(), "--plugin-scenario",
                                                  scenario.string()},
                                                 "", data / "errors.txt");
    EXPECT_EQ(child.Wait(), 2);
    EXPECT_NE(Testing::ReadFile(data / "errors.txt")
                  .find(scenario.string() + ": at 'com.tarnwick.privacy.PrivacyPopup/ShowPopup': unknown method"),
              std::string::npos)
        << Testing::ReadFile(data / "errors.txt");
}

} // namespace
