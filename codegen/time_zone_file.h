#pragma once

#include <ctime>
#include <optional>
#include <string_view>

// The local date and time of day at moment by a compiled time zone file (TZif, as
// /etc/localtime holds), given whole, computed as the GNU C library computes them: the
// offset of the last transition at or before moment, of the first standard time type
// before the first transition, and after the last one the rule of the file's closing TZ
// text. Only the calendar fields and the time of day of the result are set. Empty
// wherever the library might come to another time: a file of version 1 or with leap
// seconds, a damaged or cut file, a closing text this reading does not take whole, a
// year before 1971.
std::optional<std::tm> local_time_by_zone_file(std::string_view file, std::time_t moment);
