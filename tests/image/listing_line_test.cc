#include "image/listing_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace listing_line;

// A field is read as the C library's base-8 conversion reads it where no white space or sign
// stands in front, up to seven digits; a longer run is no field, and a sign is none.
TEST(ListingLine, FieldsAreReadAsStrtolReadsThem)
{
    const std::string alphabet = " \t\v+-0123456789a'";
    std::mt19937 random(12345);
    std::vector<std::string> texts = {"",
                                      "+",
                                      "-",
                                      "+1",
                                      "-1",
                                      "08",
                                      "0x10",
                                      "777777",
                                      "0777777",
                                      "01234567",
                                      std::string(30, '7'),
                                      "1" + std::string(21, '0')};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 10);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
        texts.push_back(text + " \t0x'G01"); // with the source text of a line behind it
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text + "\"");
        const OctalNumber field = read_field(text, 0);
        if (text.empty() || is_space(text.front()) || text.front() == '+' || text.front() == '-') {
            ASSERT_EQ(field.width, 0u);
            continue;
        }
        char* end = nullptr;
        const long expected = std::strtol(text.c_str(), &end, 8);
        const auto width = static_cast<std::size_t>(end - text.c_str());
        if (width <= kWordDigits + 1) {
            ASSERT_EQ(field.width, width);
            ASSERT_EQ(field.value, expected);
        } else {
            ASSERT_GT(field.width, kWordDigits + 1);
        }
    }
    // Reading starts at the given position.
    EXPECT_EQ(read_field("001000 012700", 7).width, 6u);
    EXPECT_EQ(read_field("001000 012700", 7).value, 012700);
    EXPECT_EQ(read_field("001000", 6).width, 0u);
    EXPECT_EQ(read_field("001000", 9).width, 0u);
}

TEST(ListingLine, TrailingWhiteSpaceIsDropped)
{
    EXPECT_EQ(without_trailing_space("  1 001000\r\n"), "  1 001000");
    EXPECT_EQ(without_trailing_space("  1 001000 \t\f\v\n"), "  1 001000");
    EXPECT_EQ(without_trailing_space(" \t\r\n"), "");
    EXPECT_EQ(without_trailing_space("\xA0\xFF"), "\xA0\xFF"); // bytes above 127 are no white space
}

TEST(ListingLine, SymbolTableTitleInAnyCase)
{
    EXPECT_TRUE(starts_symbol_table("Symbol table"));
    EXPECT_TRUE(starts_symbol_table("SYMBOL TABLE"));
    EXPECT_TRUE(starts_symbol_table("symbol tablesque"));
    EXPECT_FALSE(starts_symbol_table(" Symbol table"));
    EXPECT_FALSE(starts_symbol_table("Symbol tabl"));
    EXPECT_FALSE(starts_symbol_table("Symbol_table"));
}

TEST(ListingLine, ErrorLettersOfFlaggedCodeLines)
{
    const struct {
        const char* line;
        std::size_t letters;
    } cases[] = {
        {"Q    18\t000072\t010102", 1},
        {"QA   18\t000072\t010102", 2},
        {"ABDE  1\t001000", 4},
        {"ABDE  1 001000", 0}, // a blank behind the number: a page subtitle
        {"DATA 2 AREAS", 0},
        {"U    20\t002054\t012704", 1},
        {"M\t\t000446 \t\trm.=:$", 1}, // a value of a macro expansion, without line number
        {"M\t\t000446'\t\trm.=:$", 1},
        {"DATA 2 \tAREAS", 0},
        {"ABDEI 1 001000", 0},         // five letters
        {"Q\t000072\t010102", 1},      // no line number: the location is the digit run
        {"Q    18", 0},                // nothing behind the line number
        {"Q    18-", 0},               // the number must be followed by a tab
        {"Q18 001000", 0},             // the letters must be followed by a blank or tab
        {"q    18 001000", 0},         // error letters are capitals
        {"C    18 001000", 0},         // C is no error letter
        {"ADRM\tAddressing modes", 0}, // a title that starts with error letters
        {"DEMO 1\tX", 4},              // ... and one that happens to fit the layout
        {"\fECHO\tMACRO V05.05", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(error_letter_count(c.line), c.letters);
    }
}

TEST(ListingLine, TabsWidenToTheNextMultipleOfEight)
{
    // The column behind each character of the text.
    const auto columns = [](std::string_view text) {
        std::vector<std::size_t> found;
        std::size_t column = 0;
        for (char c : text)
            found.push_back(column = column_behind(c, column));
        return found;
    };
    EXPECT_EQ(columns("\t0\t"), (std::vector<std::size_t>{8, 9, 16}));
    EXPECT_EQ(columns("1234567\tx\t\ty"), (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 24, 25}));
    EXPECT_EQ(columns("12345678\t \t"), (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 24}));
    EXPECT_EQ(columns("\f\v\t"), (std::vector<std::size_t>{1, 2, 8})); // only a tab widens
}

