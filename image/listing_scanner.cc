#include "image/listing_scanner.h"

#include "image/listing_line.h"

namespace {

using namespace listing_line;

// Local labels of the source text (100$:, 2018$:) read as three octal digits with a '$',
// '8' or '9' right behind them.
bool continues_local_label(char c) { return c == '$' || c == '8' || c == '9'; }

std::uint16_t low_word(long value) { return static_cast<std::uint16_t>(static_cast<unsigned long>(value)); }

// Reads the fields of the code line from index pos, where its data column lies: the
// location, then word and byte fields. Returns where the fields end, and through no_number
// whether no number at all could be read there (so a label may follow).
std::size_t read_fields(std::string_view line, std::size_t pos, ScannedLine& code, bool& no_number)
{
    pos = skip_space(line, pos);
    OctalNumber number = read_octal(line, pos);
    // Only six digits can open a code line; a byte before the location has no place to go,
    // and ends the line unstored.
    if (number.width == kWordDigits) {
        code.kind = ScannedLine::Kind::kCodeLine;
        code.value = static_cast<std::int32_t>(number.value);
        pos += kWordDigits;
        for (std::uint16_t index = 0;; ++index) {
            pos = skip_space(line, pos);
            number = read_octal(line, pos);
            if (number.width != kWordDigits && number.width != kByteDigits)
                break;
            const std::size_t end = pos + number.width;
            if (number.width == kByteDigits && end < line.size() && continues_local_label(line[end]))
                break; // the source text begins here, with a local label
            pos = end;
            char mark = 0;
            if (pos < line.size() && is_relocation_mark(line[pos]))
                mark = line[pos++];
            // Without a branch: whether a field is a word or a byte is random to the processor.
            const bool first_word = (number.width == kWordDigits) & (code.instruction == ScannedLine::kNoInstruction);
            code.instruction = first_word ? index : code.instruction;
            code.fields[index] = ListedField{low_word(number.value), static_cast<std::uint8_t>(number.width), mark};
            code.field_count = static_cast<std::uint16_t>(index + 1);
        }
    } else {
        code.kind = ScannedLine::Kind::kNoLocation;
    }
    no_number = number.width == 0;
    return pos;
}

// The line's first word field is an instruction only when the source text holds one; data
// directives, comments and continuation lines carry data only. (Only an instruction with
// extension words needs the source text asked.)
void read_operands(std::string_view line, std::size_t source, ScannedLine& code)
{
    if (code.instruction == ScannedLine::kNoInstruction)
        return;
    const OperandWords operands = operand_words(code.fields[code.instruction].value);
    if (operands.count > 0 && holds_statement(line, source))
        code.operands = operands;
}

// A label definition (NAME:) at pos, where the source text begins.
void read_label(std::string_view line, std::size_t pos, ScannedLine& code)
{
    const std::size_t end = label_run_end(line, pos);
    if (end >= line.size() || line[end] != ':')
        return;
    // Local labels (10$:) begin with a digit; those from 0 to 7 were read as a number.
    if (end > pos && (line[pos] == '8' || line[pos] == '9'))
        return;
    code.label = line.substr(pos, end - pos);
}

} // namespace

void ListingScanner::scan(std::string_view text, ScannedLine& out)
{
    out.kind = ScannedLine::Kind::kNothing;
    const std::string_view line = without_trailing_space(text);
    if (line.empty())
        return;
    // Most lines of a listing are numbered code lines, whose data lies right behind the
    // number.
    if (const std::size_t data = numbered_line_data(line, data_column_); data != 0) {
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

void ListingScanner::scan_code_line(std::string_view line, std::size_t data, ScannedLine& code)
{
    code.label.reset();
    code.operands = {};
    code.instruction = ScannedLine::kNoInstruction;
    code.field_count = 0;
    bool no_number = false;
    const std::size_t source = read_fields(line, data, code, no_number);
    if (code.kind == ScannedLine::Kind::kCodeLine)
        read_operands(line, source, code);
    if (no_number)
        read_label(line, source, code);
}
