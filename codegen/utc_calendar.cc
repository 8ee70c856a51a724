/*
 * Integer arithmetic alone splits the moment into whole days and a second of the day, turns the
 * days into a date, and fills the tm from both.
 */
#include "codegen/utc_calendar.h"

#include <climits>

std::optional<std::tm> utc_calendar(std::int64_t moment)
{
    constexpr std::int64_t kSecondsPerDay = 86400;
    std::int64_t days = moment / kSecondsPerDay;
    std::int64_t seconds = moment % kSecondsPerDay;
    // Division truncates toward zero, so a moment before 1970 borrows a day: -1 becomes day -1,
    // second 86399.
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    // The civil date of a day count, in 400-year eras of 146,097 days that begin on
    // 1 March, so that a leap day is the last day of its year.
    const std::int64_t from_era_zero = days + 719468;
    // Subtracting 146096 makes the division round down: -1 gives era -1 and day_of_era 146096.
    const std::int64_t era = (from_era_zero >= 0 ? from_era_zero : from_era_zero - 146096) / 146097;
    const std::int64_t day_of_era = from_era_zero - era * 146097;
    // Leap days come out first, so day 1460, a 29 February, stays in year 3.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_from_march = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Day 30 (31 March) gives 152 / 153 = 0, day 31 gives 1, April.
    const std::int64_t month_from_march = (5 * day_from_march + 2) / 153;
    const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    // Must precede the narrowing casts: 64-bit seconds reach years beyond an int.
    if (year - 1900 > INT_MAX || year - 1900 < INT_MIN)
        return std::nullopt;

    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // Day 306 from March is 1 January, day 0.
    const std::int64_t day_of_year = month <= 2 ? day_from_march - 306 : day_from_march + 59 + (leap ? 1 : 0);
    std::tm calendar{};
    calendar.tm_year = static_cast<int>(year - 1900);
    calendar.tm_mon = static_cast<int>(month - 1);
    calendar.tm_mday = static_cast<int>(day_from_march - (153 * month_from_march + 2) / 5 + 1);
    calendar.tm_hour = static_cast<int>(seconds / 3600);
    calendar.tm_min = static_cast<int>(seconds / 60 % 60);
    calendar.tm_sec = static_cast<int>(seconds % 60);
    calendar.tm_yday = static_cast<int>(day_of_year);
    // 1 January 1970 was a Thursday.
    calendar.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);
    return calendar;
}
