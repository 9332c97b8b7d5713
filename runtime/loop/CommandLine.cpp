/*
 * Turns the program's arguments into checked options, or into one message about the first thing
 * wrong. The parser walks the arguments once, takes each value from behind an equals sign or from
 * the next argument, and converts it according to its flag. Device flags are only collected on the
 * way; afterwards they are reordered and tried on a scratch device, so that the same list can
 * later be laid over the real one. The wall-clock parser serves one of the flags and can also be
 * called alone.
 */
#include "runtime/loop/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cerrno>
#include <cstring>
#include <set>

#include <unistd.h>

namespace Runtime {
namespace {

// Succeeds only when the whole text is one number that fits the type: "12x", " 12", "+12" and an
// empty text fail. A minus sign passes for signed types, which is why '--frames' tests for
// negative numbers itself.
template <typename Integer> bool ParseInteger(std::string_view text, Integer& value) {
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end && !text.empty();
}

// Joins message parts (GCC 12 warns wrongly about "literal" + std::string at -O2).
std::string Concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const auto part : parts)
        text.append(part);
    return text;
}

// Decides both whether a flag may take the next argument and whether it is known at all, so a new
// flag with a value must be listed here. One that is listed but has no branch in the parser ends
// up among the device flags.
bool TakesValue(std::string_view flag) {
    static constexpr std::string_view kValued[] = {"--frames",        "--data-dir",        "--resources",
                                                   "--seed",          "--log-level",       "--screenshot",
                                                   "--audio-capture", "--plugin-scenario", "--wall-clock",
                                                   "--event-log"};
    return std::find(std::begin(kValued), std::end(kValued), flag) != std::end(kValued) ||
           std::find(std::begin(Device::FlagNames), std::end(Device::FlagNames), flag) !=
               std::end(Device::FlagNames);
}

// Why a file cannot be written at `path` (empty when it can): checked at start, so that a run of
// many frames does not fail only at its end.
std::string UnwritableReason(const std::filesystem::path& path) {
    // With an error_code these calls answer false instead of throwing when a path cannot be
    // examined.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return "it is a folder";
    if (std::filesystem::exists(path, error))
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
    // A bare name such as "shot.png" has an empty parent path, so the current folder stands in for
    // it.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error))
        return "'" + ShownFlagValue(folder.string()) + "' is not a folder";
    if (!std::filesystem::is_directory(folder, error))
        return "the folder '" + ShownFlagValue(folder.string()) + "' does not exist";
    // Creating a file takes both write and search permission on its folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string()
                                                      : "the folder '" + ShownFlagValue(folder.string()) +
                                                            "': " + std::strerror(errno);
}

} // namespace

