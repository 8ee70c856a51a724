#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/ascii.h"
#include "tests/image/reference/eight_chars.h"

// Frozen copy of the listing scanner as it stood before the one-pass rewrite, kept only
// to compare the two.
namespace reference {

// The shapes of single MACRO-11 listing lines, as the listing reader tells them apart.
// Lines are byte strings; bytes above 127 are never blanks, digits or letters. Lines are
// read as they stand: a tab widens to the next tab stop only where a column is counted,
// which is in front of the data column; behind it a tab is white space like a blank, except
// that DEC's layouts follow a location by a tab and a value by a blank (see
// ListingScanner::settle_location).
namespace listing_line {

// Tab stops of the listings, every 8 columns.
constexpr std::size_t kTabWidth = 8;
// Digits of an address or word field, and of a byte field.
constexpr std::size_t kWordDigits = 6;
constexpr std::size_t kByteDigits = 3;
// At most this many error letters stand in front of a flagged code line.
constexpr std::size_t kMaxErrorLetters = 4;

// The classes of characters that a scan of a line tests, each byte's classes in one entry
// of a table made from the shared ASCII classes: one lookup per character where the
// tests themselves take several.
enum CharClass : std::uint8_t {
    kSpace = 1,
    kBlankOrTab = 2,
    kDecimalDigit = 4,
    kLabelChar = 8,
    kRelocationMark = 16,
};
inline constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t byte = 0; byte < classes.size(); ++byte) {
        const auto c = static_cast<char>(byte);
        const bool label_char = ascii::is_letter(c) || ascii::is_decimal_digit(c) || c == '$' || c == '.';
        const bool relocation_mark = c == '\'' || c == 'G' || c == 'C';
        classes[byte] = static_cast<std::uint8_t>((ascii::is_space(c) ? kSpace : 0) |
                                                  (c == ' ' || c == '\t' ? kBlankOrTab : 0) |
                                                  (ascii::is_decimal_digit(c) ? kDecimalDigit : 0) |
                                                  (label_char ? kLabelChar : 0) |
                                                  (relocation_mark ? kRelocationMark : 0));
    }
    return classes;
}();
constexpr bool in_class(char c, CharClass char_class)
{
    return (kCharClasses[static_cast<unsigned char>(c)] & char_class) != 0;
}

// The white space of the C library: blank, tab, line feed, vertical tab, form feed, return.
constexpr bool is_space(char c) { return in_class(c, kSpace); }
constexpr bool is_blank_or_tab(char c) { return in_class(c, kBlankOrTab); }
constexpr bool is_blank(char c) { return c == ' '; }
constexpr bool is_decimal_digit(char c) { return in_class(c, kDecimalDigit); }
// Letters of either case, digits, '$' and '.'.
constexpr bool is_label_char(char c) { return in_class(c, kLabelChar); }
// The marks that may stand right behind a word or byte field: ' (relocatable),
// G (global) and C (complex).
constexpr bool is_relocation_mark(char c) { return in_class(c, kRelocationMark); }

// Position behind the run of characters from pos on that the eight-character count takes
// (one of those in eight_chars), tested one by one only in the last seven characters.
template <std::size_t (*leading_run)(std::uint64_t), bool (*in_run)(char)>
constexpr std::size_t run_end(std::string_view line, std::size_t pos)
{
    for (; pos + 8 <= line.size(); pos += 8) {
        const std::size_t run = leading_run(eight_chars::read(line.data() + pos));
        if (run < 8)
            return pos + run;
    }
    while (pos < line.size() && in_run(line[pos]))
        ++pos;
    return pos;
}

// Position behind the run of characters from pos on that in_run takes, for the short
// runs of a code line (labels, mnemonics, the blanks and tabs between fields): tested one
// by one, four a round where the line has them, which passes them in fewer steps than runs
// of eight characters do.
template <bool (*in_run)(char)>
constexpr std::size_t short_run_end(std::string_view line, std::size_t pos)
{
    for (; pos + 4 <= line.size(); pos += 4) {
        for (std::size_t k = 0; k < 4; ++k)
            if (!in_run(line[pos + k]))
                return pos + k;
    }
    while (pos < line.size() && in_run(line[pos]))
        ++pos;
    return pos;
}

// Position behind the white space from pos on.
constexpr std::size_t skip_space(std::string_view line, std::size_t pos)
{
    return run_end<eight_chars::leading_spaces, is_space>(line, pos);
}

