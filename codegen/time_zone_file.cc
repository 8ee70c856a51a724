#include "codegen/time_zone_file.h"

#include "codegen/utc_calendar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// The parts of a TZif file (RFC 8536): a header of counts, a block of data in 32-bit
// times for version 1, then the same again in 64-bit times, then the closing TZ text
// between two line feeds.
constexpr std::size_t kHeaderBytes = 44;

std::uint32_t big_endian_32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

std::int64_t big_endian_64(std::string_view bytes, std::size_t at)
{
    const std::uint64_t high = big_endian_32(bytes, at);
    return static_cast<std::int64_t>(high << 32 | big_endian_32(bytes, at + 4));
}

struct Counts {
    std::size_t utc_indicators, standard_indicators, leaps, transitions, types, characters;
};

std::optional<Counts> counts_at(std::string_view file, std::size_t at)
{
    if (file.size() < at + kHeaderBytes || file.substr(at, 4) != "TZif")
        return std::nullopt;
    std::size_t values[6];
    for (std::size_t k = 0; k < 6; ++k)
        values[k] = big_endian_32(file, at + 20 + 4 * k);
    return Counts{values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::size_t block_bytes(const Counts& counts, std::size_t time_bytes)
{
    return counts.transitions * (time_bytes + 1) + counts.types * 6 + counts.characters +
           counts.leaps * (time_bytes + 4) + counts.standard_indicators + counts.utc_indicators;
}

// A rule of the closing TZ text: the day and the local time of day of a change.
struct ChangeRule {
    enum class Kind { JulianNoLeapDay, DayOfYear, MonthWeekDay } kind = Kind::DayOfYear;
    int day = 0, week = 0, month = 0;
    std::int64_t seconds = 2 * 3600;
};

// A closing TZ text: a standard offset and, with daylight time, its offset and rules.
// Offsets are seconds east of UTC.
struct ZoneRule {
    std::int64_t standard_offset = 0;
    bool has_daylight = false;
    std::int64_t daylight_offset = 0;
    ChangeRule start, end;
};

// Reads the TZ text the way the C library's parser does, for the forms it takes; any
// text it might read otherwise makes the whole text refused.
class ZoneRuleText {
public:
    explicit ZoneRuleText(std::string_view text) : text_(text) {}

    std::optional<ZoneRule> read()
    {
        ZoneRule rule;
        if (!name() || !offset(rule.standard_offset, true))
            return std::nullopt;
        if (at_end())
            return rule;
        if (!name())
            return std::nullopt;
        rule.has_daylight = true;
        rule.daylight_offset = rule.standard_offset + 3600;
        if (!peek(','))
            offset(rule.daylight_offset, false);
        // Daylight time without rules takes them from another file: left to the library.
        if (!take(',') || !change(rule.start) || !take(',') || !change(rule.end) || !at_end())
            return std::nullopt;
        return rule;
    }

private:
    bool at_end() const { return text_.empty(); }
    bool peek(char c) const { return !text_.empty() && text_.front() == c; }
    bool take(char c)
    {
        if (!peek(c))
            return false;
        text_.remove_prefix(1);
        return true;
    }
    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Three letters or more, or three or more letters, digits and signs in angle brackets.
    bool name()
    {
        std::size_t length = 0;
        while (length < text_.size() && is_letter(text_[length]))
            ++length;
        if (length >= 3) {
            text_.remove_prefix(length);
            return true;
        }
        if (!take('<'))
            return false;
        length = 0;
        while (length < text_.size() &&
               (is_letter(text_[length]) || is_digit(text_[length]) || text_[length] == '+' || text_[length] == '-'))
            ++length;
        if (length < 3 || length >= text_.size() || text_[length] != '>')
            return false;
        text_.remove_prefix(length + 1);
        return true;
    }

    // Up to three decimal digits; false when there is none.
    bool number(int& value)
    {
        std::size_t length = 0;
        value = 0;
        while (length < text_.size() && length < 3 && is_digit(text_[length]))
            value = value * 10 + (text_[length++] - '0');
        // A fourth digit is read by the library's %hu, and might wrap: refused.
        if (length == 0 || (length < text_.size() && is_digit(text_[length])))
            return false;
        text_.remove_prefix(length);
        return true;
    }

    // h[h][:mm[:ss]] as hours, minutes and seconds.
    bool clock(int parts[3])
    {
        parts[1] = parts[2] = 0;
        if (!number(parts[0]))
            return false;
        for (int k = 1; k < 3 && peek(':'); ++k) {
            text_.remove_prefix(1);
            if (!number(parts[k]))
                return false;
        }
        return true;
    }

    // [+-]clock, west of UTC when positive, as the text writes it; the library caps hours
    // at 24 and minutes and seconds at 59.
    bool offset(std::int64_t& seconds_east, bool required)
    {
        if (at_end() || (!required && !peek('+') && !peek('-') && !is_digit(text_.front())))
            return !required;
        const bool east = take('-');
        if (!east)
            take('+');
        int parts[3];
        if (!clock(parts))
            return false;
        const std::int64_t seconds =
            std::int64_t{std::min(parts[0], 24)} * 3600 + std::min(parts[1], 59) * 60 + std::min(parts[2], 59);
        seconds_east = east ? seconds : -seconds;
        return true;
    }

    // Jn, n or Mm.w.d, then /[-]clock for the time of day.
    bool change(ChangeRule& rule)
    {
        if (take('J')) {
            rule.kind = ChangeRule::Kind::JulianNoLeapDay;
            if (!number(rule.day) || rule.day < 1 || rule.day > 365)
                return false;
        } else if (take('M')) {
            rule.kind = ChangeRule::Kind::MonthWeekDay;
            if (!number(rule.month) || !take('.') || !number(rule.week) || !take('.') || !number(rule.day) ||
                rule.month < 1 || rule.month > 12 || rule.week < 1 || rule.week > 5 || rule.day > 6)
                return false;
        } else {
            rule.kind = ChangeRule::Kind::DayOfYear;
            if (!number(rule.day) || rule.day > 365)
                return false;
        }
        if (!take('/'))
            return true;
        const bool negative = take('-');
        int parts[3];
        if (!clock(parts))
            return false;
        rule.seconds = (negative ? -1 : 1) * (std::int64_t{parts[0]} * 3600 + parts[1] * 60 + parts[2]);
        return true;
    }

    std::string_view text_;
};

bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The days before each month, and before the next year.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// The moment of a change in year (after 1970), whose time of day is local time at
// offset.
std::int64_t change_moment(const ChangeRule& rule, std::int64_t year, std::int64_t offset)
{
    std::int64_t day = (year - 1970) * 365 + ((year - 1) / 4 - 1970 / 4) - ((year - 1) / 100 - 1970 / 100) +
                       ((year - 1) / 400 - 1970 / 400);
    const int leap = is_leap_year(year) ? 1 : 0;
    switch (rule.kind) {
    case ChangeRule::Kind::JulianNoLeapDay:
        day += rule.day - 1 + (rule.day >= 60 && leap != 0 ? 1 : 0);
        break;
    case ChangeRule::Kind::DayOfYear:
        day += rule.day;
        break;
    case ChangeRule::Kind::MonthWeekDay: {
        const int* const before = &kDaysBeforeMonth[leap][rule.month];
        day += before[-1];
        // Zeller's congruence: the day of the week of the month's first day.
        const std::int64_t m1 = (rule.month + 9) % 12 + 1;
        const std::int64_t yy0 = rule.month <= 2 ? year - 1 : year;
        const std::int64_t yy1 = yy0 / 100;
        const std::int64_t yy2 = yy0 % 100;
        std::int64_t weekday = ((26 * m1 - 2) / 10 + 1 + yy2 + yy2 / 4 + yy1 / 4 - 2 * yy1) % 7;
        if (weekday < 0)
            weekday += 7;
        std::int64_t in_month = rule.day - weekday;
        if (in_month < 0)
            in_month += 7;
        // The w-th such day, or the last one when the month has fewer.
        for (int k = 1; k < rule.week && in_month + 7 < before[0] - before[-1]; ++k)
            in_month += 7;
        day += in_month;
        break;
    }
    }
    return day * kSecondsPerDay - offset + rule.seconds;
}

// The offset a TZ text gives at moment.
std::optional<std::int64_t> offset_by_rule(const ZoneRule& rule, std::time_t moment)
{
    if (!rule.has_daylight)
        return rule.standard_offset;
    const std::optional<std::tm> utc = utc_calendar(moment);
    if (!utc || utc->tm_year + 1900LL <= 1970)
        return std::nullopt;
    const std::int64_t year = utc->tm_year + 1900LL;
    const std::int64_t start = change_moment(rule.start, year, rule.standard_offset);
    const std::int64_t end = change_moment(rule.end, year, rule.daylight_offset);
    // South of the equator daylight time spans the turn of the year.
    const bool daylight = start > end ? (moment < end || moment >= start) : (moment >= start && moment < end);
    return daylight ? rule.daylight_offset : rule.standard_offset;
}

// The offset of local time type index in the 64-bit block at types.
std::int64_t type_offset(std::string_view file, std::size_t types, std::size_t index)
{
    return static_cast<std::int32_t>(big_endian_32(file, types + 6 * index));
}

bool type_is_daylight(std::string_view file, std::size_t types, std::size_t index)
{
    return file[types + 6 * index + 4] != 0;
}

std::optional<std::int64_t> offset_at(std::string_view file, std::time_t moment)
{
    const std::optional<Counts> first = counts_at(file, 0);
    if (!first || file[4] < '2')
        return std::nullopt;
    const std::size_t second_header = kHeaderBytes + block_bytes(*first, 4);
    const std::optional<Counts> counts = counts_at(file, second_header);
    if (!counts || counts->leaps != 0 || counts->types == 0)
        return std::nullopt;
    const std::size_t times = second_header + kHeaderBytes;
    const std::size_t indices = times + 8 * counts->transitions;
    const std::size_t types = indices + counts->transitions;
    const std::size_t footer = times + block_bytes(*counts, 8);
    if (file.size() <= footer || file[footer] != '\n')
        return std::nullopt;
    const std::size_t footer_end = file.find('\n', footer + 1);
    if (footer_end == std::string_view::npos)
        return std::nullopt;
    for (std::size_t k = 0; k < counts->transitions; ++k)
        if (static_cast<unsigned char>(file[indices + k]) >= counts->types)
            return std::nullopt;

    // The transitions before moment, found by bisection; the times rise.
    std::size_t low = 0;
    std::size_t high = counts->transitions;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (big_endian_64(file, times + 8 * middle) <= moment)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0) {
        // Before the first transition: the first type of standard time, or else the first.
        std::size_t type = 0;
        while (type < counts->types && type_is_daylight(file, types, type))
            ++type;
        return type_offset(file, types, type == counts->types ? 0 : type);
    }
    const std::string_view rule_text = file.substr(footer + 1, footer_end - footer - 1);
    if (low == counts->transitions && !rule_text.empty()) {
        const std::optional<ZoneRule> rule = ZoneRuleText(rule_text).read();
        if (!rule)
            return std::nullopt;
        return offset_by_rule(*rule, moment);
    }
    return type_offset(file, types, static_cast<unsigned char>(file[indices + low - 1]));
}

} // namespace

std::optional<std::tm> local_time_by_zone_file(std::string_view file, std::time_t moment)
{
    // Far enough from the ends of the clock that no offset takes the time beyond them.
    constexpr std::time_t kLimit = std::time_t{1} << 60;
    const std::optional<std::int64_t> offset =
        moment > -kLimit && moment < kLimit ? offset_at(file, moment) : std::nullopt;
    if (!offset)
        return std::nullopt;
    return utc_calendar(moment + *offset);
}
