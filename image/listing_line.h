#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The shapes of single MACRO-11 listing lines, as the listing reader tells them apart.
// Lines are byte strings; bytes above 127 are never blanks, digits or letters.
namespace listing_line {

// Tab stops of the listings, every 8 columns.
constexpr std::size_t kTabWidth = 8;
// Digits of an address or word field, and of a byte field.
constexpr std::size_t kWordDigits = 6;
constexpr std::size_t kByteDigits = 3;
// At most this many error letters stand in front of a flagged code line.
constexpr std::size_t kMaxErrorLetters = 4;

// The white space of the C library: blank, tab, line feed, vertical tab, form feed, return.
bool is_space(char c);
bool is_blank_or_tab(char c);
bool is_decimal_digit(char c);
// Letters of either case, digits, '$' and '.'.
bool is_label_char(char c);
// The marks that may stand right behind a word or byte field: ' (relocatable),
// G (global) and C (complex).
bool is_relocation_mark(char c);

// The line up to its first NUL, without the white space at its end.
std::string_view trimmed(std::string_view piece);

// Whether the line opens the listing's symbol table section ("Symbol table" in any case).
bool starts_symbol_table(std::string_view line);

// Length of the error letters of a flagged code line (letters, blanks or tabs, a line
// number, a blank or tab), or 0 when the line is no flagged code line.
std::size_t error_letter_count(std::string_view line);

// Replaces out by the line with every tab widened to blanks up to the next tab stop.
void expand_tabs(std::string_view line, std::string& out);

// Length of the leading white space and the decimal digits behind it (the line number).
std::size_t line_number_end(std::string_view line);

// Whether the line is an entry of the table of contents: white space, a page number and
// directly a dash.
bool is_contents_entry(std::string_view line);

// The one word of an operand line of the teletype layout: six octal digits after the
// leading white space, at most one mark behind them, nothing else.
struct OperandLine {
    long value = 0;
    char mark = 0; // '\'', 'G', 'C' or 0
};
// The operand word when the line is an operand line; its digits must not end at
// data_column, where the line number of a code line ends.
std::optional<OperandLine> operand_line(std::string_view line, std::size_t data_column);

// An octal number read the way strtol(text, &end, 8) reads it: white space, an optional
// sign, the digits 0-7. width is the count of characters taken, 0 when no digit followed.
// A value beyond the range of long saturates as strtol's does.
struct OctalNumber {
    std::size_t width = 0;
    long value = 0;
};
OctalNumber read_octal(std::string_view line, std::size_t pos);

// Position just behind the run of label characters that starts at pos.
std::size_t label_run_end(std::string_view line, std::size_t pos);

// Whether the text from pos holds a statement: after blanks and label definitions
// ("NAME:" or "NAME::"), something that begins with neither '.' nor ';'.
bool holds_statement(std::string_view line, std::size_t pos);

} // namespace listing_line