// The number a line begins with is read once, as a field: an operand line's word and the
// location of a line without a number come from it; a line number's end is the end of its
// decimal digits, which 8 and 9 continue.
TEST(ListingLine, TheNumberThatBeginsALineIsReadAsAField)
{
    const struct {
        const char* line;
        std::size_t width;
        long value;
        std::size_t number_end_column;
    } cases[] = {
        {"     22\t000106", 2, 022, 7},
        {"    119\t001000", 2, 011, 7}, // octal as far as the 9, decimal to the tab
        {"\t\t000100", 6, 0100, 22},
        {"\t001020'\t000004", 6, 01020, 14},
        {"  1234567012\t", 8, 0, 12}, // longer than a field takes: no value to use
        {" ABC", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const LineStart start = line_start(c.line);
        EXPECT_EQ(start.number.width, c.width);
        if (c.width <= kWordDigits) {
            EXPECT_EQ(start.number.value, c.value);
        }
        EXPECT_EQ(start.number_end_column(), c.number_end_column);
    }
}

TEST(ListingLine, LineStartsAndWhereTheDataColumnLies)
{
    const struct {
        const char* line;
        std::size_t from; // error letters in front
        std::size_t number_end_column;
        std::size_t column;
        std::optional<std::size_t> position; // of the column
    } cases[] = {
        {"      1                .TITLE", 0, 7, 7, 7},
        {" ABC", 0, 1, 1, 1},
        {"        001020  000004", 0, 14, 7, 8}, // in the leading blanks: the text
        {"\t001020\t000004", 0, 14, 7, 1},       // ... and in a leading tab
        {"     22\t000106\t000001", 0, 7, 7, 7},
        {"     22\t000106\t000001", 0, 7, 8, 8},   // behind a tab at the tab stop
        {"     22\t000106\t000001", 0, 7, 12, 12}, // in the middle of a number
        {"     22\t000106\t000001", 0, 7, 14, 14},
        {"     22\t000106\t000001", 0, 7, 15, 15}, // inside a tab: behind it
        {"     22\t000106\t000001", 0, 7, 16, 15},
        {"     22\t000106\t000001", 0, 7, 22, 21},
        {"     22\t000106\t000001", 0, 7, 23, std::nullopt}, // the line ends before it
        {"  12345 001000", 0, 7, 5, 5},                      // inside the line number
        {"Q    18\t000072\t010102", 1, 7, 7, 7},
        {"Q    18\t000072\t010102", 1, 7, 1, 5}, // the letters read as blanks
        {"Q\t000072\t010102", 1, 14, 7, 2},
        {"  12", 0, 4, 7, std::nullopt},
        {"  12", 0, 4, 4, 4}, // ends at the column
        {"  12\t", 0, 4, 8, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " at column " + std::to_string(c.column));
        const LineStart start = line_start(c.line, c.from);
        EXPECT_EQ(start.number_end_column(), c.number_end_column);
        const auto place = place_of_column(c.line, start, c.column);
        ASSERT_EQ(place.has_value(), c.position.has_value());
        if (place) {
            EXPECT_EQ(place->index, *c.position);
            std::size_t column = 0; // of the character at the place, counted from the line's start
            for (std::size_t i = 0; i < place->index; ++i)
                column = column_behind(c.line[i], column);
            EXPECT_EQ(place->column, column);
        }
    }
}

TEST(ListingLine, ContentsEntries)
{
    const auto contents_entry = [](std::string_view line) { return is_contents_entry(line, line_start(line)); };
    EXPECT_TRUE(contents_entry("    1-   1      Definitions"));
    EXPECT_TRUE(contents_entry("   12-"));
    EXPECT_TRUE(contents_entry("\t12-\t1"));
    EXPECT_FALSE(contents_entry("    1 -   1     Definitions"));
    EXPECT_FALSE(contents_entry("     -1"));
    EXPECT_FALSE(contents_entry("      1 001000  -00010"));
}

TEST(ListingLine, OperandLinesHoldOneWordAndNothingElse)
{
    const struct {
        const char* line;
        std::size_t data_column;
        bool operand;
        long value;
        char mark;
    } cases[] = {
        {"                001234", 7, true, 01234, 0},
        {"                000100'", 7, true, 0100, '\''},
        {"                000000G", 7, true, 0, 'G'},
        {"                000006C", 7, true, 6, 'C'},
        {"                000006X", 7, false, 0, 0},
        {"                000006''", 7, false, 0, 0},
        {"                000006' ", 7, false, 0, 0},
        {"                00123", 7, false, 0, 0},
        {"                0012345", 7, false, 0, 0},
        {"                001238", 7, false, 0, 0},
        {"                -01234", 7, false, 0, 0},
        {"        001020  000004", 7, false, 0, 0},
        {" 123456", 7, false, 0, 0},      // a line number ending at the data column
        {" 123456", 0, true, 0123456, 0}, // before the data column is fixed
        {"  123456", 7, true, 0123456, 0},
        {"\t\t001234", 7, true, 01234, 0},
        {"\t001234", 14, false, 0, 0}, // the digits end at column 14
        {"\t001234", 7, true, 01234, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto operand = operand_line(c.line, line_start(c.line), c.data_column);
        ASSERT_EQ(operand.has_value(), c.operand);
        if (operand) {
            EXPECT_EQ(operand->value, c.value);
            EXPECT_EQ(operand->mark, c.mark);
        }
    }
}

TEST(ListingLine, StatementsAfterLabelDefinitions)
{
    const struct {
        const char* text;
        std::size_t statement;
        std::size_t run_end; // of the label characters at the statement
    } cases[] = {
        {"MOV     R0,R1", 0, 3},
        {"   START:  MOV R0,R1", 11, 14},
        {"A:: B: MOV R0,R1", 7, 10},
        {"10$:    MOV R0,R1", 8, 11},
        {"$:MOV", 2, 5},
        {"START:", 6, 6},
        {"TEXT:   .BYTE 1,2", 8, 13},
        {"; comment", 0, 0},
        {"LOOP: ; comment", 6, 6},
        {"", 0, 0},
        {"X = 5", 0, 1},
        {"x_1:    y = 5", 8, 9},
        {"A_B", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t run_end = 0;
        EXPECT_EQ(statement_start(c.text, 0, run_end), c.statement);
        EXPECT_EQ(run_end, c.run_end);
    }
}

TEST(ListingLine, LabelCharacters)
{
    const std::string text = "Loop.$9:x";
    EXPECT_EQ(label_run_end(text, 0), 7u);
    EXPECT_EQ(label_run_end("\xC4X:", 0), 0u);
    EXPECT_EQ(label_run_end("A-B", 0), 1u);
    EXPECT_EQ(label_run_end("START:  MOV R0,R1", 0), 5u);
    EXPECT_EQ(label_run_end("\tLONGLABEL.$123456789: .WORD 1", 1), 21u);
    EXPECT_EQ(label_run_end("ABCDEFGHIJKLMNOP", 0), 16u);
    EXPECT_EQ(label_run_end("ABCDEFG\x80IJKLMNOP", 0), 7u);

    // Every byte ends a run, or not, as its class says, at every place of a run of 40
    // characters in lines of every length from 1 to 40.
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<char>(byte);
        for (std::size_t at = 0; at < 40; ++at) {
            std::string line(40, at % 2 == 0 ? 'q' : '7');
            line[at] = c;
            for (std::size_t length = at + 1; length <= line.size(); ++length) {
                const std::string_view cut(line.data(), length);
                ASSERT_EQ(label_run_end(cut, 0), is_label_char(c) ? length : at) << byte << " at " << at;
            }
        }
    }
}

// The classes are looked up in a table; each must be the class it names, for every byte.
TEST(ListingLine, CharacterClassesOfEveryByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        const auto c = static_cast<char>(byte);
        SCOPED_TRACE(byte);
        EXPECT_EQ(is_space(c), std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos);
        EXPECT_EQ(is_blank_or_tab(c), c == ' ' || c == '\t');
        EXPECT_EQ(is_decimal_digit(c), c >= '0' && c <= '9');
        EXPECT_EQ(is_label_char(c),
                  (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$' || c == '.');
        EXPECT_EQ(is_relocation_mark(c), c == '\'' || c == 'G' || c == 'C');
        EXPECT_EQ(in_class(c, kSymbolChar), is_label_char(c) || c == '_');
        EXPECT_EQ(in_class(c, kDataStatementStart),
                  (c >= '0' && c <= '9') || std::string_view(".;+-<'\"^").find(c) != std::string_view::npos);
    }
}

} // namespace
