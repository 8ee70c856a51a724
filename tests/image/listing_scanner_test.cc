#include "image/listing_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using Kind = ScannedLine::Kind;

// What the scanner read from a line, written out so that a table can say it.
std::string read_out(const ScannedLine& line)
{
    std::string text;
    switch (line.kind) {
    case Kind::kNothing:
        return "nothing";
    case Kind::kSymbolTable:
        return "symbol table";
    case Kind::kOperandWord:
        return "operand " + std::to_string(line.value) + (line.mark != 0 ? std::string(1, line.mark) : "");
    case Kind::kCodeLine:
        text = "code at " + std::to_string(line.value);
        break;
    case Kind::kNoLocation:
        text = "no location";
        break;
    case Kind::kValue:
        text = "value " + std::to_string(line.value) + (line.mark != 0 ? std::string(1, line.mark) : "");
        break;
    case Kind::kUnlocatedWords:
        text = "unlocated";
        break;
    case Kind::kErrorLine:
        return "error in " + std::string(line.error_source);
    }
    for (std::size_t i = 0; i < line.field_count && line.kind != Kind::kUnlocatedWords; ++i) {
        text += (line.fields[i].width == 6 ? " w" : " b") + std::to_string(line.fields[i].value);
        if (line.fields[i].mark != 0)
            text += line.fields[i].mark;
    }
    if (line.kind == Kind::kUnlocatedWords)
        text += " " + std::to_string(line.field_count);
    if (line.label)
        text += " label " + std::string(*line.label);
    if (line.kind == Kind::kCodeLine && line.operands.count != 0)
        text += " operands " + std::to_string(line.operands.count);
    if (line.effects.moves_location)
        text += " moves";
    if (line.listed_value)
        text += " listing " + std::to_string(line.listed_value->value);
    if (line.flagged)
        text += " flagged";
    return text;
}

// Each case is read by a scanner that has read the case's first line before it, which fixes
// the data column as a listing's first code line does.
struct ScanCase {
    const char* first;
    const char* line;
    const char* read;
};

TEST(ListingScanner, ReadsEachShapeOfLine)
{
    const char* const wide = "      1\t\t\t\t.TITLE\tECHO";                                  // data column 7
    const char* const cross = "       1                                        .TITLE ECHO"; // 8
    const ScanCase cases[] = {
        // DEC's wide layout, tabs at their stops.
        {wide, "      1\t001000\t012706 \t001000 \tSTART:\tMOV\t#START,SP",
         "code at 512 w5574 w512 label START operands 1"},
        {wide, "      2\t001004\t105767 \t176550 \tWAIT:\tTSTB\tRCSR",
         "code at 516 w35831 w64872 label WAIT operands 1"},
        {wide, "      5\t001024\t   110 \t   151 \t   041 \tMSG:\t.ASCIZ\t/Hi!/", "code at 532 b72 b105 b33 label MSG"},
        {wide, "       \t001027\t   000", "code at 535 b0"},
        {wide, "\t001020\t000004 \t000005", "code at 528 w4 w5"},
        {wide, "      2\t\t177560 \tRCSR\t=\t177560", "value 65392"},
        {wide, "      7\t\t001000 \t\t.END\tSTART", "value 512 moves"},
        {wide, "      4\t\t001000 \t\t.=\t1000", "value 512 moves"},
        {wide, "      3\t000000\t\t\t.ASECT", "code at 0 moves"},
        {wide, "Q     6\t001030\t010102 \t\t\tMOV\tR1,R2,R3", "code at 536 w4162 flagged"},
        {wide, "      9\t012700 \t000101 \t\tMOV\t#101,R0", "unlocated 2"},
        {wide, "      9\t\t000006'\tNEXT\t=\tLOOP+6", "value 6'"},
        {wide, "      8\t001000\t000001'\t000002G\t000003C\t.WORD\tA,B,C", "code at 512 w1' w2G w3C"},
        {wide, "      8\t\t\t\tSTART:", "no location label START"},
        {wide, "    1-   1\tDefinitions", "nothing"},
        {wide, "\fECHO\tMACRO V05.05  Page 2", "nothing"},
        {wide, "DATA 2 AREAS", "nothing"}, // a subtitle: blanks, not a tab, behind the number
        {wide, "Symbol table", "symbol table"},
        {wide, " Symbol table", "no location"},
        // DEC's teletype layout: operand words on lines of their own.
        {wide, "\t\t001000", "operand 512"},
        {wide, "\t\t177560'", "operand 65392'"},
        {wide, "\t\t177560''", "code at 65392"}, // two marks: no operand line
        // The cross-assembler's blanks: the statement tells a value from a location.
        {cross, "       2 001000 012706  001000'         START:  MOV #START,SP",
         "code at 512 w5574 w512' label START operands 1"},
        {cross, "       5 001012 000001  000002  000003  TAB:    .WORD 1,2,3", "code at 522 w1 w2 w3 label TAB"},
        {cross, "         001020 000004", "code at 528 w4"},
        {cross, "       6 001022    110     151     041  MSG:    .ASCIZ /Hi!/", "code at 530 b72 b105 b33 label MSG"},
        {cross, "       3        177560                  RCSR = 177560", "value 65392"},
        {cross, "       4        000001                  .IF EQ 0", "value 1"},
        {cross, "       9 001000                 10$:    MOV R0,R1", "code at 512"},
        {cross, "       9 001000    100$:                MOV R0,R1", "code at 512"},
        {cross, "       9 001000 0001                   MOV R0,R1", "code at 512"},
        {cross, "echo.mac:4: ***ERROR Invalid addressing mode", "error in echo.mac:4"},
        {cross, "exec.m11:12->ALWAYS:3: ***ERROR .WORD on odd boundary", "error in exec.m11:12->ALWAYS:3"},
        {cross, "title: ***ERROR", "nothing"},
        {cross, "prog.mac:25: see ***ERROR", "nothing"},
        {cross, "       7 001000 -00010", "code at 512"}, // a field has no sign
        {cross, "       7 -00010 000001", "no location"},
        {cross, "     12", "nothing"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.line);
        ListingScanner scanner;
        ScannedLine line;
        const std::string first = std::string(c.first) + "\n";
        scanner.scan(first, line);
        const std::string text = std::string(c.line) + "\r\n";
        scanner.scan(text, line);
        EXPECT_EQ(read_out(line), c.read);
    }
}

