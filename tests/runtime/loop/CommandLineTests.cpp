/*
 * Exercises the parser that turns a list of argument strings into either filled options or one
 * error text. Each test goes through the local Parse helper, which supplies the same fallback
 * seed, and then looks at the options or the message. Tests that need real paths first build a
 * small folder tree on disk, because the parser checks folders and files while it reads the flags.
 * Screen size and safe area are read back from a Device after the options have been applied to it.
 */
#include "runtime/loop/CommandLine.h"

#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The 7 is the seed that comes back when no --seed is given. The views in args are not copies of
// the text, so the strings behind them must live until the call returns.
Runtime::CommandLineResult Parse(std::vector<std::string_view> args) {
    return Runtime::ParseCommandLine(args, 7);
}

// A resources folder (with its configuration file), an empty folder and a place for screenshots.
struct Places {
    // The parser refuses a --resources folder without Core/config.json, so "res" gets one and
    // "empty" stays bare to trigger that refusal. The file's content plays no part in these tests.
    Places() {
        std::filesystem::create_directories(dir / "res" / "Core");
        Testing::WriteFile(dir / "res" / "Core" / "config.json", "{}");
        std::filesystem::create_directories(dir / "empty");
    }
    [[nodiscard]] std::string Text(const char* relative) const { return (dir / relative).string(); }
    Testing::TempDir dir;
};

TEST(CommandLineTest, AcceptsEveryFlagInBothForms) {
    const Places places;
    const std::string resources = places.Text("res");
    const std::string screenshot = "--screenshot=" + places.Text("out.png");
    const std::string eventLog = places.Text("events.log");
    // Both ways of giving a value are mixed here: "--frames 600" takes the next argument,
    // "--data-dir=/tmp/d" carries its own. The seed is 2^64 - 1, the largest that an unsigned
    // 64-bit number holds, so a detour through a signed or floating type would show.
    const auto result = Parse({"--headless", "--frames", "600", "--data-dir=/tmp/d", "--seed",
                               "18446744073709551615", "--log-level", "warning", "--resources", resources,
                               "--screen", "720x1280", screenshot, "--test-scene", "--event-log", eventLog});
    ASSERT_TRUE(result.options) << result.error;
    const auto& options = *result.options;
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.help);
    EXPECT_TRUE(options.testScene);
    EXPECT_EQ(options.frames, 600);
    EXPECT_EQ(options.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(options.resourcesDir, std::filesystem::path(resources));
    EXPECT_EQ(options.screenshot, places.dir / "out.png");
    EXPECT_EQ(options.eventLog, places.dir / "events.log");
    EXPECT_EQ(options.seed, 18446744073709551615ULL);
    // The level name is turned into a number: "warning" becomes 2, while a run without the flag
    // has 0.
    EXPECT_EQ(options.minimumLogLevel, 2);
    // The screen size is checked through ApplyDeviceFlags, the step that carries device flags over
    // to a Device.
    Runtime::Device device;
    options.ApplyDeviceFlags(device);
    EXPECT_EQ(device.screenWidth, 720);
    EXPECT_EQ(device.screenHeight, 1280);
}

TEST(CommandLineTest, DefaultsWithoutFlags) {
    const auto result = Parse({});
    // ASSERT ends the test here on failure, since the lines below would otherwise dereference an
    // empty optional.
    ASSERT_TRUE(result.options);
    EXPECT_FALSE(result.options->headless);
    EXPECT_FALSE(result.options->testScene);
    EXPECT_FALSE(result.options->frames);
    EXPECT_EQ(result.options->seed, 7u);
    EXPECT_EQ(result.options->minimumLogLevel, 0);
}

