#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Numbers as the generated C file shows them, written straight into a buffer. Each
// function writes at out and returns the end of its text, which is at most
// kNumberTextMax characters long; a width above kNumberTextMax is not supported.
inline constexpr std::size_t kNumberTextMax = 24;

// The most digits a 64-bit value has: 22 in octal. A sign and these fit kNumberTextMax.
inline constexpr std::size_t kDigitsMax = 22;
static_assert(kDigitsMax + 1 <= kNumberTextMax);

// The digits of value in base, with zeros before them up to min_digits digits.
inline char* put_digits(char* out, std::uint64_t value, int base, unsigned min_digits)
{
    const char* const end = std::to_chars(out, out + kDigitsMax, value, base).ptr;
    const auto length = static_cast<unsigned>(end - out);
    if (length >= min_digits)
        return out + length;
    const unsigned zeros = min_digits - length;
    std::memmove(out + zeros, out, length);
    std::memset(out, '0', zeros);
    return out + min_digits;
}

// As printf's "%0*llo": the octal digits of value, with zeros before them up to
// min_digits digits.
inline char* put_octal(char* out, std::uint64_t value, unsigned min_digits)
{
    return put_digits(out, value, 8, min_digits);
}

// As printf's "%0*llu": the decimal digits of value, with zeros before them up to
// min_digits digits.
inline char* put_decimal(char* out, std::uint64_t value, unsigned min_digits)
{
    return put_digits(out, value, 10, min_digits);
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

// The words of a record, tens of thousands in a file, are written by the one writer below,
// of a fixed number of digits: a look-up per two digits beats the general conversion.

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
