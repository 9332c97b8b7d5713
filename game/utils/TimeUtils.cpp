/*
 * Splits a tick count into days, hours, minutes and seconds and prints the leading one or two of
 * them, dropping the rest.
 */
#include "game/utils/TimeUtils.h"

#include "core/text/Format.h"

#include <array>

namespace Game {

std::string TimeUtils::GetFormattedTimeLeft(Velmora::TimeSpan span, bool reportZero) {
    using Velmora::TimeSpan;
    static constexpr std::array<const char*, 4> one = {"{0:d}d", "{0:d}h", "{0:d}m", "{0:d}s"};
    static constexpr std::array<const char*, 3> two = {"{0:d}d {1:d}h", "{0:d}h {1:d}m", "{0:d}m {1:d}s"};
    const std::int64_t ticks = span.ticks > 0 ? span.ticks : 0;
    const std::array<std::int64_t, 4> parts = {ticks / TimeSpan::TicksPerDay,
                                               ticks % TimeSpan::TicksPerDay / TimeSpan::TicksPerHour,
                                               ticks % TimeSpan::TicksPerHour / TimeSpan::TicksPerMinute,
                                               ticks % TimeSpan::TicksPerMinute / TimeSpan::TicksPerSecond};
    // For 3725 seconds the parts are 0, 1, 2 and 5, so `first` stops at 1 and the text is "1h 2m".
    // The search ends at index 3, which makes a zero span read "0s" and keeps `first + 1` inside
    // the array.
    std::size_t first = 0;
    while (first < 3 && parts[first] == 0)
        ++first;
    if (first < 3 && (parts[first + 1] != 0 || reportZero))
        return Velmora::Format(two[first], parts[first], parts[first + 1]);
    return Velmora::Format(one[first], parts[first]);
}

} // namespace Game
