#include "tests/image/reference/listing_scanner.h"

#include "tests/image/reference/listing_line.h"

// Frozen copy of the listing scanner as it stood before the one-pass rewrite, kept only
// to compare the two.
namespace reference {

namespace {

using namespace listing_line;

// Local labels of the source text (100$:, 2018$:) read as three octal digits with a '$',
// '8' or '9' right behind them.
bool continues_local_label(char c) { return c == '$' || c == '8' || c == '9'; }

std::uint16_t low_word(long value) { return static_cast<std::uint16_t>(static_cast<unsigned long>(value)); }

// Position behind the white space from pos on. Between the fields of a code line stand one
// to three blanks or tabs.
std::size_t skip_field_space(std::string_view line, std::size_t pos) { return short_run_end<is_space>(line, pos); }

// Whether no octal number can be read at pos, which is no white space: the source text
// begins there with neither a digit nor a sign, as it nearly always does.
bool no_number_at(std::string_view line, std::size_t pos)
{
    if (pos >= line.size())
        return true;
    const char c = line[pos];
    return !ascii::is_octal_digit(c) && c != '+' && c != '-';
}

// Reads the word and byte fields from index pos on, behind those already read, by the
// general rules. Returns where the fields end, and through no_number whether no number at
// all could be read there.
inline std::size_t read_more_fields(std::string_view line, std::size_t pos, std::uint16_t index,
                                    ScannedLine& code, bool& no_number)
{
    OctalNumber number;
    for (;; ++index) {
        pos = skip_field_space(line, pos);
        if (index == ScannedLine::kMaxFields) // no line piece holds more
            break;
        if (no_number_at(line, pos)) {
            number = {};
            break;
        }
        number = read_octal(line, pos);
        if (number.width != kWordDigits && number.width != kByteDigits)
            break;
        std::size_t end = pos + number.width;
        char mark = 0;
        if (end < line.size()) {
            const char behind = line[end];
            if (number.width == kByteDigits && continues_local_label(behind))
                break; // the source text begins here, with a local label
            if (is_relocation_mark(behind)) {
                mark = behind;
                ++end;
            }
        }
        pos = end;
        if (number.width == kWordDigits && code.instruction == ScannedLine::kNoInstruction)
            code.instruction = index;
        code.fields[index] = ListedField{low_word(number.value), static_cast<std::uint8_t>(number.width), mark};
    }
    code.field_count = index;
    no_number = number.width == 0;
    return pos;
}

// The character at index k (0 to 7) of eight characters.
constexpr char char_of(std::uint64_t chars, int k) { return static_cast<char>(chars >> (8 * k)); }

// The value of six octal digits that begin the eight characters.
constexpr long six_digit_value(std::uint64_t chars) { return eight_chars::six_digits_value(chars); }

// Masks of eight characters: the bits that are the same in all octal digits (0x30 to 0x37)
// in their first six, or blanks in the first three and octal digits in the next three.
constexpr std::uint64_t kSixDigitsMask = 0xF8F8F8F8F8F8;
constexpr std::uint64_t kSixDigits = 0x303030303030;
constexpr std::uint64_t kBlanksAndDigitsMask = 0xF8F8F8FFFFFF;
constexpr std::uint64_t kBlanksAndDigits = 0x303030202020;

constexpr bool begins_with_six_digits(std::uint64_t chars) { return (chars & kSixDigitsMask) == kSixDigits; }

// Whether the eight characters from index at begin with a location of DEC's wide layout:
// six digits and a tab. They are left in chars.
bool wide_location_at(std::string_view line, std::size_t at, std::uint64_t& chars)
{
    if (at + 8 > line.size())
        return false;
    chars = eight_chars::read(line.data() + at);
    return begins_with_six_digits(chars) && char_of(chars, 6) == '\t';
}

// Where the location of DEC's wide layout stands when a code line is read from index pos:
// behind the tab at pos, or at pos behind a tab (a line that continues the one before has
// the data column inside its tab); 0 when there is none. Its eight characters are left in
// chars.
std::size_t wide_location_from(std::string_view line, std::size_t pos, std::uint64_t& chars)
{
    const std::size_t at = pos < line.size() && line[pos] == '\t' ? pos + 1 : pos;
    return at > 0 && wide_location_at(line, at, chars) && line[at - 1] == '\t' ? at : 0;
}

// The last two of the eight characters of an unmarked field of DEC's wide layout: a blank
// and a tab.
constexpr std::uint64_t kUnmarkedFieldEnd = std::uint64_t{'\t'} << 8 | ' ';

// Takes one field of DEC's wide layout from the eight characters of its tab stop: six
// characters (a word, or a byte behind three blanks), a blank or a mark, and a tab. False
// when they are no such field. The index of the first word field is kept in instruction.
// Inlined: it runs for nearly every field of a listing.
[[gnu::always_inline]] inline bool take_tab_stop_field(std::uint64_t chars, std::uint16_t& index,
                                                       std::uint16_t& instruction, ScannedLine& code)
{
    char mark = '\0';
    if (const std::uint64_t end = chars >> 48; end != kUnmarkedFieldEnd) { // marked, or no field
        mark = static_cast<char>(end);
        if (end >> 8 != '\t' || !is_relocation_mark(mark))
            return false;
    }
    if (begins_with_six_digits(chars)) {
        code.fields[index] = ListedField{low_word(six_digit_value(chars)), kWordDigits, mark};
        if (instruction == ScannedLine::kNoInstruction)
            instruction = index;
    } else if ((chars & kBlanksAndDigitsMask) == kBlanksAndDigits) {
        code.fields[index] = ListedField{low_word(eight_chars::three_digits_value(chars >> 24)), kByteDigits, mark};
    } else {
        return false;
    }
    ++index;
    return true;
}

// Reads the fields that fill their tab stops so from index pos on, as the general rules
// read them, and returns where they end. The last field of a line may end the line,
// without the blank and the tab.
std::size_t read_tab_stop_fields(std::string_view line, std::size_t pos, std::uint16_t& index, ScannedLine& code)
{
    std::uint16_t instruction = code.instruction;
    for (; pos + 8 <= line.size(); pos += 8) {
        if (!take_tab_stop_field(eight_chars::read(line.data() + pos), index, instruction, code)) {
            code.instruction = instruction;
            return pos;
        }
    }
    const std::size_t rest = line.size() - pos;
    if (rest == kWordDigits || rest == kWordDigits + 1) {
        // As if a blank, when no mark ends the line, and a tab followed.
        char stop[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', '\t'};
        line.copy(stop, rest, pos);
        if (take_tab_stop_field(eight_chars::read(stop), index, instruction, code))
            pos = line.size();
    }
    code.instruction = instruction;
    return pos;
}

// Reads the fields of the code line from index pos, where its data column lies: the
// location, then word and byte fields. Returns where the fields end, and through no_number
// whether no number at all could be read there (so a label may follow).
std::size_t read_fields(std::string_view line, std::size_t pos, ScannedLine& code, bool& no_number,
                        std::size_t& first)
{
    std::uint16_t index = 0;
    // The wide layout's location: behind a tab, six digits and a tab.
    if (std::uint64_t chars = 0; const std::size_t at = wide_location_from(line, pos, chars)) {
        code.kind = ScannedLine::Kind::kCodeLine;
        code.value = static_cast<std::int32_t>(six_digit_value(chars));
        first = at;
        pos = read_tab_stop_fields(line, at + 7, index, code);
        // Behind the fields the source text begins, with no number, nearly always.
        if (const std::size_t source = skip_field_space(line, pos); no_number_at(line, source)) {
            code.field_count = index;
            no_number = true;
            return source;
        }
        return read_more_fields(line, pos, index, code, no_number);
    }
    pos = skip_field_space(line, pos);
    const OctalNumber number = read_octal(line, pos);
    // Only six digits can open a code line; a byte before the location has no place to go,
    // and ends the line unstored.
    if (number.width != kWordDigits) {
        code.kind = ScannedLine::Kind::kNoLocation;
        no_number = number.width == 0;
        return pos;
    }
    code.kind = ScannedLine::Kind::kCodeLine;
    code.value = static_cast<std::int32_t>(number.value);
    first = pos;
    return read_more_fields(line, pos + kWordDigits, index, code, no_number);
}

// The source text from index source on, where the fields end: whether it holds a statement
// and the label it defines. Both begin with the run of label characters there, which is
// read once.
[[gnu::always_inline]] inline void read_source(std::string_view line, std::size_t source, bool no_number,
                                               ScannedLine& code)
{
    const std::size_t run_end = label_run_end(line, source);
    const bool defines_label = run_end < line.size() && line[run_end] == ':';
    // Local labels (10$:) begin with a digit; those from 0 to 7 were read as a number.
    if (no_number && defines_label && !(run_end > source && (line[source] == '8' || line[source] == '9')))
        code.label = line.substr(source, run_end - source);

    // Behind the fields stands no white space: the text begins with the run, or the line ends.
    const std::size_t statement = defines_label ? statement_start(line, run_end + 1) : source;
    // Only a statement behind a label, a directive or an assignment can have effects; most
    // statements are instructions, and are told apart at their first character or behind
    // their name. (A symbol's name may hold '_' too, which a label's may not.)
    StatementEffects effects;
    if (defines_label) {
        effects = statement_effects(line, statement);
    } else {
        const std::size_t name_end = symbol_chars_end(line, run_end);
        if (source < line.size() && line[source] == '.') {
            effects = statement_effects(line, statement, name_end); // a directive
        } else {
            const std::size_t behind_name = short_run_end<is_blank_or_tab>(line, name_end);
            if (behind_name < line.size() && line[behind_name] == '=') // an assignment
                effects = statement_effects(line, statement, name_end);
        }
    }
    code.lists_value = effects.lists_value;
    code.tests_condition = effects.tests_condition;
    code.moves_location = effects.moves_location;
    code.ends_program = effects.ends_program;

    // The line's first word field is an instruction only when the source text holds one;
    // data directives, comments and continuation lines carry data only. (Only an
    // instruction with extension words needs the source text asked.)
    if (code.kind != ScannedLine::Kind::kCodeLine || code.instruction == ScannedLine::kNoInstruction)
        return;
    // Chosen, not branched to: whether an instruction has extension words can't be foreseen.
    const bool instruction_statement = statement < line.size() && line[statement] != '.' && line[statement] != ';';
    const OperandWords operands = operand_words(code.fields[code.instruction].value);
    code.operands = instruction_statement ? operands : OperandWords{};
}

// The column at which the character at index pos stands.
std::size_t column_of(std::string_view line, std::size_t pos)
{
    std::size_t column = 0;
    for (std::size_t i = 0; i < pos; ++i)
        column = column_behind(line[i], column);
    return column;
}

// The numbers behind the location are a value, not code: nothing of them is stored.
void drop_fields(ScannedLine& code)
{
    code.field_count = 0;
    code.instruction = ScannedLine::kNoInstruction;
    code.operands = {};
}

// The code line lists no code: what it listed as its location is a value.
void take_as_value(std::string_view line, std::size_t behind_value, ScannedLine& code)
{
    code.kind = ScannedLine::Kind::kValue;
    code.mark = behind_value < line.size() && is_relocation_mark(line[behind_value]) ? line[behind_value] : '\0';
    drop_fields(code);
}

// Reads the fields and the source text again from index pos, behind the mark in the flag
// column of the line's first number. Rare: kept out of the way of the usual line.
[[gnu::noinline]] void read_behind_flag_mark(std::string_view line, std::size_t pos, ScannedLine& code)
{
    code.field_count = 0;
    code.instruction = ScannedLine::kNoInstruction;
    code.label.reset();
    bool no_number = false;
    const std::size_t source = read_more_fields(line, pos, 0, code, no_number);
    read_source(line, source, no_number, code);
}

} // namespace

void ListingScanner::scan_code_line(std::string_view line, std::size_t data, ScannedLine& code) const
{
    code.label.reset();
    code.operands = {};
    code.instruction = ScannedLine::kNoInstruction;
    code.field_count = 0;
    if (scan_wide_code_line(line, data, code))
        return;
    bool no_number = false;
    std::size_t first = 0;
    const std::size_t source = read_fields(line, data, code, no_number, first);
    read_source(line, source, no_number, code);
    if (code.kind != ScannedLine::Kind::kCodeLine)
        return;
    // A mark in the flag column of a value or of a word without its location belongs to
    // that number, not to a location: the fields and the source text follow behind it.
    const std::size_t behind = first + kWordDigits;
    if (behind < line.size() && is_relocation_mark(line[behind]) && has_flag_column(line, data, first))
        read_behind_flag_mark(line, behind + 1, code);
    settle_location(line, data, first, code);
}

// The usual line of DEC's wide layout, read as the general rules read it: a tab that holds
// the data column, a location and a tab, fields in their tab stops, then the source text, which
// begins with no number. False for any other line, which the general rules then read
// afresh.
bool ListingScanner::scan_wide_code_line(std::string_view line, std::size_t data, ScannedLine& code)
{
    std::uint64_t chars = 0;
    const std::size_t at = wide_location_from(line, data, chars);
    if (at == 0)
        return false;
    std::uint16_t index = 0;
    const std::size_t source = skip_field_space(line, read_tab_stop_fields(line, at + 7, index, code));
    if (!no_number_at(line, source)) {
        code.instruction = ScannedLine::kNoInstruction; // as it was
        return false;
    }
    code.kind = ScannedLine::Kind::kCodeLine;
    code.value = static_cast<std::int32_t>(six_digit_value(chars));
    code.field_count = index;
    read_source(line, source, true, code);
    // The tab behind the location leaves the statement to decide whether the fields are
    // code (see settle_location).
    if (code.lists_value)
        drop_fields(code);
    return true;
}

// Where the data of a line of DEC's wide layout that continues the line before begins (a
// row of .ASCII, .BYTE or .WORD data): blanks, a tab that holds the data column, then a
// location and more than an operand line holds. Such a line is neither an operand line nor
// an entry of the table of contents, and the general rules begin reading it there too, at
// the location. 0 for a line of any other shape, which those decide.
std::size_t ListingScanner::continuation_line_data(std::string_view line) const
{
    if (data_column_ - 1 >= kTabWidth || line.size() < kTabWidth)
        return 0;
    // A tab behind fewer than eight blanks reaches the location column, behind the data column.
    const std::size_t tab = eight_chars::leading_blanks(eight_chars::read(line.data()));
    if (tab == kTabWidth || line[tab] != '\t')
        return 0;
    const std::size_t location = tab + 1;
    std::uint64_t chars = 0;
    if (line.size() - location <= kWordDigits + 1 || !wide_location_at(line, location, chars))
        return 0;
    return location;
}

// Whether the first number, at index first, stands in DEC's flag-column shape: the line is
// laid out with tabs in front of it, and a blank or a mark and then a tab or the line's end
// follow it.
bool ListingScanner::has_flag_column(std::string_view line, std::size_t data, std::size_t first)
{
    const std::size_t behind = first + kWordDigits;
    if (behind >= line.size())
        return false;
    return laid_out_with_tabs(line, data, first) && (line[behind] == ' ' || is_relocation_mark(line[behind])) &&
           (behind + 1 == line.size() || line[behind + 1] == '\t');
}

// Whether a tab stands in front of the first number, at index first, from the data
// column's index data on (or the character before it, where the column lies in a tab).
bool ListingScanner::laid_out_with_tabs(std::string_view line, std::size_t data, std::size_t first)
{
    const std::size_t space_from = data == 0 ? 0 : data - 1;
    return line.substr(space_from, first - space_from).find('\t') != std::string_view::npos;
}

// DEC's layouts follow a location directly by a tab, and a word or value by its flag
// column (a blank or a mark) and then a tab or the line's end. A line laid out with tabs
// whose first number has a flag column lists no location: a number at the location
// column is a word listed without it (.NLIST LOC), one further right a value; so is one
// that ends the line further right. The cross-assemblers' blanks cannot tell; there the
// statement decides.
void ListingScanner::settle_location(std::string_view line, std::size_t data, std::size_t first,
                                     ScannedLine& code) const
{
    const std::size_t behind = first + kWordDigits;
    if (behind < line.size() && line[behind] == '\t') { // a location, as nearly always
        // NAME: X = 5 lists the label's location and X's value; a condition behind a
        // location lists the code it makes.
        if (code.lists_value)
            drop_fields(code);
        return;
    }
    const bool at_location_column = column_of(line, first) == (data_column_ / kTabWidth + 1) * kTabWidth;
    if (has_flag_column(line, data, first)) {
        if (!code.lists_value && !code.tests_condition && at_location_column) {
            code.kind = ScannedLine::Kind::kUnlocatedWords;
            ++code.field_count; // the word where the location would stand
            return;
        }
        take_as_value(line, behind, code);
        return;
    }
    const bool with_tabs = laid_out_with_tabs(line, data, first);
    if (with_tabs && behind == line.size() && !at_location_column) {
        take_as_value(line, behind, code); // a value whose flag column the line's end took
        return;
    }
    if (with_tabs) {
        if (code.lists_value)
            drop_fields(code);
    } else if (code.lists_value || code.tests_condition) {
        take_as_value(line, behind, code); // a condition lists the value it tests there
    }
}

void ListingScanner::scan(std::string_view text, ScannedLine& out)
{
    out.kind = ScannedLine::Kind::kNothing;
    const std::string_view line = without_trailing_space(text);
    if (line.empty())
        return;
    // Most lines of a listing are numbered code lines, whose data lies right behind the
    // number.
    if (const std::size_t data = numbered_line_data(line, data_column_, number_shape_); data != 0) {
        scan_code_line(line, data, out);
        return;
    }
    if (const std::size_t data = continuation_line_data(line); data != 0) {
        scan_code_line(line, data, out);
        return;
    }
    // Page headers, titles and error lines begin in the first column, and so does the title
    // of the symbol table section; code lines flagged with error letters do too, and are
    // read as if the letters were blanks.
    std::size_t error_letters = 0;
    if (!is_blank_or_tab(line.front())) {
        if (starts_symbol_table(line)) {
            out.kind = ScannedLine::Kind::kSymbolTable;
            return;
        }
        error_letters = error_letter_count(line);
        if (error_letters == 0)
            return;
    }
    const LineStart start = line_start(line, error_letters);

    if (const auto operand = operand_line(line, start, data_column_)) {
        out.kind = ScannedLine::Kind::kOperandWord;
        out.value = low_word(operand->value);
        out.mark = operand->mark;
        return;
    }
    if (is_contents_entry(line, start))
        return;
    if (data_column_ == 0)
        data_column_ = start.number_end_column();
    const auto data = position_of_column(line, start, data_column_);
    if (!data)
        return; // the line ends before the data column

    scan_code_line(line, *data, out);
}

} // namespace reference
