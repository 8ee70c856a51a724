#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/ascii.h"

// The shapes of single MACRO-11 listing lines, as the listing scanner tells them apart.
// Lines are byte strings; bytes above 127 are never blanks, digits or letters. Lines are
// read as they stand: a tab widens to the next tab stop where a column is counted, which is
// in front of the data column and up to the end of the field columns; DEC's layouts follow a
// location by a tab and a value by a blank (see ListingScanner).
namespace listing_line {

// Tab stops of the listings, every 8 columns.
constexpr std::size_t kTabWidth = 8;
// Digits of an address or word field, and of a byte field.
constexpr std::size_t kWordDigits = 6;
constexpr std::size_t kByteDigits = 3;
// At most this many error letters stand in front of a flagged code line.
constexpr std::size_t kMaxErrorLetters = 4;

// The classes of characters that a scan of a line tests, each byte's classes in one entry
// of a table made from the shared ASCII classes: one lookup per character where the tests
// themselves take several.
enum CharClass : unsigned char {
    kSpace = 1,
    kBlankOrTab = 2,
    kDecimalDigit = 4,
    kOctalDigit = 8,
    kLabelChar = 16,
    kRelocationMark = 32,
    kSymbolChar = 64, // a label character or '_'
    // What a statement that gives data, not an instruction, begins with: a directive's
    // period, a comment, and what begins an expression (an implied .WORD: 377, -12, <A+B>,
    // 'A, "AB, ^O17).
    kDataStatementStart = 128,
};
inline constexpr std::array<unsigned char, 256> kCharClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (std::size_t byte = 0; byte < classes.size(); ++byte) {
        const auto c = static_cast<char>(byte);
        const bool label_char = ascii::is_letter(c) || ascii::is_decimal_digit(c) || c == '$' || c == '.';
        const bool relocation_mark = c == '\'' || c == 'G' || c == 'C';
        classes[byte] = static_cast<unsigned char>(
            (ascii::is_space(c) ? kSpace : 0) | (c == ' ' || c == '\t' ? kBlankOrTab : 0) |
            (ascii::is_decimal_digit(c) ? kDecimalDigit : 0) | (ascii::is_octal_digit(c) ? kOctalDigit : 0) |
            (label_char ? kLabelChar : 0) | (relocation_mark ? kRelocationMark : 0) |
            (label_char || c == '_' ? kSymbolChar : 0) |
            (ascii::is_decimal_digit(c) || std::string_view(".;+-<'\"^").find(c) != std::string_view::npos
                 ? kDataStatementStart
                 : 0));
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
constexpr bool is_decimal_digit(char c) { return in_class(c, kDecimalDigit); }
constexpr bool is_octal_digit(char c) { return in_class(c, kOctalDigit); }
// Letters of either case, digits, '$' and '.'.
constexpr bool is_label_char(char c) { return in_class(c, kLabelChar); }
// The marks that may stand right behind a word or byte field: ' (relocatable),
// G (global) and C (complex).
constexpr bool is_relocation_mark(char c) { return in_class(c, kRelocationMark); }

// The text without the white space at its end.
constexpr std::string_view without_trailing_space(std::string_view text)
{
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The title that opens the listing's symbol table section, in any case.
inline constexpr std::string_view kSymbolTableTitle = "Symbol table";
// Whether the line opens the listing's symbol table section.
bool starts_symbol_table(std::string_view line);

// Length of the error letters of a flagged code line (one to four letters, blanks or tabs,
// a line number, a tab; or a value and its flag column, a blank or a mark, and a tab), or
// 0 when the line is no flagged code line.
std::size_t error_letter_count(std::string_view line);

// The column behind a character that stands at column: a tab reaches the next tab stop.
static_assert((kTabWidth & (kTabWidth - 1)) == 0, "tab stops at a power of two");
constexpr std::size_t column_behind(char c, std::size_t column)
{
    return (c == '\t' ? column | (kTabWidth - 1) : column) + 1;
}

// An octal number of a code line, where no white space stands: as the C library's base-8
// conversion reads it, but with no sign, and read only as far as a field needs. width is
// the count of digits taken, 0 when there is none; a run longer than kWordDigits + 1 digits
// gets a width beyond those, and no meaningful value.
struct OctalNumber {
    std::size_t width = 0;
    long value = 0;
};
// Inline: it runs for every field of a listing.
inline OctalNumber read_field(std::string_view line, std::size_t pos)
{
    constexpr std::size_t kMostDigits = kWordDigits + 2;
    std::size_t count = 0;
    unsigned long value = 0;
    const auto read = [&](std::size_t most) {
        for (; count < most; ++count) {
            const unsigned digit = static_cast<unsigned char>(line[pos + count]) - unsigned{'0'};
            if (digit > 7)
                break;
            value = value * 8 + digit;
        }
    };
    // Where the line holds the digits a field may take, the loop's count is fixed, and the
    // compiler lays it out digit by digit.
    if (pos < line.size() && line.size() - pos >= kMostDigits)
        read(kMostDigits);
    else
        read(pos < line.size() ? line.size() - pos : 0);
    return {count, static_cast<long>(value)};
}

// A place in a line: the index of a character and the column it stands at.
struct Place {
    std::size_t index = 0;
    std::size_t column = 0;

    friend bool operator==(const Place&, const Place&) = default;
};

// The start of a line: its leading white space, then the decimal digits of its line
// number. Error letters in front of the line count as blanks: the line is read from
// index from on, which is also that index's column.
struct LineStart {
    std::size_t text = 0;        // index of the first character that is no white space
    std::size_t text_column = 0; // its column
    std::size_t number_end = 0;  // index behind the decimal digits that begin there
    // Those digits read as a field: the line number, or the location or word of a line
    // that has none, read once.
    OctalNumber number;

    // The column behind the line number (digits hold no tab).
    std::size_t number_end_column() const { return text_column + (number_end - text); }
};
LineStart line_start(std::string_view line, std::size_t from = 0);

// Where reading the line from column on begins: the character at that column, or the
// first one behind the white space the column falls into (which a scan skips anyway); the
// line's end when it ends right at the column; nothing when it ends before. Read on from
// the line number's end.
std::optional<Place> place_of_column(std::string_view line, const LineStart& start, std::size_t column);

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

// Position just behind the run of label characters that starts at pos.
constexpr std::size_t label_run_end(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && is_label_char(line[pos]))
        ++pos;
    return pos;
}

// Position behind the characters of a symbol's name from pos on: label characters and '_',
// which the cross-assemblers allow in names.
constexpr std::size_t symbol_chars_end(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && in_class(line[pos], kSymbolChar))
        ++pos;
    return pos;
}

// Where the statement of the text from pos begins: behind blanks and label definitions
// ("NAME:" or "NAME::", NAME with '_' too). run_end receives the end of the symbol's name
// that begins there.
std::size_t statement_start(std::string_view line, std::size_t pos, std::size_t& run_end);

// What a statement does besides giving code, as far as reading a listing needs it.
struct StatementEffects {
    // The section a statement switches to: .ASECT the absolute one, .CSECT and .PSECT
    // another (which may be absolute too, see enters_absolute_section).
    enum class Section : unsigned char { kSame, kAsect, kOther };

