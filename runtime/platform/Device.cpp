/*
 * Gathers facts about the device from environment variables, /proc/meminfo and sysconf, and lets
 * command-line flags override them. The parsers take plain text and report malformed input through
 * an empty optional or a false result, apart from the locale lookup, which falls back to English.
 * One process-wide Device is created on first use or replaced by SetCurrentDevice.
 */
#include "runtime/platform/Device.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include <unistd.h>

namespace Runtime {
namespace {

// Plain ASCII range tests, unlike the <cctype> functions, do not depend on the C locale and accept
// negative char values.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Succeeds only when the whole text is one number: "12px" stops early, while an empty text, a
// leading space or an out-of-range value also fails.
template <typename Number> bool ParseNumber(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

// Splits "a,b,c" (or another separator) into its parts; an empty text gives no parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (text.empty())
        return parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // For the last part `end` is npos, and substr cuts the oversized count to what is left.
        // Separators at the edges or side by side give empty parts: "a,,b" has three.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::optional<SystemLocale> ParseLocale(std::string_view name) {
    // Drops the encoding and modifier first, so "de_DE.UTF-8" becomes "de_DE" and "C.UTF-8" still
    // matches "C" below.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return SystemLocale{"en", ""};
    const std::size_t separator = name.find_first_of("_-");
    const std::string_view language = name.substr(0, separator);
    const std::string_view country =
        separator == std::string_view::npos ? std::string_view{} : name.substr(separator + 1);

    if (language.size() < 2 || language.size() > 3 ||
        !std::all_of(language.begin(), language.end(), IsAsciiLetter))
        return std::nullopt;
    const bool letterCountry =
        country.size() == 2 && std::all_of(country.begin(), country.end(), IsAsciiLetter);
    // Three digits are a numeric region, as in "es_419".
    const bool numericRegion =
        country.size() == 3 && std::all_of(country.begin(), country.end(), IsAsciiDigit);
    // A separator demands a valid region after it: "de" passes, "de_" does not.
    if (separator != std::string_view::npos && !letterCountry && !numericRegion)
        return std::nullopt;

    SystemLocale locale;
    // A new SystemLocale starts with "en"; without clearing it, appending "de" would give "ende".
    locale.language.clear();
    std::transform(language.begin(), language.end(), std::back_inserter(locale.language), Lower);
    std::transform(country.begin(), country.end(), std::back_inserter(locale.country), Upper);
    return locale;
}

SystemLocale LocaleFromVariables(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // The first non-empty value settles the result even if it does not parse; later variables
        // are not tried.
        if (value != nullptr && value[0] != '\0')
            return ParseLocale(value).value_or(SystemLocale{});
    }
    return SystemLocale{};
}

SystemLocale LocaleFromEnvironment() {
    return LocaleFromVariables(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::optional<int> ParseMemInfoMegabytes(std::string_view meminfo) {
    for (std::string_view line : Split(meminfo, '\n')) {
        constexpr std::string_view label = "MemTotal:";
        if (!line.starts_with(label))
            continue;
        line.remove_prefix(label.size());
        // find_first_not_of gives npos when nothing but spaces follows; min turns that into the
        // full length, since remove_prefix must not go past the end.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        const std::size_t unit = line.find(' ');
        long long kilobytes = 0;
        if (unit == std::string_view::npos || line.substr(unit + 1) != "kB" ||
            !ParseNumber(line.substr(0, unit), kilobytes) || kilobytes < 0)
            return std::nullopt;
        // "MemTotal:       16384000 kB" gives 16384000 / 1024 = 16000. The limit is applied in 64
        // bits, before narrowing to int.
        return static_cast<int>(std::min<long long>(kilobytes / 1024, std::numeric_limits<int>::max()));
    }
    return std::nullopt;
}

Device Device::ReadFromSystem() {
    Device device;
    device.locale = LocaleFromEnvironment();
    std::ifstream meminfo("/proc/meminfo");
    const std::string text{std::istreambuf_iterator<char>(meminfo), std::istreambuf_iterator<char>()};
    // sysconf is asked only when meminfo gives no figure; if both fail, the size stays 0. An
    // unopened file reads as empty text and so takes the same path.
    if (const auto megabytes = ParseMemInfoMegabytes(text)) {
        device.systemMemoryMegabytes = *megabytes;
    } else if (const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
               pages > 0 && pageSize > 0) {
        // Widened before multiplying, because the byte count does not fit an int: 4194304 pages of
        // 4096 bytes make 16384 MB.
        device.systemMemoryMegabytes =
            static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    }
    return device;
}

std::string ShownFlagValue(std::string_view value) {
    constexpr std::size_t kShown = 64;
    if (value.size() <= kShown)
        return std::string(value);
    std::size_t cut = kShown;
    // UTF-8 continuation bytes have the form 10xxxxxx. If byte 64 is one, the cut moves back to
    // the start of its character, so a two-byte character at 63 and 64 is left out whole.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
        --cut; // not inside a character
    return std::string(value.substr(0, cut)) + "... (" + std::to_string(value.size()) + " bytes)";
}

// Each branch checks its whole value before assigning, so a rejected flag leaves the device as it
// was.
bool Device::ApplyFlag(std::string_view flag, std::string_view value, std::string& error) {
    const auto bad = [&](std::string_view expected) {
        error = "The value '" + ShownFlagValue(value) + "' of " + std::string(flag) + " is not " +
                std::string(expected) + ".";
        return false;
    };
    if (flag == "--locale") {
        const auto parsed = ParseLocale(value);
        if (!parsed)
            return bad("a locale such as de_DE");
        locale = *parsed;
    } else if (flag == "--screen") {
        const auto parts = Split(value, 'x');
        int width = 0;
        int height = 0;
        if (parts.size() != 2 || !ParseNumber(parts[0], width) || !ParseNumber(parts[1], height) ||
            width <= 0 || height <= 0)
            return bad("a size such as 1080x1920");
        screenWidth = width;
        screenHeight = height;
        // This discards an earlier safe area, so "--safe-area" has to be applied after "--screen";
        // it is also checked against the screen size in force at that moment.
        safeArea = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    } else if (flag == "--dpi") {
        float parsed = 0.0f;
        // from_chars reads "nan" and "inf" as valid floats; NaN would pass both range comparisons,
        // hence the isfinite test.
        if (!ParseNumber(value, parsed) || !std::isfinite(parsed) || parsed < kMinimumDpi || parsed > kMaximumDpi)
            return bad("a density from 1 to 10000");
        dpi = parsed;
    } else if (flag == "--safe-area") {
        const auto parts = Split(value, ',');
        float numbers[4] = {};
        bool valid = parts.size() == 4;
        for (std::size_t i = 0; valid && i < 4; ++i)
            valid = ParseNumber(parts[i], numbers[i]) && std::isfinite(numbers[i]);
        // On a 1080x1920 screen "0,100,1080,1820" just fits, as 100 + 1820 = 1920; a height of
        // 1821 is refused.
        if (!valid || numbers[0] < 0.0f || numbers[1] < 0.0f || numbers[2] < 0.0f || numbers[3] < 0.0f ||
            numbers[0] + numbers[2] > static_cast<float>(screenWidth) ||
            numbers[1] + numbers[3] > static_cast<float>(screenHeight))
            return bad("a rectangle x,y,width,height inside the screen");
        safeArea = {numbers[0], numbers[1], numbers[2], numbers[3]};
    } else if (flag == "--memory") {
        int megabytes = 0;
        if (!ParseNumber(value, megabytes) || megabytes <= 0)
            return bad("a size in megabytes");
        systemMemoryMegabytes = megabytes;
    } else if (flag == "--installed-apps") {
        // Replaces the list instead of adding to it, so an empty value means no apps.
        installedApps.clear();
        for (const std::string_view app : Split(value, ','))
            if (!app.empty())
                installedApps.emplace_back(app);
    } else {
        error = "Unknown device flag " + std::string(flag) + ".";
        return false;
    }
    return true;
}

namespace {
std::unique_ptr<Device>& CurrentSlot() {
    static std::unique_ptr<Device> current;
    return current;
}
} // namespace

const Device& CurrentDevice() {
    auto& current = CurrentSlot();
    if (!current)
        current = std::make_unique<Device>(Device::ReadFromSystem());
    return *current;
}

// Destroys the previous Device, so a reference obtained from CurrentDevice must not be kept across
// this call.
void SetCurrentDevice(Device device) {
    CurrentSlot() = std::make_unique<Device>(std::move(device));
}

} // namespace Runtime
