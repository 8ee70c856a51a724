/*
 * Checks two readers of time against the C library: local_time_by_zone_file, which takes the bytes
 * of a zone file, and utc_calendar. For zones, LibraryZone points the process's TZ at a file while
 * compare_with_library puts the same moments to both sides, first for installed zones and then for
 * small files built here around one closing rule. Other built files must be declined with an empty
 * result. The calendar test compares with gmtime_r out to the limits of 64-bit time.
 */
#include "codegen/time_zone_file.h"
#include "codegen/utc_calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// The C library's local time at moment by the zone file at path.
class LibraryZone {
public:
    // TZ belongs to the whole process, so the old value is copied before setenv replaces it. The
    // leading colon has the library take the rest as a file, and tzset is called because
    // localtime_r need not look at TZ again by itself.
    explicit LibraryZone(const fs::path& path)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        const std::string zone = std::string(":").append(path.string());
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~LibraryZone()
    {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would put the old TZ back a second time, perhaps while another zone is in use.
    LibraryZone(const LibraryZone&) = delete;
    LibraryZone& operator=(const LibraryZone&) = delete;

    // Goes by whatever TZ is in force, so a LibraryZone must be alive during the call.
    static std::string local_time(std::time_t moment)
    {
        std::tm local{};
        localtime_r(&moment, &local);
        return text_of(local);
    }

    static std::string text_of(const std::tm& at)
    {
        char text[64];
        // The long long constant keeps the year from overflowing an int: the largest tm_year,
        // 2147483647, gives 2147485547.
        std::snprintf(text, sizeof text, "%lld-%02d-%02d %02d:%02d:%02d", at.tm_year + 1900LL, at.tm_mon + 1,
                      at.tm_mday, at.tm_hour, at.tm_min, at.tm_sec);
        return text;
    }

private:
    // Empty when TZ was not set at all, which the destructor restores with unsetenv; a TZ set to
    // an empty text is kept apart from that.
    std::optional<std::string> old_;
};

// Compares the reading of the file at path with the library's on moments spread over
// three centuries and every 47 minutes of 2024 to 2027, where the closing rule decides;
// returns how many moments from 1971 on the reading left to the library (a closing rule
// that decides a moment before is always left to it).
int compare_with_library(const fs::path& path)
{
    const std::string file = test_util::read_file(path);
    const LibraryZone zone(path);
    int refused = 0;
    const auto check = [&](std::time_t moment) {
        const std::optional<std::tm> ours = local_time_by_zone_file(file, moment);
        if (!ours) {
            // 31536000 is 365 days of 86400 seconds, the start of 1971 in UTC.
            refused += moment >= 31536000 ? 1 : 0;
            return;
        }
        // ASSERT_EQ needs a function returning void, which this lambda is and compare_with_library
        // is not. A failure leaves only the lambda, so the loops ask for HasFatalFailure
        // themselves.
        ASSERT_EQ(LibraryZone::text_of(*ours), LibraryZone::local_time(moment)) << "at " << moment;
    };
    // From 1900 up to 2150. The odd 3607 seconds in the step move the time of day on by about an
    // hour each time, so the samples do not all fall at one hour.
    for (std::time_t moment = -2208988800; moment < 5680281600 && !testing::Test::HasFatalFailure();
         moment += 29 * 86400 + 3607)
        check(moment);
    // Where the offset changes between two moments, the very second of the change.
    const auto offset_at = [&file](std::time_t moment) {
        std::optional<std::tm> local = local_time_by_zone_file(file, moment);
        // timegm takes the local fields as if they were UTC, so the difference is the offset in
        // seconds, 3600 for a zone one hour east. A declined moment gives -1.
        return local ? timegm(&*local) - moment : -1;
    };
    std::time_t previous = 1704067200;
    for (std::time_t moment = previous; moment < 1798761600 && !testing::Test::HasFatalFailure(); moment += 83 * 60) {
        check(moment);
        if (offset_at(moment) != offset_at(previous)) {
            std::time_t before = previous;
            std::time_t after = moment;
            // Bisection: before keeps the offset it started with and after has a different one,
            // until they are neighbouring seconds. A step of 83 minutes, 4980 seconds, takes at
            // most 13 halvings.
            while (after - before > 1) {
                const std::time_t middle = before + (after - before) / 2;
                (offset_at(middle) == offset_at(before) ? before : after) = middle;
            }
            check(before);
            check(after);
        }
        previous = moment;
    }
    return refused;
}

TEST(TimeZoneFile, InstalledZonesReadAsTheLibraryReadsThem)
{
    const fs::path zones = "/usr/share/zoneinfo";
    if (!fs::exists(zones / "Europe" / "Berlin"))
        GTEST_SKIP() << "no time zone database";
    // Rules north and south of the equator, half and quarter hours, daylight time all
    // year and negative daylight time, changes at hours beyond 24 and below 0.
    for (const char* name :
         {"Etc/UTC", "Europe/Berlin", "Europe/Dublin", "America/New_York", "Asia/Kolkata", "Australia/Sydney",
          "Australia/Lord_Howe", "Pacific/Chatham", "America/Santiago", "America/Nuuk", "Asia/Jerusalem",
          "Africa/Casablanca", "Antarctica/Troll", "America/Sao_Paulo", "Asia/Tehran"}) {
        SCOPED_TRACE(name);
        if (!fs::exists(zones / name))
            continue;
        EXPECT_EQ(compare_with_library(zones / name), 0);
        // A fatal failure inside the helper does not end this test, so it is asked for here.
        if (HasFatalFailure())
            return;
    }
}

std::string big_endian(std::uint64_t value, int bytes)
{
    std::string text;
    // Highest byte first: the value 4 in four bytes becomes 0, 0, 0, 4.
    for (int k = bytes - 1; k >= 0; --k)
        text += static_cast<char>(value >> (8 * k) & 0xFF);
    return text;
}

// A zone file of version 2 with one type of UTC, one transition to it at 1970, and
// rule_text as its closing rule, which decides every later moment.
std::string zone_file_with_rule(const std::string& rule_text, char version = '2', std::uint32_t leaps = 0)
{
    // 44 bytes: the magic, the version and 15 zero bytes make 20, then come six counts of four
    // bytes. The last two stand for one type and four bytes of abbreviation, the closing null of
    // UTC included.
    const auto header = [&](std::uint32_t transitions, std::uint32_t leap_count) {
        std::string text = std::string("TZif") + version + std::string(15, '\0');
        for (const std::uint32_t count : {0U, 0U, leap_count, transitions, 1U, 4U})
            text += big_endian(count, 4);
        return text;
    };
    // Four bytes of offset, then the daylight flag and the index of the abbreviation, all zero.
    const std::string type = big_endian(0, 4) + std::string(2, '\0');
    std::string file = header(0, 0) + type + std::string("UTC", 4);
    // The second block holds its times in eight bytes where the first would use four. The
    // transition's time is followed by its one-byte type index, and leap second records come after
    // the abbreviation.
    file += header(1, leaps) + big_endian(0, 8) + std::string(1, '\0') + type + std::string("UTC", 4);
    for (std::uint32_t k = 0; k < leaps; ++k)
        file += big_endian(78796800, 8) + big_endian(1, 4);
    return file + "\n" + rule_text + "\n";
}

TEST(TimeZoneFile, ClosingRulesReadAsTheLibraryReadsThem)
{
    test_util::TempDir dir;
    // Offsets in these rules count westward, so EST5 is five hours behind UTC. M3.2.0 is the
    // second Sunday of March, and week 5 means the last one. J60 is March 1 in every year, as the
    // J form never counts February 29, while the plain form counts days from 0.
    const char* const rules[] = {
        "EST5EDT,M3.2.0,M11.1.0",
        "<+0330>-3:30",
        "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
        "XXX-1YYY,J60/0,J300/1:30",
        "AAA3BBB,0/1,365/25",
        "AAA+12:59:59BBB-13,M1.1.0,M12.5.6/167",
        "IST-1GMT0,M10.5.0,M3.5.0/1",
        "AAA-2BBB-2:30,M2.5.4/26,M9.4.0/0:30:15",
    };
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        test_util::write_file(dir / "zone", zone_file_with_rule(rule));
        EXPECT_EQ(compare_with_library(dir / "zone"), 0);
        if (HasFatalFailure())
            return;
    }
}