    // It lists a value, not code: an assignment (NAME = value, also ==, =: and ==:), a
    // location assignment (. = value), .END, .REPT, .NARG, .NCHR, .NTYPE.
    bool lists_value = false;
    // A condition (.IF, .IIF): DEC lists the code it makes behind a location; the
    // cross-assemblers list the value it tests in place of a location.
    bool tests_condition = false;
    // It reserves space or may move the location: .BLKB, .BLKW, .EVEN, .ODD, a location
    // assignment, .ASECT, .CSECT, .PSECT, .SAVE, .RESTORE, .END.
    bool moves_location = false;
    bool ends_program = false; // .END
    bool reserves = false;     // .BLKB, .BLKW
    bool pads = false;         // .EVEN, .ODD: at most one byte
    // It switches sections or assigns the location (.ASECT, .CSECT, .PSECT, .SAVE,
    // .RESTORE, . = value): the location it shows is no end of what came before.
    bool sets_location = false;
    // .ASECT, a .PSECT with the attribute ABS, .ENABL ABS.
    bool enters_absolute_section = false;
    Section section = Section::kSame;

    // Section and reserving directives store nothing, whatever their line shows.
    bool stores_nothing() const { return reserves || sets_location; }
};

// The effects of a statement whose name begins with a period, or is followed by '=', as
// statement_effects gives them; behind is where the blanks and tabs behind the name end.
StatementEffects directive_effects(std::string_view line, std::size_t pos, std::size_t name_end, std::size_t behind);

// The effects of the statement that begins at pos (see statement_start), whose name (see
// symbol_chars_end) ends at name_end. Names are read in any case. Inline: most statements
// are instructions, which do nothing of the kind.
inline StatementEffects statement_effects(std::string_view line, std::size_t pos, std::size_t name_end)
{
    if (name_end == pos)
        return {};
    std::size_t behind = name_end;
    while (behind < line.size() && is_blank_or_tab(line[behind]))
        ++behind;
    if (line[pos] == '.' || (behind < line.size() && line[behind] == '='))
        return directive_effects(line, pos, name_end, behind);
    return {};
}

} // namespace listing_line
