/*
 * Converts between HTTP date text and seconds since the epoch, leaving the parsing to curl and
 * building the output by hand from fixed English names.
 */
#include "runtime/net/HttpDate.h"

#include <curl/curl.h>

#include <array>
#include <ctime>

namespace Runtime::Net {

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
    // curl_getdate needs a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    const time_t seconds = curl_getdate(copy.c_str(), nullptr);
    if (seconds == static_cast<time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

std::string FormatHttpDate(std::int64_t secondsSinceEpoch) {
    // Fixed tables rather than strftime, whose day and month names follow the process locale.
    static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto seconds = static_cast<time_t>(secondsSinceEpoch);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Pads to two digits, so 6 becomes "06"; it holds only for 0 to 99.
    auto two = [](int value) {
        return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    };
    return std::string(days[static_cast<std::size_t>(utc.tm_wday)]) + ", " + two(utc.tm_mday) + " " +
           months[static_cast<std::size_t>(utc.tm_mon)] + " " + std::to_string(utc.tm_year + 1900) + " " +
           two(utc.tm_hour) + ":" + two(utc.tm_min) + ":" + two(utc.tm_sec) + " GMT";
}

} // namespace Runtime::Net