// The text without the white space at its end.
constexpr std::string_view without_trailing_space(std::string_view text)
{
    if (!text.empty() && text.back() == '\n') // as nearly every line ends
        text.remove_suffix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}


// The title that opens the listing's symbol table section, in any case.
inline constexpr std::string_view kSymbolTableTitle = "Symbol table";
// Whether the line opens the listing's symbol table section.
bool starts_symbol_table(std::string_view line);

// Length of the error letters of a flagged code line (letters, blanks or tabs, a line
// number, a blank or tab), or 0 when the line is no flagged code line.
std::size_t error_letter_count(std::string_view line);

// The column behind a character that stands at column: a tab reaches the next tab stop.
constexpr std::size_t column_behind(char c, std::size_t column)
{
    return c == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
}

// The start of a line: its leading white space, then the decimal digits of its line
// number. Error letters in front of the line count as blanks: the line is read from
// index from on, which is also that index's column.
struct LineStart {
    std::size_t text = 0;        // index of the first character that is no white space
    std::size_t text_column = 0; // its column
    std::size_t number_end = 0;  // index behind the decimal digits that begin there

    // The column behind the line number (digits hold no tab).
    std::size_t number_end_column() const { return text_column + (number_end - text); }
};
LineStart line_start(std::string_view line, std::size_t from = 0);

// Where reading the line from column on begins: the index of the character at that column,
// or of the first one behind the white space the column falls into (which a scan skips
// anyway); the line's length when it ends right at the column; nothing when it ends before.
std::optional<std::size_t> position_of_column(std::string_view line, const LineStart& start, std::size_t column);

// How the last usual line began: so many blanks, then the digits of its line number up to
// the data column, then a blank or a tab. The lines that follow nearly always begin alike,
// and a line that does is told in a few steps.
class LineNumberShape {
public:
    LineNumberShape() = default; // fits no line
    // The shape of line, which begins with blanks blanks and is a usual line for the data
    // column.
    LineNumberShape(std::string_view line, std::size_t blanks, std::size_t data_column);

    // Whether line (at least nine characters) begins as the line of this shape did, up to
    // the data column, and has the same character behind it, for the data column.
    bool fits(std::string_view line, std::size_t data_column) const
    {
        // The bytes that stay the same, and the high halves of the digits (3); then the low
        // halves of the digits, which reach 0x10 when 6 is added to one above 9.
        const std::uint64_t chars = eight_chars::read(line.data());
        return data_column == data_column_ && (chars & same_) == same_chars_ &&
               (((chars & digit_low_halves_) + eight_chars::kOnes * 6) & digit_carries_) == 0 &&
               (data_column < kTabWidth || is_blank_or_tab(line[kTabWidth]));
    }

private:
    std::size_t data_column_ = 0;           // a data column no line has: fits no line
    std::uint64_t same_ = 0;                // the bits of the first eight characters that are the same
    std::uint64_t same_chars_ = 0;          // their values
    std::uint64_t digit_low_halves_ = 0;    // 0x0F in each digit's byte
    std::uint64_t digit_carries_ = 0;       // 0x10 in each digit's byte
};

// Where reading a line of the usual shape begins: blanks, then the digits of the line
// number, which end right at the data column (at most 8), then a blank or tab. For such a
// line, which is neither an operand line nor an entry of the table of contents, this is
// what line_start and position_of_column give, in one step. 0 for a line of any other
// shape, which those decide. last is the line number shape of the last such line, tested
// first and kept up to date.
std::size_t numbered_line_data(std::string_view line, std::size_t data_column, LineNumberShape& last);

// Whether the line is numbered as every layout of a listing numbers its lines: blanks or a
// tab, a decimal line number, then a blank, a tab or the line's end.
bool is_numbered_line(std::string_view line);

// Whether the line is an entry of the table of contents: white space, a page number and
// directly a dash.
bool is_contents_entry(std::string_view line, const LineStart& start);

// The one word of an operand line of the teletype layout: six octal digits after the
// leading white space, at most one mark behind them, nothing else.
struct OperandLine {
    long value = 0;
    char mark = 0; // '\'', 'G', 'C' or 0
};
// The operand word when the line is an operand line; its digits must not end at
// data_column, where the line number of a code line ends.
std::optional<OperandLine> operand_line(std::string_view line, const LineStart& start, std::size_t data_column);

// An octal number read the way strtol(text, &end, 8) reads it: white space, an optional
// sign, the digits 0-7. width is the count of characters taken, 0 when no digit followed.
// A value beyond the range of long saturates as strtol's does.
struct OctalNumber {
    std::size_t width = 0;
    long value = 0;
};
OctalNumber read_any_octal(std::string_view line, std::size_t pos);

