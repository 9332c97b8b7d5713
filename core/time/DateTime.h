#pragma once

#include <compare>
#include <cstdint>

namespace Velmora {

// A length of time in ticks of 100 ns.
struct TimeSpan {
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    std::int64_t ticks = 0;

    [[nodiscard]] static constexpr TimeSpan FromSeconds(std::int64_t seconds) {
        return {seconds * TicksPerSecond};
    }
    friend constexpr auto operator<=>(const TimeSpan&, const TimeSpan&) = default;
};

// A moment as ticks of 100 ns since 0001-01-01T00:00:00 (no zone: the clock decides what it means).
struct DateTime {
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999; // 9999-12-31T23:59:59.9999999

    std::int64_t ticks = 0;

    // The calendar date and time of day; false (and nothing made) when a part is out of range.
    [[nodiscard]] static bool FromParts(int year, int month, int day, int hour, int minute, int second,
                                        std::int64_t fractionTicks, DateTime& result);
    struct Parts {
        int year, month, day, hour, minute, second;
        std::int64_t fractionTicks;
    };
    [[nodiscard]] Parts ToParts() const;

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

} // namespace Velmora