TEST(CommandLineTest, RefusesBadInputWithAClearMessage) {
    struct Case {
        std::vector<std::string_view> args;
        const char* message;
    };
    // These messages are compared whole, so a change of wording in the parser must be repeated
    // here. "-1" is taken as the value of --frames rather than as another flag, "12x" fails
    // because text is left after the digits, and the refused seed is 2^64, one more than the
    // largest accepted.
    const std::vector<Case> cases = {
        {{"--bogus"}, "Unknown flag '--bogus'."},
        {{"-h"}, "Unknown flag '-h'."},
        {{"--frames"}, "'--frames' needs a value."},
        {{"--frames", "ten"}, "'--frames' needs a whole number of frames, 0 or more; 'ten' is not one."},
        {{"--frames", "-1"}, "'--frames' needs a whole number of frames, 0 or more; '-1' is not one."},
        {{"--frames=12x"}, "'--frames' needs a whole number of frames, 0 or more; '12x' is not one."},
        {{"--seed", "18446744073709551616"},
         "'--seed' needs a whole number from 0 to 18446744073709551615; '18446744073709551616' is not one."},
        {{"--log-level", "debug"}, "'--log-level' is one of info, warning, error, none; 'debug' is not."},
        {{"--headless=yes"}, "'--headless' takes no value."},
        {{"--data-dir="}, "'--data-dir' needs a folder."},
        {{"--screenshot="}, "'--screenshot' needs a file name."},
        {{"--screen", "wide"}, "The value 'wide' of --screen is not a size such as 1080x1920."},
    };
    for (const Case& c : cases) {
        const auto result = Parse(c.args);
        EXPECT_FALSE(result.options) << c.message;
        EXPECT_EQ(result.error, c.message);
    }
}

