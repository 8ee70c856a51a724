#include "image/listing_line.h"

#include <climits>

#include "common/ascii.h"

namespace listing_line {

namespace {

constexpr std::string_view kSymbolTableTitle = "Symbol table";
// The letters by which MACRO-11 flags the errors of a line, in its first columns.
constexpr std::string_view kErrorLetters = "ABDEILMNOPQRTUZ";
constexpr std::string_view kRelocationMarks = "'GC";

std::size_t skip(std::string_view line, std::size_t pos, bool (*pred)(char))
{
    while (pos < line.size() && pred(line[pos]))
        ++pos;
    return pos;
}

} // namespace

bool is_space(char c) { return ascii::is_space(c); }

bool is_relocation_mark(char c) { return kRelocationMarks.find(c) != std::string_view::npos; }

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

bool is_decimal_digit(char c) { return ascii::is_decimal_digit(c); }

bool is_label_char(char c)
{
    return ascii::is_letter(c) || ascii::is_decimal_digit(c) || c == '$' || c == '.';
}

std::string_view trimmed(std::string_view piece)
{
    std::string_view line = piece.substr(0, piece.find('\0'));
    while (!line.empty() && is_space(line.back()))
        line.remove_suffix(1);
    return line;
}

bool starts_symbol_table(std::string_view line)
{
    return ascii::equal_ignoring_case(line.substr(0, kSymbolTableTitle.size()), kSymbolTableTitle);
}

std::size_t error_letter_count(std::string_view line)
{
    std::size_t letters = 0;
    while (letters < line.size() && letters < kMaxErrorLetters &&
           kErrorLetters.find(line[letters]) != std::string_view::npos)
        ++letters;
    if (letters == 0)
        return 0;
    const std::size_t digits = skip(line, letters, is_blank_or_tab);
    const std::size_t digits_end = skip(line, digits, is_decimal_digit);
    const bool layout_fits = digits > letters && digits_end > digits && digits_end < line.size() &&
                             is_blank_or_tab(line[digits_end]);
    return layout_fits ? letters : 0;
}

void expand_tabs(std::string_view line, std::string& out)
{
    out.clear();
    for (char c : line) {
        if (c == '\t')
            out.append(kTabWidth - out.size() % kTabWidth, ' ');
        else
            out.push_back(c);
    }
}

std::size_t line_number_end(std::string_view line)
{
    return skip(line, skip(line, 0, is_space), is_decimal_digit);
}

bool is_contents_entry(std::string_view line)
{
    const std::size_t digits = skip(line, 0, is_space);
    const std::size_t end = skip(line, digits, is_decimal_digit);
    return end > digits && end < line.size() && line[end] == '-';
}

std::optional<OperandLine> operand_line(std::string_view line, std::size_t data_column)
{
    const std::size_t digits = skip(line, 0, is_space);
    const std::size_t end = skip(line, digits, ascii::is_octal_digit);
    if (end - digits != kWordDigits || end == data_column)
        return std::nullopt;
    OperandLine operand;
    if (end < line.size()) {
        if (end + 1 != line.size() || !is_relocation_mark(line[end]))
            return std::nullopt;
        operand.mark = line[end];
    }
    for (std::size_t i = digits; i < end; ++i)
        operand.value = operand.value * 8 + (line[i] - '0');
    return operand;
}

OctalNumber read_octal(std::string_view line, std::size_t pos)
{
    std::size_t at = skip(line, pos, is_space);
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        ++at;
    }
    const std::size_t digits_end = skip(line, at, ascii::is_octal_digit);
    if (digits_end == at)
        return {};

    // Accumulate the magnitude, saturating where strtol reports a range error.
    constexpr unsigned long long kLimit = static_cast<unsigned long long>(LONG_MAX) + 1;
    unsigned long long magnitude = 0;
    for (std::size_t i = at; i < digits_end; ++i) {
        if (magnitude > kLimit / 8) {
            magnitude = kLimit + 1; // beyond every long, whatever digits follow
            break;
        }
        magnitude = magnitude * 8 + static_cast<unsigned>(line[i] - '0');
    }

    OctalNumber number;
    number.width = digits_end - pos;
    if (negative)
        number.value = magnitude >= kLimit ? LONG_MIN : -static_cast<long>(magnitude);
    else
        number.value = magnitude > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX
                                                                             : static_cast<long>(magnitude);
    return number;
}

std::size_t label_run_end(std::string_view line, std::size_t pos) { return skip(line, pos, is_label_char); }

bool holds_statement(std::string_view line, std::size_t pos)
{
    pos = skip(line, pos, is_blank_or_tab);
    for (;;) {
        const std::size_t run_end = label_run_end(line, pos);
        if (run_end >= line.size() || line[run_end] != ':')
            break;
        pos = run_end + 1;
        if (pos < line.size() && line[pos] == ':')
            ++pos;
        pos = skip(line, pos, is_blank_or_tab);
    }
    return pos < line.size() && line[pos] != '.' && line[pos] != ';';
}

} // namespace listing_line
