#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

// The UTC date and time of day of a moment in seconds since 1970, as gmtime_r gives
// them, with the day of the week and of the year; empty where gmtime_r fails, for a year
// that tm_year cannot hold. Computed here because the C library's first conversion of a
// time of any kind reads the local time zone, which a UTC time does not need.
std::optional<std::tm> utc_calendar(std::int64_t moment);
