/*
 * Settles the header's time: a non-empty SOURCE_DATE_EPOCH is checked, converted and broken down
 * in UTC, and without one the clock gives local time.
 */
#include "codegen/generation_time.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/conversion_error.h"

namespace {

bool all_decimal_digits(const std::string& text)
{
    // Needed because strtoull alone takes leading blanks and a sign and stops at the first other
    // character, so "12x" would pass as 12.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::tm generation_time()
{
    std::tm broken_down{};
    const char* epoch_text = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch_text == nullptr || *epoch_text == '\0') {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &broken_down);
        return broken_down;
    }

    const std::string text = epoch_text;
    const ConversionError invalid("Invalid SOURCE_DATE_EPOCH \"" + text + "\"");
    if (!all_decimal_digits(text))
        throw invalid;
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good number.
    errno = 0;
    const unsigned long long seconds = std::strtoull(text.c_str(), nullptr, 10);
    const auto moment = static_cast<std::time_t>(seconds);
    // A number too large for the clock, or a year beyond what the C library can break down.
    if (errno == ERANGE || moment < 0 || static_cast<unsigned long long>(moment) != seconds ||
        gmtime_r(&moment, &broken_down) == nullptr)
        throw invalid;
    return broken_down;
}
