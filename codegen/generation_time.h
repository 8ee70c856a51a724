#pragma once

#include <ctime>

// The time the generated file's header shows: the local time now, or, when the
// environment variable SOURCE_DATE_EPOCH holds decimal digits, that moment in UTC, so
// that builds can reproduce a file byte for byte. Raises ConversionError when the
// variable is set to anything else (empty counts as unset).
std::tm generation_time();
