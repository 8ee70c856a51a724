#include "image/listing_scanner.h"

#include "image/listing_line.h"

namespace {

using namespace listing_line;

// Local labels of the source text (100$:, 2018$:) read as three octal digits with a '$',
// '8' or '9' right behind them.
bool continues_local_label(char c) { return c == '$' || c == '8' || c == '9'; }

std::uint16_t low_word(long value) { return static_cast<std::uint16_t>(static_cast<unsigned long>(value)); }

// Position behind the white space from pos on. A scanned line ends in a character that is
// no white space, which stops the loop inside the line.
std::size_t skip_space(std::string_view line, std::size_t pos)
{
    if (pos < line.size())
        while (is_space(line[pos]))
            ++pos;
    return pos;
}

// Reads the word and byte fields from index pos on. Returns where the fields end, and
// through no_number whether no number at all could be read there (so a label may follow).
std::size_t read_fields(std::string_view line, std::size_t pos, ScannedLine& code, bool& no_number)
{
    // Kept apart from code while the fields are read: a store of a field's mark could be a
    // store into anything, for all the compiler knows.
    std::uint16_t index = 0;
    std::uint16_t instruction = ScannedLine::kNoInstruction;
    std::size_t width = 0;
    for (;; ++index) {
        pos = skip_space(line, pos);
        if (index == ScannedLine::kMaxFields) // no line piece holds more
            break;
        const OctalNumber number = read_field(line, pos);
        width = number.width;
        if (width != kWordDigits && width != kByteDigits)
            break;
        std::size_t end = pos + width;
        char mark = 0;
        if (end < line.size()) {
            const char behind = line[end];
            if (width == kByteDigits && continues_local_label(behind))
                break; // the source text begins here, with a local label
            if (is_relocation_mark(behind)) {
                mark = behind;
                ++end;
            }
        }
        pos = end;
        if (width == kWordDigits && instruction == ScannedLine::kNoInstruction)
            instruction = index;
        code.fields[index] = ListedField{low_word(number.value), static_cast<std::uint8_t>(width), mark};
    }
    code.field_count = index;
    code.instruction = instruction;
    no_number = width == 0;
    return pos;
}

// The source text from index source on, where the fields end: the label it defines, what
// its statement does, and whether the line's first word field is an instruction.
void read_source(std::string_view line, std::size_t source, bool no_number, ScannedLine& code)
{
    const std::size_t run_end = label_run_end(line, source);
    const bool defines_label = run_end < line.size() && line[run_end] == ':';
    // Local labels (10$:) begin with a digit; those from 0 to 7 were read as a number.
    if (no_number && defines_label && !(run_end > source && (line[source] == '8' || line[source] == '9')))
        code.label = line.substr(source, run_end - source);

    std::size_t statement = source;
    std::size_t name_run_end = run_end;
    if (defines_label)
        statement = statement_start(line, run_end + 1, name_run_end);
    const StatementEffects effects = statement_effects(line, statement, symbol_chars_end(line, name_run_end));
    code.lists_value = effects.lists_value;
    code.tests_condition = effects.tests_condition;
    code.moves_location = effects.moves_location;
    code.ends_program = effects.ends_program;

    // The line's first word field is an instruction only when the source text holds one;
    // data directives, comments and continuation lines carry data only.
    if (code.kind != ScannedLine::Kind::kCodeLine || code.instruction == ScannedLine::kNoInstruction)
        return;
    const bool instruction_statement = statement < line.size() && line[statement] != '.' && line[statement] != ';';
    if (instruction_statement)
        code.operands = operand_words(code.fields[code.instruction].value);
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

} // namespace

void ListingScanner::scan(std::string_view text, ScannedLine& out)
{
    out.kind = ScannedLine::Kind::kNothing;
    const std::string_view line = without_trailing_space(text);
    if (line.empty())
        return;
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
    if (const auto data = place_of_column(line, start, data_column_))
        scan_code_line(line, *data, out);
    // else the line ends before the data column
}

void ListingScanner::scan_code_line(std::string_view line, Place data, ScannedLine& code) const
{
    code.label.reset();
    code.operands = {};
    code.instruction = ScannedLine::kNoInstruction;
    code.field_count = 0;

    // To the first number: its column, and whether a tab stands in front of it from the data
    // column on (or right before it, where the column lies in a tab).
    bool laid_out_with_tabs = data.index > 0 && line[data.index - 1] == '\t';
    Place first = data;
    if (first.index < line.size()) {
        for (; is_space(line[first.index]); ++first.index) { // the line ends in no white space
            laid_out_with_tabs = laid_out_with_tabs || line[first.index] == '\t';
            first.column = column_behind(line[first.index], first.column);
        }
    }

    // Only six digits can open a code line; a byte before the location has no place to go,
    // and ends the line unstored.
    const OctalNumber number = read_field(line, first.index);
    bool no_number = false;
    std::size_t source = first.index;
    bool has_flag_column = false;
    if (number.width != kWordDigits) {
        code.kind = ScannedLine::Kind::kNoLocation;
        no_number = number.width == 0;
    } else {
        code.kind = ScannedLine::Kind::kCodeLine;
        code.value = static_cast<std::int32_t>(number.value);
        // DEC's flag column behind a value or a word listed without its location: a blank or
        // a mark, then a tab or the line's end. A mark there belongs to that number, and the
        // fields and the source text follow behind it.
        const std::size_t behind = first.index + kWordDigits;
        has_flag_column = behind < line.size() && laid_out_with_tabs &&
                          (line[behind] == ' ' || is_relocation_mark(line[behind])) &&
                          (behind + 1 == line.size() || line[behind + 1] == '\t');
        const bool marked = has_flag_column && is_relocation_mark(line[behind]);
        source = read_fields(line, marked ? behind + 1 : behind, code, no_number);
    }
    read_source(line, source, no_number, code);
    if (code.kind == ScannedLine::Kind::kCodeLine)
        settle_location(line, first, laid_out_with_tabs, has_flag_column, code);
}

// DEC's layouts follow a location directly by a tab, and a word or value by its flag
// column (a blank or a mark) and then a tab or the line's end. A line laid out with tabs
// whose first number has a flag column lists no location: a number at the location
// column is a word listed without it (.NLIST LOC), one further right a value; so is one
// that ends the line further right. The cross-assemblers' blanks cannot tell; there the
// statement decides.
void ListingScanner::settle_location(std::string_view line, Place first, bool laid_out_with_tabs,
                                     bool has_flag_column, ScannedLine& code) const
{
    const std::size_t behind = first.index + kWordDigits;
    if (behind < line.size() && line[behind] == '\t') { // a location, as nearly always
        // NAME: X = 5 lists the label's location and X's value; a condition behind a
        // location lists the code it makes.
        if (code.lists_value)
            drop_fields(code);
        return;
    }
    const bool at_location_column = first.column == (data_column_ / kTabWidth + 1) * kTabWidth;
    if (has_flag_column) {
        if (!code.lists_value && !code.tests_condition && at_location_column) {
            code.kind = ScannedLine::Kind::kUnlocatedWords;
            ++code.field_count; // the word where the location would stand
            return;
        }
        take_as_value(line, behind, code);
        return;
    }
    if (laid_out_with_tabs && behind == line.size() && !at_location_column) {
        take_as_value(line, behind, code); // a value whose flag column the line's end took
        return;
    }
    if (laid_out_with_tabs) {
        if (code.lists_value)
            drop_fields(code);
    } else if (code.lists_value || code.tests_condition) {
        take_as_value(line, behind, code); // a condition lists the value it tests there
    }
}
