#pragma once

#include "core/time/DateTime.h"

#include <string>

namespace Game {

// Short texts of a time left, as the menu's vehicle timer and the garage's rental wait show them.
class TimeUtils {
public:
    // The first of days, hours, minutes and seconds that is not 0 (the seconds when all are),
    // with the next component when that is not 0 or `reportZero` is set: "1d 5h", "2h", "2h 0m",
    // "45s", "0s". A negative span reads as zero.
    [[nodiscard]] static std::string GetFormattedTimeLeft(Velmora::TimeSpan span, bool reportZero);
};

} // namespace Game
