#include "image/listing_line.h"

namespace listing_line {

namespace {

// The letters by which MACRO-11 flags the errors of a line, in its first columns.
constexpr std::string_view kErrorLetters = "ABDEILMNOPQRTUZ";

// Position behind the run of characters from pos that satisfy the class.
template <typename Test>
std::size_t skip(std::string_view line, std::size_t pos, Test in_class)
{
    while (pos < line.size() && in_class(line[pos]))
        ++pos;
    return pos;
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
    // Behind the line number a tab; or, behind tabs alone, a value listed without line number
    // (a macro's expansion), its flag column (a blank or a mark) and a tab. A page subtitle
    // that begins with such letters has text behind its number.
    const auto tab_at = [&line](std::size_t pos) { return pos < line.size() && line[pos] == '\t'; };
    const bool tabs_alone = line.substr(letters, digits - letters).find(' ') == std::string_view::npos;
    const bool value_with_flag_column = tabs_alone && digits_end - digits == kWordDigits && digits_end < line.size() &&
                                        (line[digits_end] == ' ' || is_relocation_mark(line[digits_end])) &&
                                        tab_at(digits_end + 1);
    const bool layout_fits = digits > letters && digits_end > digits && (tab_at(digits_end) || value_with_flag_column);
    return layout_fits ? letters : 0;
}

LineStart line_start(std::string_view line, std::size_t from)
{
    LineStart start;
    // Blanks alone, the usual indent, leave the column at the index; from a tab on, column
    // by column.
    std::size_t pos = from;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    std::size_t column = pos;
    for (; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '\t')
            column = column_behind('\t', column);
        else if (c == ' ' || is_space(c))
            ++column;
        else
            break;
    }
    start.text = pos;
    start.text_column = column;
    start.number = read_field(line, pos);
    start.number_end = skip(line, pos + start.number.width, is_decimal_digit);
    return start;
}

std::optional<Place> place_of_column(std::string_view line, const LineStart& start, std::size_t column)
{
    // In front of the text there is only white space; the line number holds no tab.
    if (column <= start.text_column)
        return Place{start.text, start.text_column};
    if (column <= start.number_end_column())
        return Place{start.text + (column - start.text_column), column};
    std::size_t at = start.number_end_column();
    for (std::size_t pos = start.number_end; pos < line.size(); ++pos) {
        const std::size_t behind = column_behind(line[pos], at);
        if (behind > column) // the column lies at pos, or inside the tab there
            return at == column ? Place{pos, at} : Place{pos + 1, behind};
        at = behind;
    }
    if (at == column)
        return Place{line.size(), at};
    return std::nullopt;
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
    if (start.number.width != kWordDigits || start.text_column + kWordDigits == data_column)
        return std::nullopt;
    const std::size_t end = digits + kWordDigits;
    OperandLine operand;
    if (end < line.size()) {
        if (end + 1 != line.size() || !is_relocation_mark(line[end]))
            return std::nullopt;
        operand.mark = line[end];
    }
    operand.value = start.number.value;
    return operand;
}

std::size_t statement_start(std::string_view line, std::size_t pos, std::size_t& run_end)
{
    pos = skip(line, pos, is_blank_or_tab);
    for (;;) {
        // A name with '_' (x_1:) is no label, but hides no statement either.
        run_end = symbol_chars_end(line, pos);
        if (run_end >= line.size() || line[run_end] != ':')
            return pos;
        pos = run_end + 1;
        if (pos < line.size() && line[pos] == ':')
            ++pos;
        pos = skip(line, pos, is_blank_or_tab);
    }
}

namespace {

// Whether the operands behind a directive's name, up to a comment, hold the word ABS.
bool names_abs(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && line[pos] != ';') {
        const std::size_t end = label_run_end(line, pos);
        if (end == pos) {
            ++pos;
            continue;
        }
        if (ascii::equal_ignoring_case(line.substr(pos, end - pos), "ABS"))
            return true;
        pos = end;
    }
    return false;
}

} // namespace

StatementEffects directive_effects(std::string_view line, std::size_t pos, std::size_t name_end, std::size_t behind)
{
    StatementEffects effects;
    if (behind < line.size() && line[behind] == '=') {
        effects.lists_value = true;
        const bool location_assignment = name_end == pos + 1 && line[pos] == '.'; // . = value
        effects.moves_location = effects.sets_location = location_assignment;
        return effects;
    }
    if (line[pos] != '.')
        return effects;
    // The letter behind the period leaves few names to compare; most directives (.WORD,
    // .BYTE, .ASCII) are none of them.
    const std::string_view name = line.substr(pos, name_end - pos);
    if (name.size() < 2)
        return effects;
    const auto is = [name](std::string_view directive) { return ascii::equal_ignoring_case(name, directive); };
    using Section = StatementEffects::Section;
    switch (ascii::to_upper(name[1])) {
    case 'E':
        effects.ends_program = is(".END");
        effects.lists_value = effects.ends_program;
        effects.pads = is(".EVEN");
        effects.enters_absolute_section = is(".ENABL") && names_abs(line, name_end);
        break;
    case 'R':
        effects.lists_value = is(".REPT"); // its count
        effects.sets_location = is(".RESTORE");
        break;
    case 'I':
        effects.tests_condition = is(".IF") || is(".IIF");
        break;
    case 'B':
        effects.reserves = is(".BLKB") || is(".BLKW");
        break;
    case 'O':
        effects.pads = is(".ODD");
        break;
    case 'A':
        if (is(".ASECT")) {
            effects.sets_location = effects.enters_absolute_section = true;
            effects.section = Section::kAsect;
        }
        break;
    case 'C':
        if (is(".CSECT")) {
            effects.sets_location = true;
            effects.section = Section::kOther;
        }
        break;
    case 'P':
        if (is(".PSECT")) {
            effects.sets_location = true;
            effects.section = Section::kOther;
            effects.enters_absolute_section = names_abs(line, name_end);
        }
        break;
    case 'S':
        effects.sets_location = is(".SAVE");
        break;
    case 'N':
        effects.lists_value = is(".NARG") || is(".NCHR") || is(".NTYPE"); // they list the value they give
        break;
    default:
        break;
    }
    effects.moves_location = effects.ends_program || effects.pads || effects.reserves || effects.sets_location;
    return effects;
}

} // namespace listing_line