CommandLineResult ParseCommandLine(std::span<const std::string_view> args, std::uint64_t defaultSeed) {
    AppOptions options;
    // The seed has no unset state: without '--seed' the caller's default stays.
    options.seed = defaultSeed;
    const auto fail = [](std::string message) {
        return CommandLineResult{std::nullopt, std::move(message)};
    };
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        std::optional<std::string_view> value;
        // Only the first equals sign splits: "--data-dir=a=b" gives the value "a=b". "--seed="
        // gives a value that is present but empty, so the next argument is not taken.
        if (const auto equals = flag.find('='); flag.starts_with("--") && equals != std::string_view::npos) {
            value = flag.substr(equals + 1);
            flag = flag.substr(0, equals);
        }
        // A second value would silently win over the first.
        const bool isSwitch =
            flag == "--help" || flag == "--headless" || flag == "--test-scene" || flag == "--developer";
        // Compares the flag after the split, so "--seed 1 --seed=2" is caught as well.
        if ((isSwitch || TakesValue(flag)) && !seen.emplace(flag).second)
            return fail(Concat({"'", flag, "' is given more than once."}));
        if (isSwitch) {
            if (value)
                return fail(Concat({"'", flag, "' takes no value."}));
            (flag == "--help"         ? options.help
             : flag == "--headless"   ? options.headless
             : flag == "--developer"  ? options.developer
                                      : options.testScene) = true;
            continue;
        }
        if (!TakesValue(flag))
            return fail(Concat({"Unknown flag '", ShownFlagValue(args[i]), "'."}));
        if (!value) {
            // The next argument is taken whatever it looks like: in "--data-dir --headless" the
            // folder is named "--headless". Moving `i` on keeps it from being read again as a
            // flag.
            if (i + 1 >= args.size())
                return fail(Concat({"'", flag, "' needs a value."}));
            value = args[++i];
        }
        const std::string name(flag);
        // For messages only; the checks below read `*value`.
        const std::string text = ShownFlagValue(*value);
        if (flag == "--frames") {
            std::int64_t frames = 0;
            if (!ParseInteger(*value, frames) || frames < 0)
                return fail(Concat(
                    {"'--frames' needs a whole number of frames, 0 or more; '", text, "' is not one."}));
            options.frames = frames;
        } else if (flag == "--seed") {
            std::uint64_t seed = 0;
            // Parsing as unsigned refuses "-1" instead of wrapping it to the largest number.
            if (!ParseInteger(*value, seed))
                return fail(Concat({"'--seed' needs a whole number from 0 to 18446744073709551615; '", text,
                                    "' is not one."}));
            options.seed = seed;
        } else if (flag == "--data-dir" || flag == "--resources") {
            if (value->empty())
                return fail(Concat({"'", name, "' needs a folder."}));
            const std::filesystem::path folder(*value);
            std::error_code error;
            // Only '--resources' is looked up on disk; a '--data-dir' that does not exist yet is
            // accepted.
            if (flag == "--resources" && !std::filesystem::is_directory(folder, error))
                return fail(Concat({"'--resources' needs a folder; '", text, "' is not one."}));
            if (flag == "--resources" && !std::filesystem::exists(folder / "Core" / "config.json", error))
                return fail(Concat({"'--resources' needs the folder of the shipped resources; '", text,
                                    "' holds no Core/config.json."}));
            (flag == "--data-dir" ? options.dataDir : options.resourcesDir) = folder;
        } else if (flag == "--screenshot" || flag == "--audio-capture" || flag == "--plugin-scenario" ||
                   flag == "--event-log") {
            if (value->empty())
                return fail("'" + name + "' needs a file name.");
            const std::filesystem::path file(*value);
            // The screenshot and event-log targets are tested now; the other two paths are stored
            // as given.
            if (flag == "--screenshot" || flag == "--event-log")
                if (const std::string why = UnwritableReason(file); !why.empty())
                    return fail(Concat({"'", name, "' cannot write '", text, "': ", why, "."}));
            (flag == "--screenshot"      ? options.screenshot
             : flag == "--audio-capture" ? options.audioCapture
             : flag == "--event-log"     ? options.eventLog
                                         : options.pluginScenario) = file;
        } else if (flag == "--wall-clock") {
            const auto ticks = ParseWallClock(*value);
            if (!ticks)
                return fail(Concat({"'--wall-clock' needs a time like 2024-01-01T10:00:00; '", text,
                                    "' is not one."}));
            options.wallClock = *ticks;
        } else if (flag == "--log-level") {
            static constexpr std::pair<std::string_view, int> kLevels[] = {
                {"info", 0}, {"warning", 2}, {"error", 4}, {"none", 8}};
            // Names must match exactly, so "Warning" with a capital is refused.
            const auto found = std::find_if(std::begin(kLevels), std::end(kLevels),
                                            [&](const auto& level) { return level.first == *value; });
            if (found == std::end(kLevels))
                return fail(
                    Concat({"'--log-level' is one of info, warning, error, none; '", text, "' is not."}));
            options.minimumLogLevel = found->second;
        } else {
            // The flag passed TakesValue and no branch above claimed it, so it is one of
            // `Device::FlagNames`. Its value is judged after the loop, when the order is settled.
            options.deviceFlags.emplace_back(name, std::string(*value));
        }
    }
    // The safe area is checked inside the screen the flags give, whichever comes first, and is
    // laid over the device after it (a screen flag resets the safe area).
    std::stable_partition(options.deviceFlags.begin(), options.deviceFlags.end(),
                          [](const auto& entry) { return entry.first != "--safe-area"; });
    // Takes the flags in the order ApplyDeviceFlags will use. Given "--safe-area 0,0,100,100
    // --screen 200x300", the screen is applied first and the safe area is then checked against
    // 200x300. The scratch device is thrown away; only the list is returned.
    Device scratch;
    for (const auto& [flag, value] : options.deviceFlags)
        if (std::string error; !scratch.ApplyFlag(flag, value, error))
            return fail(error);
    return CommandLineResult{std::move(options), {}};
}