// Values a demanding user tries: each is refused with a message that says what is wrong.
TEST(CommandLineTest, RefusesOddValuesBeforeTheRunStarts) {
    // The cases below hold views into these strings, so each built path needs a named string that
    // outlives the table. A temporary would be gone before the loop reads it.
    const Places places;
    const std::string res = places.Text("res");
    const std::string nowhere = places.Text("nowhere");
    const std::string empty = places.Text("empty");
    // This path runs through config.json as if it were a folder, which gives a different message
    // from a parent that does not exist.
    const std::string inFile = places.Text("res/Core/config.json/shot.png");
    const std::string inNowhere = places.Text("nowhere/shot.png");
    const std::string longValue(5000, 'x');
    struct Case {
        std::vector<std::string_view> args;
        std::string message;
    };
    // The 1000 wide safe area does not fit a 720 wide screen and is refused in both flag orders,
    // so the check has to wait until all flags are read. A 5000 byte value is quoted by its first
    // 64 characters and its length, which keeps the message short.
    const std::vector<Case> cases = {
        {{"--dpi", "inf"}, "The value 'inf' of --dpi is not a density from 1 to 10000."},
        {{"--dpi", "1e-45"}, "The value '1e-45' of --dpi is not a density from 1 to 10000."},
        {{"--dpi", "nan"}, "The value 'nan' of --dpi is not a density from 1 to 10000."},
        {{"--safe-area", "0,0,nan,10"}, "The value '0,0,nan,10' of --safe-area is not a rectangle"},
        {{"--safe-area", "0,0,inf,10"}, "The value '0,0,inf,10' of --safe-area is not a rectangle"},
        {{"--safe-area", "-1,0,10,10"}, "The value '-1,0,10,10' of --safe-area is not a rectangle"},
        {{"--screen", "720x1280", "--safe-area", "0,0,1000,1000"}, "of --safe-area is not a rectangle"},
        {{"--safe-area", "0,0,1000,1000", "--screen", "720x1280"}, "of --safe-area is not a rectangle"},
        {{"--resources", nowhere}, "'--resources' needs a folder; '" + nowhere + "' is not one."},
        {{"--resources", empty}, "'--resources' needs the folder of the shipped resources; '" + empty +
                                     "' holds no Core/config.json."},
        {{"--screenshot", inFile}, "'--screenshot' cannot write '" + inFile + "': '" +
                                       places.Text("res/Core/config.json") + "' is not a folder."},
        {{"--screenshot", inNowhere}, "the folder '" + nowhere + "' does not exist."},
        {{"--screenshot", res}, "it is a folder."},
        {{"--event-log", inNowhere}, "'--event-log' cannot write '" + inNowhere + "': the folder '" + nowhere +
                                         "' does not exist."},
        {{"--event-log="}, "'--event-log' needs a file name."},
        {{"--frames", "5", "--frames", "6"}, "'--frames' is given more than once."},
        {{"--headless", "--headless"}, "'--headless' is given more than once."},
        {{"--screen=720x1280", "--screen", "720x1280"}, "'--screen' is given more than once."},
        {{"--locale", longValue}, "The value '" + longValue.substr(0, 64) + "... (5000 bytes)' of --locale"},
        {{longValue}, "Unknown flag '" + longValue.substr(0, 64) + "... (5000 bytes)'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = Parse(c.args);
        EXPECT_FALSE(result.options);
        // Some cases list only the telling part of a message, so a search is used instead of
        // equality.
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
    // A safe area inside the given screen is laid over the device after the screen, in either order.
    for (const auto& args : {std::vector<std::string_view>{"--safe-area", "10,20,700,1200", "--screen", "720x1280"},
                             std::vector<std::string_view>{"--screen", "720x1280", "--safe-area", "10,20,700,1200"}}) {
        const auto result = Parse(args);
        ASSERT_TRUE(result.options) << result.error;
        Runtime::Device device;
        result.options->ApplyDeviceFlags(device);
        EXPECT_EQ(device.screenWidth, 720);
        EXPECT_EQ(device.safeArea.x, 10.0f);
        // The fourth number is a height and not a bottom edge: 20 + 1200 = 1220 still fits in
        // 1280.
        EXPECT_EQ(device.safeArea.height, 1200.0f);
    }
}

} // namespace

namespace {

// The virtual clock's default start is the reference point the wall-clock flag is read against.
TEST(CommandLineTest, TheWallClockFlagReadsUtcTimesAndRefusesOthers) {
    const auto result = Parse({"--wall-clock", "2024-01-01T10:00:00"});
    ASSERT_TRUE(result.options) << result.error;
    // Ten hours are 36000 seconds, so the flag's time lies that many seconds' worth of ticks after
    // midnight of 2024-01-01, the clock's default start.
    EXPECT_EQ(result.options->wallClock,
              Runtime::VirtualClock::kDefaultStart + 10 * 3600 * Runtime::kTicksPerSecond);
    EXPECT_FALSE(Parse({}).options->wallClock);

    struct Case {
        std::string_view text;
        std::optional<Runtime::Ticks> ticks;
    };
    // Ticks count from the start of year 1. The leap day is 31 + 28 = 59 days after 1 January
    // 2024, while 2023 has no such day and is refused. A space may replace the T and a final Z is
    // accepted, but a one-digit month or hour 24 is not.
    const Case cases[] = {
        {"0001-01-01T00:00:00", 0},
        {"1970-01-01 00:00:00Z", Runtime::kUnixEpochTicks},
        {"2024-02-29T00:00:00", Runtime::VirtualClock::kDefaultStart + 59 * Runtime::kTicksPerDay},
        {"2023-02-29T00:00:00", std::nullopt},
        {"2024-13-01T00:00:00", std::nullopt},
        {"2024-01-01T24:00:00", std::nullopt},
        {"2024-1-01T00:00:00", std::nullopt},
        {"tomorrow", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Runtime::ParseWallClock(c.text), c.ticks) << c.text;
    const auto bad = Parse({"--wall-clock=noon"});
    EXPECT_FALSE(bad.options);
    EXPECT_EQ(bad.error, "'--wall-clock' needs a time like 2024-01-01T10:00:00; 'noon' is not one.");
}

} // namespace
