#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Frozen copy of the listing scanner as it stood before the one-pass rewrite, kept only
// to compare the two.
namespace reference {

// Eight characters of a line held as one number, the first in the lowest byte whatever the
// machine's byte order, and classified all at once: how many of them, from the first on,
// are octal or decimal digits, blanks or white space. A scan thus steps over a run of up
// to eight characters without a test per character, and without the guess at the end of
// the run that the processor gets wrong whenever runs differ in length, as fields do.
// The classes are those of common/ascii.h; bytes above 127 belong to none.
namespace eight_chars {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
constexpr std::uint64_t kLowBits = ~kHighBits;

constexpr std::uint64_t char_at(const char* text, int i)
{
    return std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
}

// The eight characters from text on (which compilers read with one load, inlined always:
// a call would cost more than the load).
[[gnu::always_inline]] constexpr std::uint64_t read(const char* text)
{
    return char_at(text, 0) | char_at(text, 1) | char_at(text, 2) | char_at(text, 3) | char_at(text, 4) |
           char_at(text, 5) | char_at(text, 6) | char_at(text, 7);
}

// Masks with the high bit of each byte set where its character is c, or first to last
// (both below 0x80).
constexpr std::uint64_t equal_to(std::uint64_t chars, unsigned char c)
{
    const std::uint64_t differences = chars ^ (kOnes * c); // zero where equal
    return ~(((differences & kLowBits) + kLowBits) | differences) & kHighBits;
}
constexpr std::uint64_t between(std::uint64_t chars, unsigned char first, unsigned char last)
{
    // Without their high bits, the bytes never carry into one another when added to.
    const std::uint64_t low = chars & kLowBits;
    const std::uint64_t from_first = low + kOnes * (0x80 - first);
    const std::uint64_t beyond_last = low + kOnes * (0x7F - last);
    return from_first & ~beyond_last & ~chars & kHighBits;
}

// How many bytes come before the first whose high bit is set in flags, 8 when none is.
// std::countr_zero tests for 0 with a branch (on processors without tzcnt) that guesses
// wrong whenever runs end in different bytes; a set top bit keeps it away, and a run of
// eight is added without a branch.
constexpr std::size_t first_flagged(std::uint64_t flags)
{
    constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
    return static_cast<std::size_t>(std::countr_zero(flags | kTopBit)) / 8 + (flags == 0 ? 1 : 0);
}

// How many characters, from the first on, the mask holds.
constexpr std::size_t leading(std::uint64_t mask) { return first_flagged(~mask & kHighBits); }

constexpr std::size_t leading_octal_digits(std::uint64_t chars)
{
    // The same as leading(between(chars, '0', '7')), in fewer steps: a byte becomes 0
    // exactly where its character is 0x30 to 0x37.
    const std::uint64_t not_octal = (chars ^ (kOnes * '0')) & (kOnes * 0xF8);
    return first_flagged(not_octal);
}

// The white space of the C library: blank, and tab to return (9 to 13).
constexpr std::size_t leading_spaces(std::uint64_t chars)
{
    return leading(equal_to(chars, ' ') | between(chars, '\t', '\r'));
}

constexpr std::size_t leading_blanks(std::uint64_t chars) { return leading(equal_to(chars, ' ')); }

constexpr std::size_t leading_decimal_digits(std::uint64_t chars) { return leading(between(chars, '0', '9')); }

// The value of the first count (1 to 8) characters, which are octal digits.
constexpr long octal_value(std::uint64_t chars, std::size_t count)
{
    // The digits' values, moved up into the last count bytes; then each two neighbouring
    // bytes, each two of those pairs and the two halves are joined, the first the higher.
    std::uint64_t v = (chars & (kOnes * 7)) << (8 * (8 - count));
    v = (v * 8 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 64 + (v >> 16)) & 0x0000FFFF0000FFFF;
    v = (v * 4096 + (v >> 32)) & 0xFFFFFFFF;
    return static_cast<long>(v);
}

// The same for six and for three digits, in fewer steps: each two neighbouring digits of
// six are joined into one byte pair, and one multiplication adds the pairs (or the three
// digits) at their places, all into bits that no other product of it reaches. The six
// digits' multiplier has a fourth term, 1 << 56, whose products all fall above the bits
// kept: with three terms compilers shift and add instead, which takes more steps.
constexpr long six_digits_value(std::uint64_t chars)
{
    const std::uint64_t digits = chars & 0x070707070707;
    const std::uint64_t pairs = (digits * 8 + (digits >> 8)) & 0x003F003F003F;
    return static_cast<long>(((pairs * 0x0100100000400001) >> 32) & 0777777);
}
constexpr long three_digits_value(std::uint64_t chars)
{
    const std::uint64_t digits = chars & 0x070707;
    return static_cast<long>(((digits * 0x400801) >> 16) & 0777);
}

} // namespace eight_chars

} // namespace reference