// The first line that begins with a blank or tab fixes the data column, whatever later lines
// look like: the same code line reads differently behind another first line.
TEST(ListingScanner, TheFirstLineFixesTheDataColumn)
{
    const std::string code = "      1 001000 000001\n";
    const std::pair<std::string, std::string> cases[] = {
        {"      9\n", "code at 512 w1"},
        {" ABC\n", "no location"},       // at column 1: the line number is read as the location
        {"        10\n", "no location"}, // at column 10: inside the location
    };
    for (const auto& [first, read] : cases) {
        SCOPED_TRACE(first);
        ListingScanner scanner;
        ScannedLine line;
        scanner.scan(first, line);
        scanner.scan(code, line);
        EXPECT_EQ(read_out(line), read);
    }
}

// The teletype layout's one field column is known by its own shapes only: a line of blanks
// and one number in a cross-assembler's listing leaves its three field columns alone.
TEST(ListingScanner, OneFieldColumnForTheTeletypeLayoutOnly)
{
    const auto read_after = [](const std::vector<std::string>& before, const std::string& text) {
        ListingScanner scanner;
        ScannedLine line;
        for (const std::string& earlier : before)
            scanner.scan(earlier + "\n", line);
        const std::string piece = text + "\n";
        scanner.scan(piece, line);
        return read_out(line);
    };
    const std::string cross = "       1                                        .TITLE T";
    EXPECT_EQ(read_after({cross, "         001020"}, "       5 001012 000001  000002  000003  TAB:    .WORD 1,2,3"),
              "code at 522 w1 w2 w3 label TAB");
    const std::string dec = "      1\t\t\t\t.TITLE\tT";
    // Behind the one field the source text begins, here with a number.
    EXPECT_EQ(read_after({dec, "\t\t000001"}, "      4\t001012\t000001 \t000002 \tTAB:\t.WORD\t1,2"), "code at 522 w1");
    EXPECT_EQ(read_after({dec}, "      4\t001012\t000001 \t000002 \t\tTAB:\t.WORD\t1,2"),
              "code at 522 w1 w2 label TAB");
}

} // namespace