TEST(TimeZoneFile, WhatTheLibraryMightReadOtherwiseIsLeftToIt)
{
    // In November 2023, long after the built file's only transition, so the closing rule would
    // have to decide it.
    const std::time_t moment = 1700000000;
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"daylight time without rules", zone_file_with_rule("EST5EDT")},
        {"a text not read to its end", zone_file_with_rule("EST5EDT,M3.2.0,M11.1.0x")},
        {"a four-digit hour", zone_file_with_rule("AAA0005")},
        {"leap seconds", zone_file_with_rule("UTC0", '2', 1)},
        {"version 1 only", zone_file_with_rule("UTC0", '\0')},
        {"a cut file", zone_file_with_rule("UTC0").substr(0, 70)},
        {"no closing line feed", zone_file_with_rule("UTC0").substr(0, zone_file_with_rule("UTC0").size() - 1)},
        {"not a zone file", "TZjf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(local_time_by_zone_file(c.file, moment).has_value());
    }
    // The same file, whole and well-formed, is read.
    EXPECT_TRUE(local_time_by_zone_file(zone_file_with_rule("EST5EDT,M3.2.0,M11.1.0"), moment).has_value());
}

TEST(UtcCalendar, AgreesWithGmtimeToTheEndsOfWhatItCanBreakDown)
{
    // The last second that tm_year holds, 2147485547-12-31 23:59:59, and the first that it
    // does not.
    constexpr std::int64_t kLastHeld = 67768036191676799;
    // Among them are the seconds around February 29, 2000, the first of March in 2100, which has
    // no leap day, the end of year 9999 and the last second before year 0.
    std::vector<std::int64_t> moments = {0,
                                         -1,
                                         951782399,
                                         951782400,
                                         951868800,
                                         4107542400,
                                         253402300799,
                                         -62135596800,
                                         -62167219200 - 1,
                                         kLastHeld,
                                         kLastHeld + 1,
                                         -kLastHeld,
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t moment = -12219292800; moment < 32503680000; moment += 86400 * 13 + 4111)
        moments.push_back(moment);
    for (const std::int64_t moment : moments) {
        SCOPED_TRACE(moment);
        std::tm expected{};
        const std::time_t as_time = moment;
        const bool held = gmtime_r(&as_time, &expected) != nullptr;
        const std::optional<std::tm> got = utc_calendar(moment);
        // gmtime_r returns null when the year does not fit tm_year, and utc_calendar must be empty
        // for exactly the same moments.
        ASSERT_EQ(got.has_value(), held);
        if (!held)
            continue;
        EXPECT_EQ(LibraryZone::text_of(*got), LibraryZone::text_of(expected));
        // The weekday and the day of the year are not part of text_of, so they are compared on
        // their own.
        EXPECT_EQ(got->tm_wday, expected.tm_wday);
        EXPECT_EQ(got->tm_yday, expected.tm_yday);
    }
}

} // namespace
