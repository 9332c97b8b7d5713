#include "runtime/loop/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Runtime::CommandLineResult Parse(std::vector<std::string_view> args) {
    return Runtime::ParseCommandLine(args, 7);
}

TEST(CommandLineTest, AcceptsEveryFlagInBothForms) {
    const auto result = Parse({"--headless", "--frames", "600", "--data-dir=/tmp/d", "--seed",
                               "18446744073709551615", "--log-level", "warning", "--resources", "res",
                               "--screen", "720x1280", "--screenshot=out.png", "--test-scene"});
    ASSERT_TRUE(result.options) << result.error;
    const auto& options = *result.options;
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.help);
    EXPECT_TRUE(options.testScene);
    EXPECT_EQ(options.frames, 600);
    EXPECT_EQ(options.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(options.resourcesDir, std::filesystem::path("res"));
    EXPECT_EQ(options.screenshot, std::filesystem::path("out.png"));
    EXPECT_EQ(options.seed, 18446744073709551615ULL);
    EXPECT_EQ(options.minimumLogLevel, 2);
    Runtime::Device device;
    options.ApplyDeviceFlags(device);
    EXPECT_EQ(device.screenWidth, 720);
    EXPECT_EQ(device.screenHeight, 1280);
}

TEST(CommandLineTest, DefaultsWithoutFlags) {
    const auto result = Parse({});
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

} // namespace

namespace {

// The virtual clock's default start is the reference point the wall-clock flag is read against.
TEST(CommandLineTest, TheWallClockFlagReadsUtcTimesAndRefusesOthers) {
    const auto result = Parse({"--wall-clock", "2024-01-01T10:00:00"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->wallClock,
              Runtime::VirtualClock::kDefaultStart + 10 * 3600 * Runtime::kTicksPerSecond);
    EXPECT_FALSE(Parse({}).options->wallClock);

    struct Case {
        std::string_view text;
        std::optional<Runtime::Ticks> ticks;
    };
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
