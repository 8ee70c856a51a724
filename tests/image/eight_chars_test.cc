/*
 * Checks the functions that work on eight characters held in one 64-bit value against slower,
 * plainer ones. The run counters are compared with a loop over the shared character classes,
 * octal_value with fixed numbers, and the six- and three-digit readers with octal_value, so a
 * fault in octal_value must be caught by its own table first.
 */
#include "image/eight_chars.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/ascii.h"

namespace {

template <typename CharClass>
std::size_t leading_one_by_one(const std::string& text, CharClass in_class)
{
    // The limit is tested before the character, so a text that is all of one class gives 8.
    std::size_t count = 0;
    while (count < 8 && in_class(text[count]))
        ++count;
    return count;
}

// Every byte value at every place, behind runs of every length, and random texts: the
// classes agree with the shared ones character by character.
TEST(EightChars, RunsAreCountedAsCharacterByCharacter)
{
    std::vector<std::string> texts;
    for (int byte = 0; byte < 256; ++byte)
        for (std::size_t at = 0; at < 8; ++at) {
            // With at 3 and the byte '8' this is "5558QQQQ": three octal digits but four decimal
            // ones.
            texts.push_back(std::string(at, '5') + static_cast<char>(byte) + std::string(7 - at, 'Q'));
            texts.push_back(std::string(at, 'z') + static_cast<char>(byte) + std::string(7 - at, '$'));
            texts.push_back(std::string(at, ' ') + static_cast<char>(byte) + std::string(7 - at, '\t'));
        }
    std::mt19937 random(2024);
    // Holds characters just outside the classes, such as '/' and ':' around the digits, and bytes
    // with the high bit set.
    const std::string alphabet = "01234567892AZaz$.:'G \t\n\v\f\r\x08\x0e\x1f!\x7f\x80\xc4\xff/@[`{";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int k = 0; k < 8; ++k)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::uint64_t chars = eight_chars::read(text.data());
        ASSERT_EQ(eight_chars::leading_octal_digits(chars), leading_one_by_one(text, ascii::is_octal_digit));
        ASSERT_EQ(eight_chars::leading_spaces(chars), leading_one_by_one(text, ascii::is_space));
        ASSERT_EQ(eight_chars::leading_blanks(chars), leading_one_by_one(text, [](char c) { return c == ' '; }));
        ASSERT_EQ(eight_chars::leading_decimal_digits(chars), leading_one_by_one(text, ascii::is_decimal_digit));
    }
}

TEST(EightChars, OctalValuesOfTheLeadingDigits)
{
    // Only the first count characters make the value: "0012700 " with 6 gives 001270, without the
    // last 0.
    const struct {
        const char* text;
        std::size_t count;
        long value;
    } cases[] = {
        {"0012700 ", 6, 001270}, {"177777' ", 6, 0177777}, {"101 102 ", 3, 0101},
        {"7xxxxxxx", 1, 7},      {"77777777", 8, 077777777}, {"01234567", 8, 01234567},
        {"000000\t\t", 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eight_chars::octal_value(eight_chars::read(c.text), c.count), c.value);
    }
}

TEST(EightChars, SixAndThreeDigitsValuesEqualTheGeneralOnes)
{
    // Every digit in every place, and what follows the digits never counts.
    for (const char* tail : {"  ", "'\t", "\377\377"}) {
        // Uneven steps (0, 0111, 0225 and so on) vary the digits; below 01000000 a value fills
        // exactly six places, which with the tail makes eight.
        for (unsigned value = 0; value < 01000000; value += 0111 + value % 7) {
            char text[9] = {};
            std::snprintf(text, sizeof text, "%06o%s", value, tail);
            const std::uint64_t chars = eight_chars::read(text);
            ASSERT_EQ(eight_chars::six_digits_value(chars), eight_chars::octal_value(chars, 6)) << text;
            ASSERT_EQ(eight_chars::three_digits_value(chars), eight_chars::octal_value(chars, 3)) << text;
        }
    }
    EXPECT_EQ(eight_chars::six_digits_value(eight_chars::read("777777\t\t")), 0777777);
    EXPECT_EQ(eight_chars::three_digits_value(eight_chars::read("777 ....")), 0777);
}

} // namespace
