#include "image/listing_scanner.h"

#include "image/listing_line.h"

namespace {

using namespace listing_line;

// Local labels of the source text (100$:, 2018$:) read as three octal digits with a '$',
// '8' or '9' right behind them.
bool continues_local_label(char c) { return c == '$' || c == '8' || c == '9'; }

std::uint16_t low_word(long value) { return static_cast<std::uint16_t>(static_cast<unsigned long>(value)); }

// Where the source text begins, in columns behind the location: behind the three field
// columns of DEC's wide layout and the cross-assembler's (at 32 in DEC's, 31 in the
// cross-assembler's, whose last field may begin at 27), behind the teletype layout's one.
constexpr std::size_t kSourceBehindFields = 31;
constexpr std::size_t kTeletypeSource = 2 * kTabWidth;

// Reads the word and byte fields from place on, which stand only in the field columns:
// those that begin in front of column_limit. Returns where the fields end, and through
// no_number whether no number at all could be read there (so a label may follow).
Place read_fields(std::string_view line, Place place, std::size_t column_limit, ScannedLine& code, bool& no_number)
{
    // The index and the instruction kept apart from code while the fields are read: a store
    // of a field's mark could be a store into anything, for all the compiler knows.
    std::uint16_t index = 0;
    std::uint16_t instruction = ScannedLine::kNoInstruction;
    bool number_behind = false; // a number begins where the fields end
    long first_value = 0;
    std::size_t pos = place.index;
    // The column is pos + shift: only a tab moves it further than a character.
    std::size_t shift = place.column - place.index;
    for (;; ++index) {
        if (pos < line.size()) {
            // A scanned line ends in no white space. Blanks and tabs first: they are nearly
            // all of it.
            for (;; ++pos) {
                const char c = line[pos];
                if (c == ' ')
                    continue;
                if (c == '\t')
                    shift = column_behind('\t', pos + shift) - (pos + 1);
                else if (!is_space(c))
                    break;
            }
        }
        if (index == ScannedLine::kMaxFields) { // a bound for the array; the columns end first
            number_behind = true;
            break;
        }
        if (pos + shift >= column_limit) { // the source text, even where it is a number
            number_behind = pos < line.size() && is_octal_digit(line[pos]);
            break;
        }
        const OctalNumber number = read_field(line, pos);
        const std::size_t width = number.width;
        if (width != kWordDigits && width != kByteDigits) {
            number_behind = width != 0;
            break;
        }
        std::size_t end = pos + width;
        char mark = 0;
        if (end < line.size()) {
            const char behind = line[end];
            if (width == kByteDigits && continues_local_label(behind)) {
                number_behind = true;
                break; // the source text begins here, with a local label
            }
            if (is_relocation_mark(behind)) {
                mark = behind;
                ++end;
            }
        }
        pos = end;
        if (width == kWordDigits && instruction == ScannedLine::kNoInstruction)
            instruction = index;
        // A select, not a branch: which field is the first is no pattern a predictor learns.
        first_value = index == 0 ? number.value : first_value;
        code.fields[index] = ListedField{low_word(number.value), static_cast<std::uint8_t>(width), mark};
    }
    code.field_count = index;
    code.instruction = instruction;
    code.first_field_value = static_cast<std::int32_t>(first_value);
    no_number = !number_behind;
    return {pos, pos + shift};
}

// The source text from index source on, where the fields end: the label it defines, what
// its statement does, and whether the line's first word field is an instruction.
void read_source(std::string_view line, std::size_t source, bool no_number, ScannedLine& code)
{
    if (source == line.size()) { // the fields end the line, as on the rows of data
        code.effects = {};
        return;
    }
    const std::size_t run_end = label_run_end(line, source);
    const bool defines_label = run_end < line.size() && line[run_end] == ':';
    // Local labels (10$:) begin with a digit; those from 0 to 7 were read as a number.
    if (no_number && defines_label && !(run_end > source && (line[source] == '8' || line[source] == '9')))
        code.label = line.substr(source, run_end - source);

    // The symbol's name that begins there goes on behind the label's run; behind a colon
    // further labels may stand before the statement.
    std::size_t name_end = symbol_chars_end(line, run_end);
    std::size_t statement = source;
    if (name_end < line.size() && line[name_end] == ':')
        statement = statement_start(line, name_end, name_end);
    code.effects = statement_effects(line, statement, name_end);

    // The line's first word field is an instruction only when the source text holds one;
    // data directives, comments and continuation lines carry data only.
    if (code.kind != ScannedLine::Kind::kCodeLine || code.instruction == ScannedLine::kNoInstruction)
        return;
    // A statement that begins as an expression does is an implied .WORD: data too.
    const bool instruction_statement = statement < line.size() && !in_class(line[statement], kDataStatementStart);
    if (instruction_statement)
        code.operands = operand_words(code.fields[code.instruction].value);
}

// Where an error line of the cross-assembler names the source line it reports: the line
// begins with a file name, ":N", maybe "->MACRO:N" inside a macro, then ": ***ERROR".
std::optional<std::string_view> error_line_source(std::string_view line)
{
    const auto name_end = [&line](std::size_t pos) {
        while (pos < line.size() && line[pos] != ':' && !is_space(line[pos]))
            ++pos;
        return pos;
    };
    const auto number_end = [&line](std::size_t pos) {
        while (pos < line.size() && is_decimal_digit(line[pos]))
            ++pos;
        return pos;
    };
    // NAME:N from pos on, or nothing.
    const auto reference_end = [&](std::size_t pos) -> std::optional<std::size_t> {
        const std::size_t colon = name_end(pos);
        if (colon == pos || colon >= line.size() || line[colon] != ':')
            return std::nullopt;
        const std::size_t end = number_end(colon + 1);
        return end > colon + 1 ? std::optional(end) : std::nullopt;
    };
    auto end = reference_end(0);
    if (end && line.substr(*end, 2) == "->")
        end = reference_end(*end + 2);
    constexpr std::string_view kError = ": ***ERROR";
    if (!end || line.substr(*end, kError.size()) != kError)
        return std::nullopt;
    return line.substr(0, *end);
}

// The numbers behind the location are a value, not code: nothing of them is stored.
void drop_fields(ScannedLine& code)
{
    code.field_count = 0;
    code.instruction = ScannedLine::kNoInstruction;
    code.operands = {};
}

// The code line lists a value behind its location, and no code: the value is kept for
// .END, nothing is stored.
void take_listed_value(ScannedLine& code)
{
    if (code.field_count != 0)
        code.listed_value = ScannedLine::ListedValue{code.first_field_value, code.fields[0].mark};
    drop_fields(code);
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
    out.flagged = false;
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
        if (const auto source = error_line_source(line)) {
            out.kind = ScannedLine::Kind::kErrorLine;
            out.error_source = *source;
            return;
        }
        error_letters = error_letter_count(line);
        if (error_letters == 0)
            return;
        out.flagged = true;
    }
    const LineStart start = line_start(line, error_letters);

