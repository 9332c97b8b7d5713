/*
 * Turns the shipped platform text into a number and keeps it in one atomic. Current fills that
 * cache on demand, ReloadCurrentPlatformFile overwrites it without raising platformChanged, and
 * the name lookup goes through Current.
 */
#include "core/utility/Platform.h"

#include "runtime/platform/Resources.h"

#include <atomic>
#include <charconv>

namespace Velmora {
namespace {

// Any negative value means there is nothing to reuse, so the stored MissingPlatformFile (-2) leads
// to another read just as the initial -1 does.
std::atomic<std::int32_t> current{-1};

std::int32_t ReadPlatformFile() {
    const auto text = Runtime::CurrentResources().LoadText(Platform::PlatformFileResourcePath);
    if (!text)
        return Platform::MissingPlatformFile;
    std::string_view number = *text;
    constexpr std::string_view WhiteSpace = " \t\r\n";
    const auto first = number.find_first_not_of(WhiteSpace);
    if (first == std::string_view::npos)
        return Platform::Unknown;
    // For " 8\n" both searches give index 1, so the length is 1 and "8" remains.
    number = number.substr(first, number.find_last_not_of(WhiteSpace) - first + 1);
    // std::from_chars accepts a minus sign but no plus sign.
    if (number.starts_with('+'))
        number.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be consumed: "8x" stops before the x and gives Unknown, as does a number
    // too large for 32 bits.
    return ec == std::errc{} && end == number.data() + number.size() ? value : Platform::Unknown;
}

} // namespace

std::int32_t Platform::Current() {
    if (current.load() < 0)
        current.store(ReadPlatformFile());
    return current.load();
}

void Platform::ReloadCurrentPlatformFile() {
    current.store(ReadPlatformFile());
}

std::string_view Platform::CurrentPlatformName() {
    return GetPlatformName(Current());
}

std::string_view Platform::GetPlatformName(std::int32_t platform) {
    switch (platform) {
    case 1:
        return "iOS";
    case 2:
        return "tvOS";
    case 3:
        return "Android";
    case 4:
        return "Amazon";
    case 5:
        return "WSAPlayer";
    case 7:
        return "macOS";
    case 8:
        return "WindowsStandalone";
    case 9:
        return "Linux";
    case 10:
        return "WebGL";
    case 11:
        return "SamsungTV";
    case 12:
        return "Nintendo Switch";
    default:
        return "Unknown";
    }
}

Event<std::int32_t>& Platform::platformChanged() {
    static Event<std::int32_t> event;
    return event;
}

} // namespace Velmora
