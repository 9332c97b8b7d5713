/*
 * Checks which addresses the opener accepts and how it hands them to the system. With its mode
 * left alone the opener only records accepted addresses, so the first test starts no program. In
 * System mode it runs a program found through PATH, which a small script stands in for here.
 * Refusals and start failures come back in the result with a message.
 */
#include "runtime/platform/UrlOpener.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Runtime {
namespace {

TEST(UrlOpenerTest, OnlyWebAddressesAreTaken) {
    const struct {
        // A std::string, not a char pointer, because one case holds a NUL in its 12 characters.
        std::string address;
        bool taken;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=rovanto", true},
        {"http://example.org/", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"market://details?id=rovanto", false},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://x/\nrm -rf", false},
        {std::string("https://x/\0y", 12), false},
        {"https://x/\x7f", false},
        {"ftp://example.org", false},
    };
    UrlOpener opener;
    for (const auto& c : cases) {
        Testing::LogCapture log;
        const auto result = opener.Open(c.address);
        EXPECT_EQ(static_cast<bool>(result), c.taken) << c.address;
        // A message is present exactly when the address was refused.
        EXPECT_EQ(result.message.empty(), c.taken) << c.address;
        EXPECT_EQ(log.Contains("An address was not opened"), !c.taken) << c.address;
    }
    const auto recorded = opener.Recorded();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], "https://play.google.com/store/apps/details?id=rovanto");
}

// The address reaches the program as its one argument: no shell reads the ";".
TEST(UrlOpenerTest, TheAddressIsOneArgumentAndNothingElseRuns) {
    Testing::TempDir dir;
    const auto bin = dir.Path() / "bin";
    std::filesystem::create_directories(bin);
    const auto args = dir.Path() / "args.txt";
    {
        // The inner block closes the script, and so writes it out, before anything runs it.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << args.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied because the setenv call below may invalidate the pointer getenv returned.
    const std::string saved = oldPath != nullptr ? oldPath : "";
    ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
    const auto cwd = std::filesystem::current_path();
    // If a shell did read the address, its "touch y" would create the file in this folder, where
    // the last check looks for it.
    std::filesystem::current_path(dir.Path());

    UrlOpener opener;
    opener.mode = UrlOpener::Mode::System;
    const auto result = opener.Open("https://x/?a;touch y");
    // The script writes its file in another process, so reading before it has ended could find
    // nothing.
    opener.WaitForChildren();
    std::filesystem::current_path(cwd);
    ::setenv("PATH", saved.c_str(), 1);

    ASSERT_TRUE(result) << result.message;
    std::ifstream in(args);
    std::stringstream text;
    text << in.rdbuf();
    // The first line is the argument count, the second the whole address.
    EXPECT_EQ(text.str(), "1\nhttps://x/?a;touch y\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "y"));
}

TEST(UrlOpenerTest, AMissingProgramIsAFailureNotACrash) {
    UrlOpener opener;
    opener.mode = UrlOpener::Mode::System;
    opener.program = "rovanto-no-such-opener";
    const auto result = opener.Open("https://example.org/");
    // The failure to start has to be known by the time Open returns, as nothing waits for the
    // program here.
    EXPECT_FALSE(result);
    EXPECT_NE(result.message.find("rovanto-no-such-opener"), std::string::npos);
}

} // namespace
} // namespace Runtime
