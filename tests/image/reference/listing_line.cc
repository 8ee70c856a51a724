#include "tests/image/reference/listing_line.h"

#include <climits>

// Frozen copy of the listing scanner as it stood before the one-pass rewrite, kept only
// to compare the two.
namespace reference {

namespace listing_line {

namespace {

// The letters by which MACRO-11 flags the errors of a line, in its first columns.
constexpr std::string_view kErrorLetters = "ABDEILMNOPQRTUZ";

// Position behind the run of characters from pos that satisfy the class. A template, so
// that the class's test is compiled into the loop.
template <typename Test>
std::size_t skip(std::string_view line, std::size_t pos, Test in_class)
{
    while (pos < line.size() && in_class(line[pos]))
        ++pos;
    return pos;
}

// The magnitudes that strtol sets apart: a positive value beyond LONG_MAX is a range error,
// and so is a negative one beyond kLimit.
constexpr unsigned long long kLimit = static_cast<unsigned long long>(LONG_MAX) + 1;
// Octal digits whose value always fits below kLimit: 3 bits each.
constexpr std::size_t kExactDigits = (sizeof(long) * CHAR_BIT - 1) / 3;

// The magnitude of a run of octal digits, saturated beyond every long.
unsigned long long saturated_magnitude(std::string_view digits)
{
    unsigned long long magnitude = 0;
    for (char digit : digits) {
        if (magnitude > kLimit / 8)
            return kLimit + 1;
        magnitude = magnitude * 8 + static_cast<unsigned>(digit - '0');
    }
    return magnitude;
}

} // namespace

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

LineStart line_start(std::string_view line, std::size_t from)
{
    // Blanks alone, the usual indent, are counted at once; from a tab on, column by column.
    std::size_t pos = run_end<eight_chars::leading_blanks, is_blank>(line, from);
    std::size_t column = pos;
    for (; pos < line.size() && is_space(line[pos]); ++pos)
        column = column_behind(line[pos], column);
    LineStart start;
    start.text = pos;
    start.text_column = column;
    start.number_end = run_end<eight_chars::leading_decimal_digits, is_decimal_digit>(line, pos);
    return start;
}

std::optional<std::size_t> position_of_column(std::string_view line, const LineStart& start, std::size_t column)
{
    // In front of the text there is only white space; the line number holds no tab.
    if (column <= start.text_column)
        return start.text;
    if (column <= start.number_end_column())
        return start.text + (column - start.text_column);
    std::size_t at = start.number_end_column();
    for (std::size_t pos = start.number_end; pos < line.size(); ++pos) {
        const std::size_t behind = column_behind(line[pos], at);
        if (behind > column)
            return at == column ? pos : pos + 1; // pos + 1: the column lies inside a tab
        at = behind;
    }
    if (at == column)
        return line.size();
    return std::nullopt;
}

LineNumberShape::LineNumberShape(std::string_view line, std::size_t blanks, std::size_t data_column)
    : data_column_(data_column)
{
    const std::uint64_t digits = (~std::uint64_t{0} >> (64 - 8 * data_column)) & (~std::uint64_t{0} << 8 * blanks);
    // The blanks, the blank or tab behind the digits where it is among the first eight, and
    // the high halves of the digits.
    same_ = (~std::uint64_t{0} >> (64 - 8 * blanks)) | (digits & eight_chars::kOnes * 0xF0);
    if (data_column < kTabWidth)
        same_ |= std::uint64_t{0xFF} << (8 * data_column);
    same_chars_ = eight_chars::read(line.data()) & same_;
    digit_low_halves_ = digits & eight_chars::kOnes * 0x0F;
    digit_carries_ = digits & eight_chars::kOnes * 0x10;
}

std::size_t numbered_line_data(std::string_view line, std::size_t data_column, LineNumberShape& last)
{
    // Long enough to hold more than an operand word behind the blanks.
    constexpr std::size_t kShortestLine = kTabWidth + kWordDigits + 1;
    if (line.size() < kShortestLine)
        return 0;
    if (last.fits(line, data_column))
        return data_column;
    // A data column of 1 to 8 (0, not yet fixed, wraps around to the largest number and is
    // refused too).
    if (data_column - 1 >= kTabWidth)
        return 0;
    const char behind = line[data_column];
    if (behind != ' ' && behind != '\t')
        return 0;
    // In front of the data column, a flag for each character: blanks, then digits, at least
    // one of each (a blank below the lowest digit, a digit above the highest blank).
    const std::uint64_t first = eight_chars::read(line.data());
    const std::uint64_t in_front = eight_chars::kHighBits >> (64 - 8 * data_column);
    const std::uint64_t blanks = eight_chars::equal_to(first, ' ') & in_front;
    const std::uint64_t digits = eight_chars::between(first, '0', '9') & in_front;
    const std::uint64_t lowest_digit = digits & (~digits + 1);
    if ((blanks | digits) != in_front || (blanks & 0x80) == 0 || blanks >= lowest_digit)
        return 0;
    last = LineNumberShape(line, eight_chars::leading_blanks(first), data_column);
    return data_column;
}

bool is_numbered_line(std::string_view line)
{
    const std::size_t digits = skip(line, 0, is_blank_or_tab);
    const std::size_t digits_end = skip(line, digits, is_decimal_digit);
    return digits > 0 && digits_end > digits && (digits_end == line.size() || is_blank_or_tab(line[digits_end]));
}

bool is_contents_entry(std::string_view line, const LineStart& start)
{
    return start.number_end > start.text && start.number_end < line.size() && line[start.number_end] == '-';
}

std::optional<OperandLine> operand_line(std::string_view line, const LineStart& start, std::size_t data_column)
{
    const std::size_t digits = start.text;
    if (line.size() - digits > kWordDigits + 1)
        return std::nullopt; // too long for six digits and a mark
    const std::size_t end = skip(line, digits, ascii::is_octal_digit);
    if (end - digits != kWordDigits || start.text_column + kWordDigits == data_column)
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

OctalNumber read_any_octal(std::string_view line, std::size_t pos)
{
    std::size_t at = skip_space(line, pos);
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        ++at;
    }
    const std::size_t digits = at;
    unsigned long long magnitude = 0;
    for (; at < line.size() && ascii::is_octal_digit(line[at]); ++at)
        magnitude = magnitude * 8 + static_cast<unsigned>(line[at] - '0');
    if (at == digits)
        return {};
    if (at - digits > kExactDigits)
        magnitude = saturated_magnitude(line.substr(digits, at - digits));

    OctalNumber number;
    number.width = at - pos;
    if (negative)
        number.value = magnitude >= kLimit ? LONG_MIN : -static_cast<long>(magnitude);
    else
        number.value = magnitude > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX
                                                                             : static_cast<long>(magnitude);
    return number;
}

std::size_t statement_start(std::string_view line, std::size_t pos)
{
    pos = skip(line, pos, is_blank_or_tab);
    for (;;) {
        const std::size_t run_end = label_run_end(line, pos);
        if (run_end >= line.size() || line[run_end] != ':')
            return pos;
        pos = run_end + 1;
        if (pos < line.size() && line[pos] == ':')
            ++pos;
        pos = skip(line, pos, is_blank_or_tab);
    }
}

bool holds_statement(std::string_view line, std::size_t pos)
{
    pos = statement_start(line, pos);
    return pos < line.size() && line[pos] != '.' && line[pos] != ';';
}

StatementEffects statement_effects(std::string_view line, std::size_t pos, std::size_t name_end)
{
    StatementEffects effects;
    if (name_end == pos)
        return effects;
    const std::size_t behind = skip(line, name_end, is_blank_or_tab);
    if (behind < line.size() && line[behind] == '=') {
        effects.lists_value = true;
        effects.moves_location = name_end == pos + 1 && line[pos] == '.'; // . = value
        return effects;
    }
    if (line[pos] != '.')
        return effects;
    // Directive names are three to eight characters long, the period included. The data
    // directives (.WORD, .BYTE, .ASCII) are the most frequent and do nothing here; the
    // letter behind the period leaves at most two names to compare.
    const std::string_view name = line.substr(pos, name_end - pos);
    if (name.size() < 3 || name.size() > 8)
        return effects;
    const auto is = [name](std::string_view directive) { return ascii::equal_ignoring_case(name, directive); };
    using namespace std::string_view_literals;
    switch (ascii::to_upper(name[1])) {
    case 'E':
        if (is(".END"sv))
            effects.lists_value = effects.moves_location = effects.ends_program = true;
        effects.moves_location = effects.moves_location || is(".EVEN"sv);
        break;
    case 'R':
        effects.lists_value = is(".REPT"sv); // its count
        effects.moves_location = is(".RESTORE"sv);
        break;
    case 'I':
        effects.tests_condition = is(".IF"sv) || is(".IIF"sv);
        break;
    case 'B':
        effects.moves_location = is(".BLKB"sv) || is(".BLKW"sv);
        break;
    case 'O':
        effects.moves_location = is(".ODD"sv);
        break;
    case 'A':
        effects.moves_location = is(".ASECT"sv);
        break;
    case 'C':
        effects.moves_location = is(".CSECT"sv);
        break;
    case 'P':
        effects.moves_location = is(".PSECT"sv);
        break;
    case 'S':
        effects.moves_location = is(".SAVE"sv);
        break;
    default:
        break;
    }
    return effects;
}

} // namespace listing_line

} // namespace reference