// read_any_octal, faster for what nearly every code line holds: a field of six or three
// digits right at pos, or the text behind the fields, which begins with no digit.
constexpr OctalNumber read_octal(std::string_view line, std::size_t pos)
{
    if (pos + 8 <= line.size()) {
        const std::uint64_t chars = eight_chars::read(line.data() + pos);
        const std::size_t digits = eight_chars::leading_octal_digits(chars);
        if (digits - 1 < 7) // 1 to 7 digits, in one test: none is where the fields end
            return {digits, eight_chars::octal_value(chars, digits)};
        const char first = line[pos];
        if (digits == 0 && !is_space(first) && first != '+' && first != '-')
            return {};
    }
    return read_any_octal(line, pos);
}

#if defined(__SSE2__)
// How many of the 16 characters from text on, from the first on, are label characters:
// each class is one range test of two steps (lower case set on letters), and no step
// depends on where the run ends, so that names of every length take the same steps.
inline std::size_t leading_label_chars(const char* text)
{
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // Whether each byte lies in first to first + count - 1: moved so that the range begins
    // at the lowest signed byte, then compared as signed bytes.
    const auto in_range = [](__m128i bytes, char first, int count) {
        const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - first)));
        return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + count)));
    };
    const __m128i letters = in_range(_mm_or_si128(chars, _mm_set1_epi8(0x20)), 'a', 26);
    const __m128i digits = in_range(chars, '0', 10);
    const __m128i signs =
        _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('$')), _mm_cmpeq_epi8(chars, _mm_set1_epi8('.')));
    const __m128i label_chars = _mm_or_si128(_mm_or_si128(letters, digits), signs);
    const auto flags = static_cast<unsigned>(_mm_movemask_epi8(label_chars));
    return static_cast<std::size_t>(std::countr_zero(~flags)); // 16 when all are
}
#endif

// Position just behind the run of label characters that starts at pos. Where the line
// holds 16 more characters, the run is taken in one step: how long names are can't be
// foreseen, and a test per character would be guessed wrong at their ends.
inline std::size_t label_run_end(std::string_view line, std::size_t pos)
{
#if defined(__SSE2__)
    constexpr std::size_t kAtOnce = 16;
    if (pos + kAtOnce <= line.size()) {
        if (const std::size_t run = leading_label_chars(line.data() + pos); run < kAtOnce)
            return pos + run;
        pos += kAtOnce;
    }
#endif
    return short_run_end<is_label_char>(line, pos);
}

// Where the statement of the text from pos begins: behind blanks and label definitions
// ("NAME:" or "NAME::").
std::size_t statement_start(std::string_view line, std::size_t pos);

// Whether the text from pos holds a statement: after blanks and label definitions,
// something that begins with neither '.' nor ';'.
bool holds_statement(std::string_view line, std::size_t pos);

// What a statement does besides giving code, as far as reading a listing needs it.
struct StatementEffects {
    // It lists a value, not code: an assignment (NAME = value, also ==, =: and ==:), a
    // location assignment (. = value), .END, .REPT.
    bool lists_value = false;
    // A condition (.IF, .IIF): DEC lists the code it makes behind a location; the
    // cross-assemblers list the value it tests in place of a location.
    bool tests_condition = false;
    // It reserves space or may move the location: .BLKB, .BLKW, .EVEN, .ODD, a location
    // assignment, .ASECT, .CSECT, .PSECT, .SAVE, .RESTORE, .END.
    bool moves_location = false;
    bool ends_program = false; // .END
};
// Position behind the characters of a symbol's name from pos on: label characters and '_',
// which the cross-assemblers allow in names.
constexpr std::size_t symbol_chars_end(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && (line[pos] == '_' || is_label_char(line[pos])))
        ++pos;
    return pos;
}

// Position just behind the run of characters of a symbol's name that starts at pos.
inline std::size_t symbol_run_end(std::string_view line, std::size_t pos)
{
    return symbol_chars_end(line, label_run_end(line, pos));
}

// The effects of the statement that begins at pos (see statement_start), whose name (see
// symbol_run_end) ends at name_end. Names are read in any case.
StatementEffects statement_effects(std::string_view line, std::size_t pos, std::size_t name_end);
inline StatementEffects statement_effects(std::string_view line, std::size_t pos)
{
    return statement_effects(line, pos, symbol_run_end(line, pos));
}

} // namespace listing_line

} // namespace reference
