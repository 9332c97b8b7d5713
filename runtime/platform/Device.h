#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

// The device's language and region: a lower-case language code ("de") and an upper-case country
// code ("DE"), empty when the system names none.
struct SystemLocale {
    std::string language = "en";
    std::string country;
    bool operator==(const SystemLocale&) const = default;
};

// A rectangle in screen pixels, origin at the bottom left as the engine's screen space has it.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const ScreenRect&) const = default;
};

// What the game asks of the device. ReadFromSystem fills in the locale and the memory size from
// the OS; the screen defaults to a portrait phone and is set by the window backend from the real
// window, or by flags in headless runs; tests set any field directly.
struct Device {
    SystemLocale locale;
    int systemMemoryMegabytes = 0;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Screen density; flags accept it from kMinimumDpi to kMaximumDpi.
    static constexpr float kMinimumDpi = 1.0f;
    static constexpr float kMaximumDpi = 10000.0f;
    float dpi = 420.0f;
    ScreenRect safeArea{0.0f, 0.0f, 1080.0f, 1920.0f};
    // Package names of the other installed apps; a desktop has none.
    std::vector<std::string> installedApps;

    [[nodiscard]] static Device ReadFromSystem();

    // The headless flags that set device facts: "--locale de_DE", "--screen 1080x1920" (also resets
    // the safe area to the whole screen), "--dpi 420", "--safe-area x,y,w,h", "--memory MB",
    // "--installed-apps a,b". False with a message in `error` for an unknown flag or a bad value.
    static constexpr std::string_view FlagNames[] = {"--locale",    "--screen", "--dpi",
                                                     "--safe-area", "--memory", "--installed-apps"};
    [[nodiscard]] bool ApplyFlag(std::string_view flag, std::string_view value, std::string& error);
};

// A flag's value as messages show it: cut after 64 bytes (at a character boundary), with its length.
[[nodiscard]] std::string ShownFlagValue(std::string_view value);

// A POSIX locale name ("de_DE.UTF-8", "pt_BR", "sr_RS@latin", "de"); "C" and "POSIX" are English.
// None for a name that is not of that form.
[[nodiscard]] std::optional<SystemLocale> ParseLocale(std::string_view name);

// The locale the system uses for messages: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty decides, as in POSIX; a name that does not parse, or none at all, gives English.
[[nodiscard]] SystemLocale LocaleFromVariables(const char* lcAll, const char* lcMessages, const char* lang);
[[nodiscard]] SystemLocale LocaleFromEnvironment();

// "MemTotal" of /proc/meminfo text in megabytes; none when the line is missing or malformed.
[[nodiscard]] std::optional<int> ParseMemInfoMegabytes(std::string_view meminfo);

// The device of this run: read from the system on first use unless set before.
const Device& CurrentDevice();
void SetCurrentDevice(Device device);

} // namespace Runtime