// Must keep the stored order, in which the parser has put '--safe-area' last.
void AppOptions::ApplyDeviceFlags(Device& device) const {
    std::string ignored; // checked while parsing
    for (const auto& [flag, value] : deviceFlags)
        (void)device.ApplyFlag(flag, value, ignored);
}

// Written by hand, so a flag added to the parser needs its own line here.
std::string CommandLineHelp() {
    return "Usage: rovanto [flags]\n"
           "  --help               show this list\n"
           "  --headless           no window: fixed 1/60 s frames on virtual clocks\n"
           "  --frames N           stop after N frames (headless default 600)\n"
           "  --data-dir DIR       keep player data, persistent files and the cache below DIR\n"
           "  --resources DIR      read the shipped resources from DIR\n"
           "  --seed N             seed of the random generator\n"
           "  --log-level LEVEL    info, warning, error or none\n"
           "  --screenshot FILE    write the last frame as a PNG file\n"
           "  --audio-capture FILE write everything the mixer played as a WAV file\n"
           "  --plugin-scenario FILE script the simulated plug-ins' answers from FILE\n"
           "  --event-log FILE     write the game-event log (tracked events, game states, by frame) at the end\n"
           "  --wall-clock TIME    headless: the wall clock starts at TIME (UTC), e.g. 2024-01-01T10:00:00\n"
           "  --test-scene         show a still scene of primitives instead of the game\n"
           "  --developer          developer buttons and the frame-rate readout\n"
           "  --locale NAME        device locale, e.g. de_DE\n"
           "  --screen WxH         device screen in pixels\n"
           "  --dpi N              device screen density\n"
           "  --safe-area X,Y,W,H  device safe area in pixels\n"
           "  --memory MB          device memory\n"
           "  --installed-apps A,B other installed apps\n";
}

std::optional<Ticks> ParseWallClock(std::string_view text) {
    if (text.ends_with('Z'))
        text.remove_suffix(1);
    // The length is tested first, so the indexes after it stay inside the text. With exactly 19
    // characters every field sits at a fixed offset, and a month or day needs its leading zero.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ParseInteger(text.substr(0, 4), year) || !ParseInteger(text.substr(5, 2), month) ||
        !ParseInteger(text.substr(8, 2), day) || !ParseInteger(text.substr(11, 2), hour) ||
        !ParseInteger(text.substr(14, 2), minute) || !ParseInteger(text.substr(17, 2), second))
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` is checked before it indexes `kDays`. The added bool is 1 only for February of a
    // leap year, so 2024-02-29 passes and 2023-02-29 does not. A second of 60 is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Days since 0001-01-01 in the proleptic Gregorian calendar.
    const int y = year - 1;
    // Days in the whole years before this one. For 2024, `y` is 2023 and the sum is 738395 + 505 -
    // 20 + 5 = 738885.
    std::int64_t days = 365LL * y + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += kDays[m - 1] + (m == 2 && leap);
    // Days count from 1, so the first of a month adds nothing: 2024-03-01 is 738885 + 31 + 29 + 0
    // = 738945.
    days += day - 1;
    // `60LL` makes the time of day 64-bit before it is scaled to ticks; 10:00:00 is 36000 seconds.
    return days * kTicksPerDay + ((hour * 60LL + minute) * 60 + second) * kTicksPerSecond;
}

} // namespace Runtime