    if (const auto operand = operand_line(line, start, data_column_)) {
        // No other layout puts an operand word on a line of its own, behind tabs, one tab
        // stop behind the location column (at that column it is a word listed without its
        // location).
        teletype_ = teletype_ || (line.substr(0, start.text).find('\t') != std::string_view::npos &&
                                  start.text_column == location_column() + kTabWidth);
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
        scan_code_line(line, *data, start, out);
    // else the line ends before the data column
}

void ListingScanner::scan_code_line(std::string_view line, Place data, const LineStart& start, ScannedLine& code)
{
    code.label.reset();
    code.operands = {};
    code.instruction = ScannedLine::kNoInstruction;
    code.field_count = 0;
    code.listed_value.reset();
    code.value_behind_location = false;

    // To the first number: its column, and whether a tab stands in front of it from the data
    // column on (or right before it, where the column lies in a tab).
    bool laid_out_with_tabs = data.index > 0 && line[data.index - 1] == '\t';
    Place first = data;
    if (first.index < line.size()) {
        for (;; ++first.index) { // the line ends in no white space
            const char c = line[first.index];
            if (c == '\t') {
                laid_out_with_tabs = true;
                first.column = column_behind('\t', first.column);
            } else if (c == ' ' || is_space(c)) {
                ++first.column;
            } else {
                break;
            }
        }
    }

    // Only six digits can open a code line; a byte before the location has no place to go,
    // and ends the line unstored. The source text is read once, from where the fields end.
    const OctalNumber number = first.index == start.text ? start.number : read_field(line, first.index);
    const bool located = number.width == kWordDigits;
    code.kind = located ? ScannedLine::Kind::kCodeLine : ScannedLine::Kind::kNoLocation;
    code.value = static_cast<std::int32_t>(number.value);
    // DEC's flag column behind a value or a word listed without its location: a blank or a
    // mark, then a tab or the line's end. A mark behind the number belongs to it, and the
    // fields and the source text follow behind it.
    const std::size_t behind = first.index + kWordDigits;
    bool marked = false;
    bool has_flag_column = false;
    std::size_t source = first.index;
    bool no_number = number.width == 0;
    if (located) {
        marked = behind < line.size() && is_relocation_mark(line[behind]);
        has_flag_column = behind < line.size() && laid_out_with_tabs && (line[behind] == ' ' || marked) &&
                          (behind + 1 == line.size() || line[behind + 1] == '\t');
        // The fields stand in three columns behind the first number, one in the teletype
        // layout; the source text begins behind them (31 columns behind the location in the
        // cross-assembler's layout, 32 in DEC's, 16 in the teletype layout), even where it is
        // a number.
        const std::size_t fields_end = teletype_ && laid_out_with_tabs ? kTeletypeSource : kSourceBehindFields;
        const Place fields_from{marked ? behind + 1 : behind, first.column + kWordDigits + (marked ? 1 : 0)};
        const Place fields_end_place = read_fields(line, fields_from, first.column + fields_end, code, no_number);
        if (laid_out_with_tabs && code.field_count == 1 && fields_end_place.column == first.column + kTeletypeSource &&
            fields_end_place.index < line.size() && !is_octal_digit(line[fields_end_place.index]))
            teletype_ = true; // the source text right behind the one field
        source = fields_end_place.index;
    }
    read_source(line, source, no_number, code);
    if (!located)
        return;
    if (marked && !has_flag_column && !code.effects.lists_value && !code.effects.tests_condition) {
        // A location with a mark, in the layout of blanks, and no value behind it: nothing
        // behind the mark is a field or a label, but the statement still switches sections.
        drop_fields(code);
        code.label.reset();
        return;
    }
    settle_location(line, first, laid_out_with_tabs, has_flag_column, code);
}

// DEC's layouts follow a location directly by a tab, and a word or value by its flag
// column (a blank or a mark) and then a tab or the line's end. A line laid out with tabs
// whose first number has a flag column lists no location: a number at the location
// column is a word listed without it (.NLIST LOC), one further right a value; so is one
// that ends the line further right. The cross-assemblers' blanks cannot tell; there the
// statement decides: a value with no number behind it stands in place of a location.
// Section and reserving directives store nothing, whatever their line shows.
void ListingScanner::settle_location(std::string_view line, Place first, bool laid_out_with_tabs, bool has_flag_column,
                                     ScannedLine& code) const
{
    const StatementEffects& effects = code.effects;
    const std::size_t behind = first.index + kWordDigits;
    const bool location_and_tab = behind < line.size() && line[behind] == '\t';
    if (!location_and_tab && has_flag_column) {
        if (!effects.lists_value && !effects.tests_condition && first.column == location_column()) {
            code.kind = ScannedLine::Kind::kUnlocatedWords;
            ++code.field_count; // the word where the location would stand
            return;
        }
        take_as_value(line, behind, code);
        return;
    }
    if (!location_and_tab && laid_out_with_tabs && behind == line.size() && first.column != location_column()) {
        take_as_value(line, behind, code); // a value whose flag column the line's end took
        return;
    }
    // NAME: X = 5 lists the label's location and X's value; a condition behind a location
    // lists the code it makes.
    if (effects.lists_value && (location_and_tab || laid_out_with_tabs || code.field_count != 0)) {
        code.value_behind_location = !location_and_tab && !laid_out_with_tabs;
        take_listed_value(code);
        return;
    }
    if (!location_and_tab && !laid_out_with_tabs && (effects.lists_value || effects.tests_condition)) {
        take_as_value(line, behind, code); // a condition lists the value it tests there
        return;
    }
    if (effects.stores_nothing())
        drop_fields(code);
}
