/*
 * Converts between calendar parts and a count of 100 ns ticks from 0001-01-01. FromParts checks
 * the parts, then sums the whole days before the date and the time of day. ToParts undoes this by
 * peeling off ever smaller calendar units. Both rely on the same leap-year and month-length
 * helpers, so valid parts survive the round trip.
 */
#include "core/time/DateTime.h"

namespace Velmora {
namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 0001-01-01 to the first day of `year` in the proleptic Gregorian calendar.
std::int64_t DaysBeforeYear(int year) {
    // Counts the leap days among the y full years before: year 5 gives y = 4, so 1460 + 1 = 1461
    // days, and year 1 gives 0.
    const std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

} // namespace

bool DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                         std::int64_t fractionTicks, DateTime& result) {
    // The month must be tested before the day, because DaysInMonth indexes its table with it. On
    // failure result stays untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        fractionTicks < 0 || fractionTicks >= TimeSpan::TicksPerSecond)
        return false;
    std::int64_t days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    result.ticks = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                   minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond + fractionTicks;
    return true;
}

DateTime::Parts DateTime::ToParts() const {
    std::int64_t days = ticks / TimeSpan::TicksPerDay;
    std::int64_t rest = ticks % TimeSpan::TicksPerDay;
    // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
    int year = 1 + static_cast<int>(days / 146097) * 400;
    days %= 146097;
    std::int64_t centuries = days / 36524;
    // The last day of a 400-year cycle, 146096, divides to exactly 4, yet it still belongs to the
    // fourth century, index 3.
    if (centuries == 4)
        centuries = 3;
    year += static_cast<int>(centuries) * 100;
    days -= centuries * 36524;
    year += static_cast<int>(days / 1461) * 4;
    days %= 1461;
    std::int64_t years = days / 365;
    // Likewise day 1460 of a 4-year cycle is 31 December of its leap year: index 3, with 365 days
    // left over.
    if (years == 4)
        years = 3;
    year += static_cast<int>(years);
    days -= years * 365;
    int month = 1;
    while (days >= DaysInMonth(year, month))
        days -= DaysInMonth(year, month++);
    Parts parts{};
    parts.year = year;
    parts.month = month;
    parts.day = static_cast<int>(days) + 1;
    parts.hour = static_cast<int>(rest / TimeSpan::TicksPerHour);
    rest %= TimeSpan::TicksPerHour;
    parts.minute = static_cast<int>(rest / TimeSpan::TicksPerMinute);
    rest %= TimeSpan::TicksPerMinute;
    parts.second = static_cast<int>(rest / TimeSpan::TicksPerSecond);
    parts.fractionTicks = rest % TimeSpan::TicksPerSecond;
    return parts;
}

} // namespace Velmora
