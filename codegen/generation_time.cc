#include "codegen/generation_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "codegen/time_zone_file.h"
#include "codegen/utc_calendar.h"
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

// The local time at moment when TZ is not set, by /etc/localtime read in one go, as the
// C library would compute it; empty where the library must decide. The library reads
// the file in seven system calls, this in three.
std::optional<std::tm> local_time_by_system_zone(std::time_t moment)
{
    if (std::getenv("TZ") != nullptr)
        return std::nullopt;
    const int fd = open("/etc/localtime", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Zone files are a few KiB: those that tzdata installs are under 4 KiB today, the
    // largest 3.9 KiB. A larger buffer on the stack would cost every run a page fault. A
    // file that fills the buffer may be longer, and is left to the library; a short read
    // of a regular file is its end, and a cut one fails the reading of its counts.
    char buffer[4 * 1024];
    const ssize_t length = read(fd, buffer, sizeof buffer);
    close(fd);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return local_time_by_zone_file(std::string_view(buffer, static_cast<std::size_t>(length)), moment);
}

} // namespace

std::tm generation_time()
{
    std::tm broken_down{};
    const char* epoch_text = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch_text == nullptr || *epoch_text == '\0') {
        const std::time_t now = std::time(nullptr);
        if (const std::optional<std::tm> local = local_time_by_system_zone(now))
            return *local;
        localtime_r(&now, &broken_down);
        return broken_down;
    }

    const std::string text = epoch_text;
    const ConversionError invalid("Invalid SOURCE_DATE_EPOCH \"" + text + "\"");
    if (!all_decimal_digits(text))
        throw invalid;
    errno = 0;
    const unsigned long long seconds = std::strtoull(text.c_str(), nullptr, 10);
    const auto moment = static_cast<std::time_t>(seconds);
    // A number too large for the clock, or a year beyond what the C library can break down.
    if (errno == ERANGE || moment < 0 || static_cast<unsigned long long>(moment) != seconds)
        throw invalid;
    const std::optional<std::tm> utc = utc_calendar(moment);
    if (!utc)
        throw invalid;
    return *utc;
}
