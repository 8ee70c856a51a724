/*
 * Checks the number writers against the C library: a writer fills a buffer and returns the end of
 * its text, and that text must equal what snprintf makes of the same value and width. The first
 * test crosses edge values with field widths, the second runs through the whole 18-bit range in
 * octal.
 */
#include "codegen/number_text.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Values on both sides of points where the text grows by a digit: 0777 has three octal digits and
// 01000 four, 999999 has six decimal digits and 1000000 seven.
constexpr std::uint64_t kUnsignedEdges[] = {
    0,
    1,
    7,
    8,
    9,
    10,
    63,
    64,
    99,
    100,
    0777,
    01000,
    0177777,
    0200000,
    0777777,
    01000000,
    999999,
    1000000,
    0xFFFFFFFFu,
    0x100000000u,
    10000000000000000000u,
    std::numeric_limits<std::uint64_t>::max() - 1,
    std::numeric_limits<std::uint64_t>::max(),
};
constexpr std::int64_t kSignedEdges[] = {
    std::numeric_limits<std::int64_t>::min(),
    std::numeric_limits<std::int64_t>::min() + 1,
    -1000,
    -999,
    -100,
    -10,
    -9,
    -1,
    0,
    1,
    9,
    10,
    999,
    1000,
    2147483648,
    std::numeric_limits<std::int64_t>::max(),
};
// The largest 64-bit value takes 20 digits in decimal and 22 in octal, so the widths around these
// show where padding begins.
constexpr unsigned kWidths[] = {0, 1, 2, 3, 4, 6, 7, 20, 21, 22, 23, kNumberTextMax};

template <typename Put>
std::string written(Put put)
{
    // The eight spare bytes let a slight overrun land inside the array, where the length check
    // reports it.
    char text[kNumberTextMax + 8];
    const char* const end = put(text);
    EXPECT_LE(end - text, static_cast<std::ptrdiff_t>(kNumberTextMax));
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::string printed(const char* format, unsigned width, auto value)
{
    char text[64];
    // The star in the format takes its width as an int, hence the cast.
    std::snprintf(text, sizeof text, format, static_cast<int>(width), value);
    return text;
}

TEST(NumberText, WritesWhatPrintfWritesAtEveryEdge)
{
    for (const unsigned width : kWidths) {
        for (const std::uint64_t value : kUnsignedEdges) {
            SCOPED_TRACE("value " + std::to_string(value) + ", width " + std::to_string(width));
            EXPECT_EQ(written([&](char* out) { return put_octal(out, value, width); }),
                      printed("%0*" PRIo64, width, value));
            EXPECT_EQ(written([&](char* out) { return put_decimal(out, value, width); }),
                      printed("%0*" PRIu64, width, value));
            EXPECT_EQ(written([&](char* out) { return put_decimal_left_aligned(out, value, width); }),
                      printed("%-*" PRIu64, width, value));
        }
        for (const std::int64_t value : kSignedEdges) {
            SCOPED_TRACE("value " + std::to_string(value) + ", width " + std::to_string(width));
            // The sign counts toward the width and the zeros follow it: -9 at width 4 is -009.
            EXPECT_EQ(written([&](char* out) { return put_signed_decimal(out, value, width); }),
                      printed("%0*" PRId64, width, value));
        }
    }
}

TEST(NumberText, EveryWordOfTheAddressSpaceInOctal)
{
    // The writer's own case: six digits of every 16-bit word and 18-bit address, by the
    // fixed-width writer of the record words and by the general one.
    for (std::uint64_t value = 0; value <= 0777777; ++value) {
        char text[kNumberTextMax];
        char expected[16];
        std::snprintf(expected, sizeof expected, "%06" PRIo64, value);
        ASSERT_EQ(std::string(text, put_octal_digits(text, value, 6)), expected);
        ASSERT_EQ(std::string(text, put_octal(text, value, 6)), expected);
    }
}

} // namespace
