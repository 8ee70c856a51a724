#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Numbers as the generated C file shows them, written straight into a buffer: a file
// holds tens of thousands of words, and a printf call for each spent most of a run on
// reading its format again. Each function writes at out and returns the end of its text,
// which is at most kNumberTextMax characters long; a width above kNumberTextMax is not
// supported.
inline constexpr std::size_t kNumberTextMax = 24;

// "00" to "77": the two octal digits of each six bits, so that a word's six digits take
// three look-ups.
inline constexpr std::array<char, 128> kOctalDigitPairs = [] {
    std::array<char, 128> pairs{};
    for (std::size_t bits = 0; bits < 64; ++bits) {
        pairs[2 * bits] = static_cast<char>('0' + bits / 8);
        pairs[2 * bits + 1] = static_cast<char>('0' + bits % 8);
    }
    return pairs;
}();

// The lowest `digits` octal digits of value, zeros included.
inline char* put_octal_digits(char* out, std::uint64_t value, unsigned digits)
{
    unsigned left = digits;
    for (; left >= 2; left -= 2, value >>= 6)
        std::memcpy(out + left - 2, &kOctalDigitPairs[2 * (value & 63)], 2);
    if (left == 1)
        out[0] = static_cast<char>('0' + (value & 7));
    return out + digits;
}

// As printf's "%0*llo": the octal digits of value, with zeros before them up to
// min_digits digits.
inline char* put_octal(char* out, std::uint64_t value, unsigned min_digits)
{
    // Three bits to an octal digit; 0 has the one digit 0.
    const auto needed = static_cast<unsigned>((std::bit_width(value | 1) + 2) / 3);
    return put_octal_digits(out, value, std::max(needed, min_digits));
}

// As printf's "%0*llu": the decimal digits of value, with zeros before them up to
// min_digits digits.
inline char* put_decimal(char* out, std::uint64_t value, unsigned min_digits)
{
    unsigned needed = 1;
    for (std::uint64_t rest = value; rest >= 10; rest /= 10)
        ++needed;
    char* const end = out + std::max(needed, min_digits);
    for (char* at = end; at != out; value /= 10)
        *--at = static_cast<char>('0' + value % 10);
    return end;
}

// As printf's "%0*lld": a minus sign for a negative value, then its digits, with zeros
// between the two so that the whole text is at least width characters long.
inline char* put_signed_decimal(char* out, std::int64_t value, unsigned width)
{
    if (value >= 0)
        return put_decimal(out, static_cast<std::uint64_t>(value), width);
    *out++ = '-';
    // The magnitude in unsigned arithmetic, which holds that of the most negative value.
    const std::uint64_t magnitude = std::uint64_t{0} - static_cast<std::uint64_t>(value);
    return put_decimal(out, magnitude, width > 1 ? width - 1 : 0);
}

// As printf's "%-*llu": the decimal digits of value, then blanks up to width characters.
inline char* put_decimal_left_aligned(char* out, std::uint64_t value, unsigned width)
{
    char* end = put_decimal(out, value, 1);
    while (end < out + width)
        *end++ = ' ';
    return end;
}
