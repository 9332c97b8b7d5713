#pragma once

#include "runtime/platform/Device.h"
#include "runtime/time/Clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Runtime {

// The flags of `rovanto`. Values follow the flag ("--frames 600") or an equals sign
// ("--frames=600"); device facts take the flags of `Device::ApplyFlag`.
struct AppOptions {
    bool help = false;
    bool headless = false;
    bool testScene = false; // a still scene for comparing the window with headless frames
    bool developer = false; // developer buttons and readouts in the game
    std::optional<std::int64_t> frames;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> resourcesDir;
    std::optional<std::filesystem::path> screenshot; // PNG of the last frame
    std::optional<std::filesystem::path> audioCapture; // WAV of everything mixed
    // The simulated plug-ins' answers, in place of the shipped scenario.
    std::optional<std::filesystem::path> pluginScenario;
    // The game-event log, written at the end of the run.
    std::optional<std::filesystem::path> eventLog;
    std::uint64_t seed = 0;
    // Where a headless run's wall clock starts (UTC), instead of the virtual clock's default.
    std::optional<Ticks> wallClock;
    // A minimum for `SetMinimumLogLevel`: info 0, warning 2, error 4, none 8.
    int minimumLogLevel = 0;
    // Device flags and values, checked, in order; `ApplyDeviceFlags` lays them over a device.
    std::vector<std::pair<std::string, std::string>> deviceFlags;

    void ApplyDeviceFlags(Device& device) const;
};

struct CommandLineResult {
    std::optional<AppOptions> options;
    std::string error; // set when `options` is empty
};

// `args` without the program name.
[[nodiscard]] CommandLineResult ParseCommandLine(std::span<const std::string_view> args,
                                                 std::uint64_t defaultSeed);
[[nodiscard]] std::string CommandLineHelp();
// "YYYY-MM-DDTHH:MM:SS" (a space may stand for the "T", a final "Z" is allowed), read as UTC;
// nothing for any other text or an impossible date.
[[nodiscard]] std::optional<Ticks> ParseWallClock(std::string_view text);

} // namespace Runtime
