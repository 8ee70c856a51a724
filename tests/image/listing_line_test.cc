#include "image/listing_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace listing_line;

TEST(ListingLine, OctalNumbersAreReadExactlyAsStrtolReadsThem)
{
    // Random texts from the characters that matter to a base-8 conversion, plus some that
    // overflow a long; the width is what strtol consumed and the value what it returned.
    const std::string alphabet = " \t\v+-0123456789a'";
    std::mt19937 random(12345);
    std::vector<std::string> texts = {"", "+", "-", "+-1", "- 1", "08", "0x10", "777777", "-077777",
                                      std::string(30, '7'), "-" + std::string(30, '7'),
                                      "1" + std::string(21, '0'), "-1" + std::string(21, '0'),
                                      "77777777777777777777", "-1000000000000000000000"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 10);
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text + "\"");
        char* end = nullptr;
        errno = 0;
        const long expected = std::strtol(text.c_str(), &end, 8);
        const OctalNumber number = read_octal(text, 0);
        ASSERT_EQ(number.width, static_cast<std::size_t>(end - text.c_str()));
        ASSERT_EQ(number.value, expected);
    }
    // Reading starts at the given position.
    EXPECT_EQ(read_octal("001000 012700", 7).width, 6u);
    EXPECT_EQ(read_octal("001000 012700", 7).value, 012700);
}

TEST(ListingLine, TrimmingCutsAtTheFirstNulAndDropsTrailingWhiteSpace)
{
    EXPECT_EQ(trimmed("  1 001000\r\n"), "  1 001000");
    EXPECT_EQ(trimmed("  1 001000 \t\f\v\n"), "  1 001000");
    EXPECT_EQ(trimmed(std::string_view("  1 00\0 1000\n", 13)), "  1 00");
    EXPECT_EQ(trimmed(std::string_view("\0  1", 4)), "");
    EXPECT_EQ(trimmed(" \t\r\n"), "");
    EXPECT_EQ(trimmed("\xA0\xFF"), "\xA0\xFF"); // bytes above 127 are no white space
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
        {"ABDE  1 001000", 4},
        {"ABDEI 1 001000", 0},          // five letters
        {"Q\t000072\t010102", 1},       // no line number: the location is the digit run
        {"Q    18", 0},                  // nothing behind the line number
        {"Q    18-", 0},                 // the number must be followed by a blank or tab
        {"Q18 001000", 0},               // the letters must be followed by a blank or tab
        {"q    18 001000", 0},           // error letters are capitals
        {"C    18 001000", 0},           // C is no error letter
        {"ADRM\tAddressing modes", 0},   // a title that starts with error letters
        {"DEMO 1 X", 4},                 // ... and one that happens to fit the layout
        {"\fECHO\tMACRO V05.05", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(error_letter_count(c.line), c.letters);
    }
}

TEST(ListingLine, TabsWidenToTheNextMultipleOfEight)
{
    std::string out = "stale";
    expand_tabs("\t001020\t000004 \t000005", out);
    EXPECT_EQ(out, "        001020  000004  000005");
    expand_tabs("     22\t000106\t000001 \tWTAB:", out);
    EXPECT_EQ(out, "     22 000106  000001  WTAB:");
    expand_tabs("1234567\tx\t\ty", out);
    EXPECT_EQ(out, "1234567 x               y");
}

TEST(ListingLine, LineNumberEndAndContentsEntries)
{
    EXPECT_EQ(line_number_end("      1                .TITLE"), 7u);
    EXPECT_EQ(line_number_end(" ABC"), 1u);
    EXPECT_EQ(line_number_end("        001020  000004"), 14u);

    EXPECT_TRUE(is_contents_entry("    1-   1      Definitions"));
    EXPECT_TRUE(is_contents_entry("   12-"));
    EXPECT_FALSE(is_contents_entry("    1 -   1     Definitions"));
    EXPECT_FALSE(is_contents_entry("     -1"));
    EXPECT_FALSE(is_contents_entry("      1 001000  -00010"));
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
        {" 123456", 7, false, 0, 0},   // a line number ending at the data column
        {" 123456", 0, true, 0123456, 0}, // before the data column is fixed
        {"  123456", 7, true, 0123456, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto operand = operand_line(c.line, c.data_column);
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
        bool statement;
    } cases[] = {
        {"MOV     R0,R1", true},
        {"   START:  MOV R0,R1", true},
        {"A:: B: MOV R0,R1", true},
        {"10$:    MOV R0,R1", true},
        {"$:MOV", true},
        {"START:", false},
        {"TEXT:   .BYTE 1,2", false},
        {".WORD 1", false},
        {"; comment", false},
        {"LOOP: ; comment", false},
        {"", false},
        {"X = 5", true},
        {"'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(holds_statement(c.text, 0), c.statement);
    }
    EXPECT_FALSE(holds_statement("MOV R0,R1", 9));
}

TEST(ListingLine, LabelCharacters)
{
    const std::string text = "Loop.$9:x";
    EXPECT_EQ(label_run_end(text, 0), 7u);
    EXPECT_EQ(label_run_end("\xC4X:", 0), 0u);
    EXPECT_EQ(label_run_end("A-B", 0), 1u);
}

} // namespace
