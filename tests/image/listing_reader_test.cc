/*
 * Feeds small assembler listings to a ListingReader one line at a time and checks what comes out:
 * the words in the image, the labels in the symbol table and the reader's counts. read_lines
 * drives most tests. It sends each line through listing_read::read_piece, which scans and then
 * stores it, stops at the symbol table heading and copies the counts into a ReadResult once the
 * feeding is over. Scanner, scanned line and reader live for one whole listing, because the data
 * column, a pending label, an open instruction and the current section carry over from line to
 * line. Addresses and words are octal literals, as in the listings, and many tests are tables of
 * cases that run through one loop.
 */
#include "image/listing_reader.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../test_util.h"
#include "tests/image/image_compare.h"
#include "tests/image/listing_read.h"

namespace {

using image_compare::ImageWords;
using image_compare::loaded_words;
using test_util::relative;

// Adds to the shared Outcome what these tests check beyond it. The Outcome owns the image and the
// symbol table that the reader fills, so the results can still be inspected after the reader has
// gone.
struct ReadResult : listing_read::Outcome {
    bool stopped = false;
    bool relocatable_program = false;
    // Counts source lines with an assembler error, not messages: two messages for the same source
    // line make one.
    std::size_t error_lines = 0;
    std::size_t first_error_line = 0;

    // The tests compare the complete map in most places, so a word stored where none belongs fails
    // a test just as a missing word does.
    ImageWords words() const { return loaded_words(*memory); }
    // A missing name gives -1, which no expected location equals. That keeps an absent label apart
    // from one at location 0, such as START in the teletype test.
    std::int32_t label(const std::string& name) const { return symbols.exists(name) ? symbols.get(name) : -1; }
};

// Feeds each line, with its line feed, as one piece.
ReadResult read_lines(const std::vector<std::string>& lines, bool with_table = true)
{
    // Declared before the reader, which is handed the image and the symbol table inside it and
    // writes to them while the lines are fed.
    ReadResult result;
    // Without a table the reader gets a null pointer, and result.symbols then stays empty whatever
    // labels the lines hold.
    ListingReader reader(*result.memory, with_table ? &result.symbols : nullptr);
    ListingScanner scanner;
    ScannedLine scanned;
    std::size_t file_line = 0;
    for (const std::string& line : lines) {
        // File lines count from 1, so an expected line number in a test is the position of the
        // string in its list. The temporary string with the line feed lives until read_piece
        // returns, which covers both the scan and the store.
        if (!listing_read::read_piece(scanner, scanned, reader, line + "\n", ++file_line)) {
            result.stopped = true;
            break;
        }
    }
    // Taken after the loop, whether it ran out of lines or stopped at the symbol table. Operand
    // words still missing at that point must count too: a listing that ends right after MOV
    // #1234,R0 expects one lacking word, though no later line reveals the gap.
    result.take_counts(reader);
    result.relocatable_program = reader.relocatable_program();
    result.error_lines = reader.error_lines();
    result.first_error_line = reader.first_error_line();
    return result;
}

// The cross-assembler's layout: an 8-column line number, then location and fields.
const std::string kFirstLine = "       1                                        .TITLE T";

TEST(ListingReader, WorkedExample)
{
    // START stands on a line without a location and gets 01000 from the next line. The word
    // 177560' at 01006 is the target of a PC-relative operand, so the image holds its distance
    // from the following word: 0177560 - 01010 = 0176550. The bytes 101 and 102 share one word,
    // the first in the low half, which gives 041101. The word at 01012 comes behind the symbol
    // table heading and must not appear.
    const ReadResult r = read_lines({
        "      1                                         .TITLE  DEMO",
        "      2                                 START:",
        "      3 001000  012700  000101                  MOV     #101,R0",
        "      4 001004  105767  177560'         LOOP:   TSTB    177560",
        "      5 001010    101     102           TEXT:   .BYTE   101,102",
        "Symbol table",
        "      6 001012  000001",
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.words(),
              (ImageWords{{01000, 012700}, {01002, 0101}, {01004, 0105767}, {01006, 0176550}, {01010, 041101}}));
    // The size shows that the title, the mnemonics and the text behind the heading gave no labels
    // of their own.
    EXPECT_EQ(r.symbols.size(), 3u);
    EXPECT_EQ(r.label("START"), 01000);
    EXPECT_EQ(r.label("LOOP"), 01004);
    EXPECT_EQ(r.label("TEXT"), 01010);
    EXPECT_EQ(r.overwritten, 0u);
    EXPECT_EQ(r.marked, 0u);
    EXPECT_EQ(r.relocatable, 1u); // the displaced 177560' depends on the link too
    EXPECT_EQ(r.lacking, 0u);
}

TEST(ListingReader, OnlyTheLastPendingLabelWaitsForTheNextLocation)
{
    // B replaces A as the pending label, and the comment line leaves B waiting. The line at 02000
    // then defines two names at once, the pending B and its own C. D and d differ in case and are
    // two symbols, while the second D at 02004 must not move the first.
    const ReadResult r = read_lines({
        kFirstLine,
        "       2                                A:",
        "       3                                B:",
        "       4                                ; a line without location keeps B pending",
        "       5 002000 000001                  C:: .WORD 1",
        "       6 002002                         D: .BLKW 1",
        "       7 002002 000002                  d: .WORD 2",
        "       8 002004 000003                  D: .WORD 3",
        "       9                                LOST:",
        "      10        000005                  X = 5",
    });
    // There is room for one pending label, so A is dropped when B arrives, with no location ever
    // given to it.
    EXPECT_FALSE(r.symbols.exists("A"));
    EXPECT_EQ(r.label("B"), 02000);
    EXPECT_EQ(r.label("C"), 02000);
    EXPECT_EQ(r.label("D"), 02002); // the first definition stays
    EXPECT_EQ(r.label("d"), 02002);
    EXPECT_FALSE(r.symbols.exists("LOST")); // an assignment lists a value, not a location
    EXPECT_FALSE(r.symbols.exists("X"));
    EXPECT_EQ(r.words(), (ImageWords{{02000, 1}, {02002, 2}, {02004, 3}}));
}

TEST(ListingReader, PendingLabelIsLostAtTheSymbolTable)
{
    // The heading is matched in upper case here as well. Had reading gone on behind it, the last
    // line would have given LOST the location 01000 and stored a word.
    const ReadResult r = read_lines(
        {kFirstLine, "       2                                LOST:", "SYMBOL TABLE", "       3 001000 000001"});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.symbols.size(), 0u);
    EXPECT_TRUE(r.words().empty());
}

TEST(ListingReader, WhatALabelRunIs)
{
    // A label starts with a letter here and may go on with letters, digits, '.' and '$'. A number
    // in the source text ends the scan, so 10$ gives no label, and the 000007 behind it does not
    // reach 01014. In 000010X: the letter ends the field without spoiling it: the word 010 is
    // stored and X is still found.
    const ReadResult r = read_lines({
        kFirstLine,
        "       2 001000 000001                  10$: .WORD 1",   // ends the scan: no label
        "       3 001002 000002                  8LOOP: .WORD 2", // 8 and 9 start no label
        "       4 001004 000003                  Loop.$9: .WORD 3",
        "       5 001006 000004                  NOCOLON .WORD 4",
        "       6 001010 000005                  LONG" + std::string(300, 'X') + ": .WORD 5",
        "       7 001012 000006 10$: 000007", // fields behind it are not read
        "       8 001016 000010X:",           // a letter right behind a field
    });
    EXPECT_EQ(r.symbols.size(), 3u);
    EXPECT_EQ(r.label("Loop.$9"), 01004);
    EXPECT_EQ(r.label("LONG" + std::string(300, 'X')), 01010); // recorded whole
    EXPECT_EQ(r.label("X"), 01016);
    EXPECT_EQ(r.words(),
              (ImageWords{{01000, 1}, {01002, 2}, {01004, 3}, {01006, 4}, {01010, 5}, {01012, 6}, {01016, 010}}));
}

// Three digits with '$', '8' or '9' right behind them begin a local label of the source
// text: no byte, and the end of the fields.
TEST(ListingReader, LocalLabelsRightBehindTheFieldsStoreNothing)
{
    // The danger is a source label whose first three digits look like a byte field: 201 in 2018$
    // or 777 in 777$. The line at 01006 must store the byte 110 alone, so that the 151 of the next
    // line fills the other half of the word: 0151 above 0110 makes 064510. In 101X: no '$', '8' or
    // '9' follows the digits, so 101 is a byte and lands at 01022.
    const ReadResult r = read_lines({
        kFirstLine, "       2 001000 005001                  100$:   CLR R1",
        "       3 001002 012700  001000          2018$:  MOV #100$,R0",
        "       4 001006    110                  777$:   .BYTE 110",
        "       5 001007    151 1009$: 000001",                    // nothing behind the label is read
        "       6        001010                  100$:   .BLKW 3", // the end of a block
        "       7 001016\t000001 \t200$:\t.WORD\t1",
        "       8 001020 000002 101X:", // a letter behind a byte keeps it
    });
    EXPECT_EQ(r.words(), (ImageWords{{01000, 005001},
                                     {01002, 012700},
                                     {01004, 001000},
                                     {01006, 064510},
                                     {01016, 1},
                                     {01020, 2},
                                     {01022, 0101}}));
    // Had the 777 of 777$ gone in as a byte at 01007, the 151 listed there by the next line would
    // have changed it and been counted here.
    EXPECT_EQ(r.overwritten, 0u);
    EXPECT_EQ(r.symbols.size(), 1u);
    // The label gets the location that opens its line, 01020, not the address behind the fields,
    // which is 01023.
    EXPECT_EQ(r.label("X"), 01020);
}

TEST(ListingReader, FieldWidthsDecideWhatAFieldIs)
{
    // Six digits make a word or a location and three make a byte; another width ends the line,
    // while the fields before it stay stored. A byte at the odd location 01001 is the high half of
    // the word at 01000, so 377 gives 0177400, and the word behind it goes to 01002. Location
    // 0777776 is the last word of the address space, so the second word of that case has nowhere
    // to go and is dropped.
    const struct {
        const char* name;
        std::string line;
        ImageWords words;
    } cases[] = {
        {"four digits end the line", "001000 000001 1234 000002", {{01000, 1}}},
        {"five digits end the line", "001000 000001 12345 000002", {{01000, 1}}},
        {"seven digits end the line", "001000 000001 0000002 000003", {{01000, 1}}},
        {"a field has no sign", "001000 -00001 +00007", {}},
        {"a sign without a digit reads nothing", "001000 - 000001", {}},
        {"a byte at an odd location is the high half", "001001 377 000001", {{01000, 0177400}, {01002, 1}}},
        {"a byte before the location ends the line", "100 001000 000001", {}},
        {"an apostrophe behind the location ends the line", "001000' 000001", {}},
        {"a signed number is no location", "-00004 000001 000002 000003 000004", {}},
        {"stores past the address space are dropped", "777776 000001 000002", {{0777776, 1}}},
        {"form feed and vertical tab separate fields", "001000\f000001\v000002", {{01000, 1}, {01002, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The title line goes first to fix the data column at 8. Without it the line of the case
        // would fix the column itself, and the case would test two things at once.
        const ReadResult r = read_lines({kFirstLine, "       2 " + c.line});
        EXPECT_EQ(r.words(), c.words);
    }
}

TEST(ListingReader, DataColumnIsFixedOnceByTheFirstCodeLine)
{
    // " ABC" fixes the column at 1, so the line number of every later line is read as a
    // one-digit field that ends the line.
    const ReadResult shifted = read_lines({" ABC", "       2 001000 000001"});
    // The line " ABC" is the first code line and the column does not move afterwards, so even a
    // well-formed line stores nothing.
    EXPECT_TRUE(shifted.words().empty());

    // Page headers, blank lines and contents entries fix nothing; neither does an operand line.
    const ReadResult r = read_lines({
        "\rECHO\tMACRO V05.05",
        "Table of contents",
        "",
        "    1-   1\tDefinitions",
        "\t\t000777",
        "\fECHO\tMACRO V05.05  Page 1",
        "      1\t001000\t000001",
        "      2\t001002\t000002",
    });
    // The word 000777 is missing on purpose: it is an operand line that comes before any code
    // line, so there is no location for it to follow.
    EXPECT_EQ(r.words(), (ImageWords{{01000, 1}, {01002, 2}}));
}

TEST(ListingReader, LinesThatEndBeforeTheDataColumnAreSkipped)
{
    // 016767 has two PC-relative operands and so waits for two words. They arrive on operand
    // lines, with short lines in between that must neither end the instruction nor use up an
    // address. The first becomes 0100 - 01004 = 0177074 at 01002, in 16 bits, and the second
    // follows at 01004.
    const ReadResult r = read_lines({
        "       1 001000 016767                  MOV X,Y",
        "   ",         // nothing but white space
        "  12",        // ends before the data column
        "\t\t000100'", // still the operand of the first line
        "       4",    // ends at the data column: scanned, has no location
        "\t\t000200'", // and the instruction stays open across it
    });
    EXPECT_EQ(r.words(), (ImageWords{{01000, 016767}, {01002, relative(0100, 01002)}, {01004, relative(0200, 01004)}}));
}

TEST(ListingReader, DecWideLayoutIsReadInColumns)
{
    // The .WORD with five values spans two rows: three words from 0106 end at 0112, and the row
    // behind the tab goes on at 0114 with its own location. Error letters may stand before the
    // line number or in place of it, as in "AQ", and must not shift the fields that follow.
    const ReadResult r = read_lines({
        "      1\t\t\t\t\t\t.TITLE\tWTAB",
        "     22\t000106\t000001 \t000002 \t000003 \tWTAB:\t.WORD\t1,2,3,4,5",
        "\t000114\t000004 \t000005",
        "       \t000120\t   101 \t   102",
        "Q    23\t000122\t010102 \t\t\t\tMOV\tR1,R2,R3",
        "QA   24\t000124\t010203 \t\t\t\tMOV\tR2,R3,R4",
        "AQ\t000126\t000007",
    });
    EXPECT_EQ(r.words(), (ImageWords{{0106, 1},
                                     {0110, 2},
                                     {0112, 3},
                                     {0114, 4},
                                     {0116, 5},
                                     {0120, 041101},
                                     {0122, 010102},
                                     {0124, 010203},
                                     {0126, 7}}));
    // The name also appears in the title, but only the run that ends with a colon counts as a
    // label.
    EXPECT_EQ(r.label("WTAB"), 0106);
}

// The rows that continue a line of DEC's wide layout, behind a tab or blanks and a tab, and
// the lines that only look like them.
TEST(ListingReader, ContinuationRowsOfTheWideLayout)
{
    // MOV X,Y takes two operand words and this line shows one, at 0110. The word for 0112 is left
    // open, so that the line under test can either fill it or leave it lacking.
    const std::string first = "     22\t000106\t016767 \t000002 \tA:\tMOV\tX,Y";
    const struct {
        const char* name;
        std::string line;
        ImageWords words; // behind the first line's
        // Tells the two readings of a row apart. As an operand line, 000114 is the missing word
        // for 0112 and nothing is lacking; as a continuation row it is a location, the words go to
        // 0114, and 0112 remains as one lacking word. With a mark the operand becomes a
        // displacement, 0114 - 0114 = 0.
        std::size_t lacking;
    } cases[] = {
        {"behind a tab", "\t000114\t000004 \t   005", {{0114, 4}, {0116, 5}}, 1},
        {"behind blanks and a tab", "       \t000114\t000004", {{0114, 4}}, 1},
        {"behind one blank and a tab", " \t000114\t000004", {{0114, 4}}, 1},
        {"behind eight blanks, where the tab reaches further", "        \t000114\t000004", {{0114, 4}}, 1},
        {"a blank behind the tab", "\t 000114\t000004", {{0114, 4}}, 1},
        {"an operand line", "\t000114", {{0112, 0114}}, 0},
        {"an operand line with a mark", "\t000114'", {{0112, relative(0114, 0112)}}, 0},
        {"the shortest row", "\t000114\t000004", {{0114, 4}}, 1},
        {"a row that lists a value", "\t000114\t000004 \tX = 4", {}, 1},
        {"a row with a label", "\t000114\t000004 \tB:\t.WORD\t4", {{0114, 4}}, 1},
        {"a row whose source begins with a number", "\t000114\t000004 \t1$:", {{0114, 4}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read_lines({first, c.line});
        // The words of the first line are stored in every case. The case's words are added to
        // them, and since none of them lies at 0106 or 0110, insert drops nothing.
        ImageWords expected{{0106, 016767}, {0110, 2}};
        expected.insert(c.words.begin(), c.words.end());
        EXPECT_EQ(r.words(), expected);
        EXPECT_EQ(r.lacking, c.lacking);
    }
}

// Which apostrophe fields are PC-relative displacements, line by line at 01000.
TEST(ListingReader, ApostropheDisplacesOnlyPcRelativeIndexWords)
{
    // A marked word is displaced when two things hold: the source text names an instruction, and
    // the operand that owns the word has mode 67 or 77, indexed on the PC. 016700 has 67 as its
    // source and qualifies; 012700 (27), 005037 (37) and 016100 (61) do not. Operands take their
    // words in order, so in 012767 the first word is the immediate value and the second, at 01004,
    // is the displacement. MARK 67 and 170067 end in the same digits, but these are no operand.
    const struct {
        const char* name;
        std::string fields_and_source;
        std::vector<std::uint16_t> words; // at 01002, 01004
    } cases[] = {
        {"relative source", "016700  000100'         MOV X,R0", {relative(0100, 01002)}},
        {"relative deferred", "017700  000100'         MOV @X,R0", {relative(0100, 01002)}},
        {"relative to a device", "105767  177560'         TSTB 177560", {0176554}},
        {"immediate", "012700  000100'         MOV #X,R0", {0100}},
        {"absolute", "005037  000100'         CLR @#X", {0100}},
        {"index on another register", "016100  000100'         MOV X(R1),R0", {0100}},
        {"immediate source, relative destination", "012767  000001  000100'  MOV #1,X", {1, relative(0100, 01004)}},
        {"two relative operands", "016767  000100' 000200' MOV X,Y", {relative(0100, 01002), relative(0200, 01004)}},
        {"relative source, absolute destination", "016737  000100' 000200' MOV X,@#Y", {relative(0100, 01002), 0200}},
        {"JMP", "000167  000100'         JMP X", {relative(0100, 01002)}},
        {"JSR", "004767  000100'         JSR PC,X", {relative(0100, 01002)}},
        {"EIS", "070067  000100'         MUL X,R0", {relative(0100, 01002)}},
        {"XOR", "074067  000100'         XOR R0,X", {relative(0100, 01002)}},
        {"floating point", "172467  000100'         LDF X,AC0", {relative(0100, 01002)}},
        {"no operand: 170000-170077", "170067  000100'         CFCC", {0100}},
        {"no operand: branch", "000401  000100'         BR .+4", {0100}},
        {"no operand: MARK", "006467  000100'         MARK 67", {0100}},
        {"G is not displaced", "016700  000100G         MOV X,R0", {0100}},
        {"lower-case source", "016700  000100'         mov x,r0", {relative(0100, 01002)}},
        {"behind a label", "016700  000100'         LOOP:   MOV X,R0", {relative(0100, 01002)}},
        {"behind a local label", "016700  000100'         10$:    MOV X,R0", {relative(0100, 01002)}},
        {"word directive", "016767  000100'         .WORD 16767,X", {0100}},
        {"comment", "016767  000100'         ; patched", {0100}},
        {"label only", "016767  000100'         X:", {0100}},
        {"no source text", "016767  000100'", {0100}},
        {"behind a three-digit local label",
         "016767  000100' 000200' 100$:   MOV X,Y",
         {relative(0100, 01002), relative(0200, 01004)}},
        {"data behind a local label", "016767  000100'         2018$:  .WORD 16767,X", {0100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read_lines({kFirstLine, "       2 001000 " + c.fields_and_source});
        const ImageWords words = r.words();
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            // The words start behind the instruction at 01000. Its own value is not compared in
            // this loop.
            const long address = 01002 + 2 * static_cast<long>(i);
            // Stops the test for a missing word, because at() on the next line would throw for a
            // key that is not in the map.
            ASSERT_EQ(words.count(address), 1u) << "address " << address;
            EXPECT_EQ(words.at(address), c.words[i]) << "address " << address;
        }
        // Every word marked ' depends on the link, displaced or not.
        EXPECT_EQ(r.relocatable,
                  static_cast<std::size_t>(std::count(c.fields_and_source.begin(), c.fields_and_source.end(), '\'')));
    }
    // In an .ASECT the displacements are right, up to the next .CSECT or .PSECT; words
    // marked ' and stored as listed count there too.
    const ReadResult absolute = read_lines(
        {kFirstLine, "       2 000000                         .ASECT",
         "       3 001000 016700  000100'         MOV X,R0", "       4 001004 012700  000100'         MOV #X,R0",
         "       5 000000                         .PSECT CODE", "       6 000000 016700  000100'         MOV X,R0"});
    // Three words carry the mark. The displacement at 01002 lies in the absolute section and is
    // final, so it does not count. The immediate #X is stored as listed and counts even there, and
    // the displacement behind .PSECT CODE counts because its section can still move.
    EXPECT_EQ(absolute.relocatable, 2u);
    // Bytes are stored as listed, whatever the instruction.
    const ReadResult bytes = read_lines({kFirstLine, "       2 001000    101'    102'         .BYTE X,Y"});
    // Both bytes go into one word, the first in the low half: 0102 above 0101 is 041101. Each byte
    // with a mark is counted by itself, which gives two for this single word.
    EXPECT_EQ(bytes.words(), (ImageWords{{01000, 041101}}));
    EXPECT_EQ(bytes.relocatable, 2u);

    // The instruction is the line's first word field, even behind a byte; the fields after
    // it are its extension words.
    const ReadResult mixed = read_lines({kFirstLine, "       2 001001 101 000167 105767'  B"});
    // The byte 101 at 01001 fills the high half of 01000 and gives 040400. 000167 is then the
    // instruction, and 105767, though it looks like one too, is its extension word: 0105767 -
    // 01006 = 0104761.
    EXPECT_EQ(mixed.words(), (ImageWords{{01000, 040400}, {01002, 0167}, {01004, relative(0105767, 01004)}}));
}

TEST(ListingReader, TeletypeOperandLinesFollowTheirInstructionAcrossAPageBreak)
{
    // The first MOV gets its second operand behind a form feed, a subtitle and a blank line, so
    // page headings must leave the instruction open. Operand lines carry no location: they take
    // the next address in turn, here 02 and then 04. Behind .WORD they continue data, so 000077'
    // is stored as listed at 032, and 000123 passes the .EVEN line to land at 034.
    const ReadResult r = read_lines({
        "      1\t\t\t\t.TITLE\tTTM",
        "      2\t000000\t016767 \tSTART:\tMOV\tX,Y",
        "\t\t000100'",
        "\fTTM\tMACRO V05.05  Page 1-1",
        "Subtitle",
        "",
        "\t\t000200'",
        "      3\t000006\t012737 \t\tMOV\t#X,@#Y",
        "\t\t000100'",
        "\t\t000200'",
        "      4\t000014\t004767 \t\tJSR\tPC,EXT",
        "\t\t000000G",
        "      5\t000020\t016737 \tMOV\tX,@#Y",
        "\t\t000100'",
        "\t\t000200'",
        "      6\t000026\t000001 \tW:\t.WORD\t1,X",
        "\t000030\t000100'",
        "\t\t000077'", // continues a line without instruction
        "      7\t\t\t\t.EVEN",
        "\t\t000123", // continues across the line without location
    });
    EXPECT_EQ(r.words(), (ImageWords{{0, 016767},
                                     {02, relative(0100, 02)},
                                     {04, relative(0200, 04)},
                                     {06, 012737},
                                     {010, 0100},
                                     {012, 0200},
                                     {014, 004767},
                                     {016, 0},
                                     {020, 016737},
                                     {022, relative(0100, 022)},
                                     {024, 0200},
                                     {026, 1},
                                     {030, 0100},
                                     {032, 077},
                                     {034, 0123}}));
    EXPECT_EQ(r.label("START"), 0);
    EXPECT_EQ(r.label("W"), 026);
    EXPECT_EQ(r.marked, 1u);
    // Eight words carry the apostrophe. The one word with G is counted in marked and not here.
    EXPECT_EQ(r.relocatable, 8u);
    EXPECT_EQ(r.lacking, 0u);
}

// Behind a line without location they continue the line before, as behind a value line.
TEST(ListingReader, OperandLinesBeforeAnyCodeLineAreDropped)
{
    // 000100 has no earlier location to follow and stores nothing. 000002 lands at 01002, right
    // behind the word stored at 01000.
    const ReadResult r = read_lines({"\t\t000100", "      1\t001000\t000001", "     2\t\t\t\t.EVEN", "\t\t000002"});
    EXPECT_EQ(r.words(), (ImageWords{{01000, 1}, {01002, 2}}));
}

TEST(ListingReader, CountsTheWordsThatLaterStoresChange)
{
    // A store counts when it changes a byte that an earlier store wrote, and the count is in
    // words. Filling the untouched half of a word is no change, and neither is writing the same
    // value: 040400 at 0 repeats the 101 already held in byte 1. In the case with a location set
    // back, the word at 01002 is listed again as 2, so only 01004, going from 3 to 4, is counted.
    const struct {
        const char* name;
        std::vector<std::string> lines; // behind the line number
        std::size_t overwritten;
        // The lowest address, not the earliest change: in the case with three changed words 010
        // changes before 0, yet 0 is expected.
        long first;
    } cases[] = {
        {"filling the other half of a word", {"000000    101", "000001    102"}, 0, 0},
        {"the value the word holds", {"000000 000001  000002", "000000 000001", "000001 000"}, 0, 0},
        {"the value a byte holds", {"000001    101", "000000 040400"}, 0, 0},
        {"a word counts once, however many bytes change",
         {"000000 000001", "000000 000002", "000001    003", "000000    004"},
         1,
         0},
        {"a changed byte in a word that keeps its other byte", {"000000 000402", "000000    003"}, 1, 0},
        {"the lowest word is named, not the first changed",
         {"000010 000001  000002", "000000 000003", "000010 000004  000005", "000000 000006"},
         3,
         0},
        {"a location set back", {"001000 000001  000002  000003", "001002 000002  000004"}, 1, 01004},
        {"a word at an odd location rewrites the word below", {"001000 000001", "001001 000002"}, 1, 01000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = {kFirstLine};
        for (const std::string& line : c.lines)
            lines.push_back("       2 " + line);
        const ReadResult r = read_lines(lines);
        EXPECT_EQ(r.overwritten, c.overwritten);
        // With nothing overwritten there is no address to name. Since 0 is also a real location,
        // the count has to be looked at first.
        if (c.overwritten != 0) {
            EXPECT_EQ(r.first_overwritten, c.first);
        }
    }
}

TEST(ListingReader, CountsLinkerMarksOfWordsAndBytes)
{
    // G and C both count as linker marks, on a word, on a byte and on an operand line: 000002G,
    // 000004C, 106C and 000000G make four.
    const ReadResult r = read_lines({
        kFirstLine,
        "       2 000002 000001  000002G         .WORD 1,X",
        "       3 000000 000003  000004C         .WORD 3,Y",
        "       4 000006    106C                 .BYTE Z",
        "       5 000010 004767                  JSR PC,X",
        "\t\t000000G",
    });
    EXPECT_EQ(r.marked, 4u);
    EXPECT_EQ(r.relocatable, 0u);
}

// Operand words of an instruction that neither its line nor operand lines behind it show,
// because the listing hides binary extensions.
TEST(ListingReader, CountsTheOperandWordsTheListingLacks)
{
    // The number of words an instruction needs follows from its operand modes, and what the
    // listing shows is taken off. Without operand lines MOV #1234,R0 lacks one word and MOV
    // #5,@#177566 two, three together. MOV (PC)+,R2 has the same code as an immediate MOV, but the
    // .WORD line at 01002 supplies its word, so nothing is lacking.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::size_t lacking;
    } cases[] = {
        {"teletype, all operand lines",
         {"      1\t001000\t012737 \t\tMOV\t#5,@#177566", "\t\t000005", "\t\t177566",
          "      2\t001006\t000240 \t\tNOP"},
         0},
        {"teletype without operand lines",
         {"      1\t001000\t012700 \tSTART:\tMOV\t#1234,R0", "      2\t001004\t012737 \t\tMOV\t#5,@#177566",
          "      3\t001012\t000240 \t\tNOP"},
         3},
        {"teletype, one operand line of two",
         {"      1\t001000\t016767 \t\tMOV\tX,Y", "\t\t000100", "      2\t001006\t000240 \t\tNOP"},
         1},
        {"the listing ends after the instruction", {"      1\t001000\t012700 \t\tMOV\t#1234,R0"}, 1},
        {"the symbol table follows the instruction",
         {"      1\t001000\t012700 \t\tMOV\t#1234,R0", "Symbol table", "      2\t001004\t000240"},
         1},
        {"an instruction stays open across a line without location",
         {"      1\t001000\t016701 \t\tMOV\tBUF,R1", "      2\t\t\t\t.EVEN", "      3\t001004\t\tBUF:\t.BLKW\t1"},
         1},
        {"cross-assembler line without its word",
         {"       1 001000 012700                  MOV #1,R0", "       2 001004 000240                  NOP"},
         1},
        {"MOV (PC)+,R2 and a .WORD line where its operand goes",
         {"       1 001000 012702                  MOV (PC)+,R2", "       2 001002 000100                  .WORD 100",
          "       3 001004 000240                  NOP"},
         0},
        {"a data word is no instruction",
         {"       1 001000 012700                  .WORD 12700", "       2 001004 000240                  NOP"},
         0},
        {"an instruction without operands",
         {"       1 001000 000401                  BR .+4", "       2 001004 000240                  NOP"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read_lines(c.lines);
        EXPECT_EQ(r.lacking, c.lacking);
    }
}

TEST(ListingReader, SymbolTableStopsOnlyInTheFirstColumn)
{
    // The blank before the first heading makes it ordinary text, so the word at 01000 is still
    // read. The second heading starts in the first column and stops the read in spite of its mixed
    // case.
    const ReadResult r =
        read_lines({kFirstLine, " Symbol table", "       2 001000 000001", "symbol TABLE", "       3 001002 000002"});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.words(), (ImageWords{{01000, 1}}));
}

TEST(ListingReader, HostileBytesNeitherCrashNorConfuse)
{
    using namespace std::string_literals;
    // The pieces carry their own line ends and NULs, so this test drives scanner and reader itself
    // instead of calling read_lines.
    ReadResult r;
    ListingReader reader(*r.memory, &r.symbols);
    ListingScanner scanner;
    ScannedLine scanned;
    // The s suffix keeps the characters behind a NUL in the string; a plain literal would be cut
    // there before read_piece saw it. read_piece makes that cut itself, so the 000002 and the X:
    // of the second piece are lost, and the piece that begins with a NUL is scanned as empty.
    const std::string pieces[] = {
        kFirstLine + "\r\n",
        "       2 001000 000001 \0 000002 X:\r\n"s,
        "       3 001002 000003  \xC4X: \xFF\xFE\r\n",
        "       4 001004 000004  L\xC4: \r\n",
        "\0       5 001006 000005\n"s,
        "\x80\x81\x82       6 001010 000006\r\n",
        "       7 001012 000007\r\r\r\n",
    };
    // True for each piece: none of these bytes may be taken for the heading of the symbol table.
    for (const std::string& piece : pieces)
        EXPECT_TRUE(listing_read::read_piece(scanner, scanned, reader, piece));
    // 01006 is absent because its piece begins with a NUL, 01010 because the bytes before its line
    // number are not blanks. A byte outside ASCII in a name or before it prevents the label, but
    // the word listed on that line is stored.
    EXPECT_EQ(r.words(), (ImageWords{{01000, 1}, {01002, 3}, {01004, 4}, {01012, 7}}));
    EXPECT_EQ(r.symbols.size(), 0u);
}

TEST(ListingReader, WithoutATableTheImageIsFilledAllTheSame)
{
    // Both ways to define a label are present, the pending A and the B on the code line, so both
    // must cope with having no table.
    const ReadResult r =
        read_lines({kFirstLine,
                    "       2                                A:", "       3 001000 000001                  B: .WORD 1"},
                   false);
    EXPECT_EQ(r.words(), (ImageWords{{01000, 1}}));
    EXPECT_EQ(r.symbols.size(), 0u);
}

// What the listing shows of its program, and what it hides: values in the word column,
// words without their locations, bytes between two locations that no line lists.
TEST(ListingReader, ValuesHiddenBytesAndUnlocatedWords)
{
    // Starts the DEC cases: the title line fixes the data column before a line with a location or
    // a value appears.
    const std::string dec = "      1\t\t\t\t.TITLE\tT";
    const struct {
        const char* name;
        std::vector<std::string> lines;
        ImageWords words;
        // hidden counts bytes between the end of what one line lists and the next location. The
        // macro call at 01004 shows no words and the next line is at 01012, so six bytes are
        // hidden from 01004 on, and the call's own line, the third, is named. The .BYTE row lists
        // three bytes from 01000, so 01003 to 01005 are hidden. A gap made by .=.+10, or the
        // single byte that .EVEN pads, does not count. unlocated counts words listed with no
        // location, which cannot be stored.
        std::size_t hidden, hidden_line, unlocated;
        long first_hidden;
    } cases[] = {
        {"a macro call without its expansion",
         {dec, "      2\t001000\t012700 \t000001 \t\tMOV\t#1,R0", "      3\t001004\t\t\t\tTWOW\t7,R5",
          "      4\t001012\t000000 \t\t\tHALT"},
         {{01000, 012700}, {01002, 1}, {01012, 0}},
         6,
         3,
         0,
         01004},
        {".NLIST BIN", {dec, "      2\t001000\t\t\t\tMOV\t#1,R0", "      3\t001004\t\t\t\tHALT"}, {}, 4, 2, 0, 01000},
        {".NLIST LOC",
         {dec, "      2\t012702 \t000011 \t\t\tMOV\t#11,R2", "      3\t000000 \t\t\t\tHALT"},
         {},
         0,
         0,
         3,
         0},
        {"a .BYTE row cut short",
         {dec, "      2\t001000\t   001 \t   002 \t   003 \tB:\t.BYTE\t1,2,3,4,5",
          "      3\t001006\t000000 \t\t\tHALT"},
         {{01000, 01001}, {01002, 3}, {01006, 0}},
         3,
         2,
         0,
         01003},
        {"a plain and a labelled assignment",
         {dec, "      2\t\t177560 \tRCSR\t=\t177560", "      3\t001000\t000005 \tX:\tY\t=\t5",
          "      4\t001000\t000001 \t\t\t.WORD\t1"},
         {{01000, 1}},
         0,
         0,
         0,
         0},
        {"the cross-assembler's values and .BLKW",
         {"       1                                .TITLE T", "       2        000060                  ttvect\t=60",
          "       3 007000                         STACK = 7000",
          "       4        002000                  stack:\t.blkw\t3",
          "       5 002006 000001                  .word 1"},
         {{02006, 1}},
         0,
         0,
         0,
         0},
        {"an assignment to a name with an underscore",
         {"       1                                .TITLE T",
          "       3 001000 012700  000005          start:  mov #5,r0",
          "       4        000006                  lk_pri = 6", "       5 001004 000000                          halt"},
         {{01000, 012700}, {01002, 5}, {01004, 0}},
         0,
         0,
         0,
         0},
        {"words without their locations, marked",
         {dec, "      2\t000000G\t000002G\t000004G\t.WORD\tA,B,C", "      3\t001000\t000001 \t\t\t.WORD\t1"},
         {{01000, 1}},
         0,
         0,
         3,
         0},
        {"a location alone, and a value alone in the word column",
         {dec, "      2\t001000\t000001 \t\t\t.WORD\t1", "      3\t001002", "      4\t\t000005",
          "      5\t001002\t000002 \t\t\t.WORD\t2"},
         {{01000, 1}, {01002, 2}},
         0,
         0,
         0,
         0},
        {"DEC lists the code of a condition behind its location",
         {dec, "      2\t001000\t000005 \t\t\t.IIF\tNE 1, .WORD 5", "      3\t001002\t000000 \t\t\tHALT"},
         {{01000, 5}, {01002, 0}},
         0,
         0,
         0,
         0},
        {".=.+10, .EVEN and .REPT move or count",
         {dec, "      2\t001000\t000001 \t\t\t.WORD\t1", "      3\t\t001012 \t\t.=.+10",
          "      4\t001012\t   001 \t\t\t.BYTE\t1", "      5\t\t\t\t\t.EVEN", "      6\t\t000002 \t\t.REPT\t2",
          "      7\t001014\t000002 \t\t\t.WORD\t2"},
         {{01000, 1}, {01012, 1}, {01014, 2}},
         0,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read_lines(c.lines);
        EXPECT_EQ(r.words(), c.words);
        EXPECT_EQ(r.hidden, c.hidden);
        EXPECT_EQ(r.unlocated, c.unlocated);
        // The address and the line mean something only when bytes are hidden; the other cases hold
        // a filler 0 for them.
        if (c.hidden != 0) {
            EXPECT_EQ(r.first_hidden, c.first_hidden);
            EXPECT_EQ(r.first_hidden_line, c.hidden_line);
        }
    }
    // The labelled assignment's label keeps its location, the cross-assembler's .BLKW too.
    EXPECT_EQ(read_lines({dec, "      3\t001000\t000005 \tX:\tY\t=\t5"}).label("X"), 01000);
    // Here 002000 stands in the column where an assignment shows its value, yet it is the location
    // of the reserved block, and the label must get it.
    EXPECT_EQ(read_lines({"       1                                .TITLE T",
                          "       4        002000                  stack:\t.blkw\t3"})
                  .label("stack"),
              02000);
}

// An instruction whose operand word the listing lacks stays open across a value line, so
// the word is counted as lacking, not as a byte the listing does not show.
TEST(ListingReader, LackingOperandWordsAreCountedAcrossValueLines)
{
    // MOV #5,R0 at 01000 needs a word at 01002 that no line shows. The value line that follows
    // must not supply it: neither the 001000 of .END nor the 000005 of the assignment is an
    // operand.
    const std::string dec = "      1\t\t\t\t.TITLE\tT";
    for (const auto& lines :
         {std::vector<std::string>{dec, "      2\t001000\t012700 \t\t\tMOV\t#5,R0",
                                   "      3\t\t001000 \t\t.END\tSTART"},
          std::vector<std::string>{dec, "      2\t001000\t012700 \t\t\tMOV\t#5,R0", "      3\t\t000005 \tX\t=\t5",
                                   "      4\t001004\t000000 \t\t\tHALT"}}) {
        const ReadResult r = read_lines(lines);
        // In the second listing the next location is 01004, so the gap is the two bytes at 01002.
        // They are already accounted for as the lacking word, and counting them as hidden too
        // would report the same gap twice.
        EXPECT_EQ(r.lacking, 1u);
        EXPECT_EQ(r.hidden, 0u);
    }
}

// The start that .END names: listed without a mark only.
TEST(ListingReader, TheStartThatEndNames)
{
    const std::string dec = "      1\t\t\t\t.TITLE\tT";
    // The value is taken from the listing and not looked up by name: START is never defined in
    // these listings.
    EXPECT_EQ(read_lines({dec, "      2\t\t001000 \t\t.END\tSTART"}).listed_end, 01000);
    EXPECT_EQ(read_lines({dec, "      2\t\t000001 \t\t.END"}).listed_end, 1);
    // A marked value can still move with the link, so it names no start, just as a .END line
    // without a value names none.
    EXPECT_EQ(read_lines({dec, "      2\t\t000000'\t\t.END\tSTART"}).listed_end, std::nullopt);
    EXPECT_EQ(read_lines({"       1                                .end start"}).listed_end, std::nullopt);
    const ReadResult end =
        read_lines({dec, "      2\t001000\t000001 \t\t\t.WORD\t1", "      3\t\t001000 \t\t.END\tSTART"});
    // The value of .END is not a word of the program and leaves the image as it was.
    EXPECT_EQ(end.words(), (ImageWords{{01000, 1}}));
}

// The shapes of real listings that were read wrong in silence, each in a small listing of its
// own: what it stores, the labels it gives, and what the warnings count.
struct ShapeCase {
    // The cases are filled by position, so a new member belongs at the end; put between the
    // others, it would shift the values of the existing cases.
    const char* name = "";
    std::vector<std::string> lines = {};
    // An unset member is not checked. {} leaves the words unchecked, while ImageWords{} demands
    // that the image stays empty.
    std::optional<ImageWords> words = {};
    // Checks the names given here and no others; further labels in the table go unnoticed.
    std::map<std::string, std::int32_t> labels = {};
    std::optional<std::size_t> relocatable = {};
    std::optional<bool> relocatable_program = {};
    std::optional<std::size_t> hidden = {};
    std::optional<std::size_t> lacking = {};
    std::optional<std::size_t> error_lines = {};
    // The outer optional says whether the case checks the start at all, the inner one is the
    // expected result. An inner empty value therefore demands that .END names no start.
    std::optional<std::optional<std::int32_t>> listed_end = {};
};

TEST(ListingReader, ShapesOfRealListings)
{
    const std::string dec = "      1\t\t\t\t.TITLE\tT"; // DEC's layouts: data column 7
    const std::string cross = kFirstLine;               // the cross-assembler's: data column 8
    // Takes the place of the usual title line where the absolute section has to be open from the
    // first line on.
    const std::string asect = "       1                                .ASECT";
    // Values worth tracing: in the first case 177564' at 2 becomes 0177564 - 4 = 0177560. The byte
    // of .even at 0153 is the high half of the word at 0152, so the expected key is 0152. The
    // source text -12 is octal and matches the listed word 177766. A number in the source column
    // looks just like a field; were it read as one, the 377 of a number statement would be stored
    // a second time behind the listed word.
    const ShapeCase cases[] = {
        // Relocatable words, displaced or not, and relocatable programs.
        {"a displaced word in a .PSECT depends on the link",
         {dec, "      2\t000000\t\t\t.PSECT\tCODE", "      3\t000000\t105767 \t177564'\t\tTSTB\t177564"},
         ImageWords{{0, 0105767}, {2, 0177560}},
         {},
         1,
         false},
        {"a displaced word in an .ASECT does not, up to the next .PSECT",
         {cross, "       2                                .asect", "       3 001000 016700  000100'         MOV X,R0",
          "       4 000000                         .psect code", "       5 000000 016700  000100'         MOV X,R0"},
         {},
         {},
         1},
        {"no word marked, no absolute section: a relocatable program",
         {cross, "       2 001000 000240                  NOP"},
         {},
         {},
         0,
         true},
        {"an .ASECT makes it absolute", {asect, "       2 001000 000240                  NOP"}, {}, {}, 0, false},
        {"so does a .PSECT with ABS",
         {cross, "       2 000000                  .PSECT VEC,RW,ABS,OVR"},
         {},
         {},
         0,
         false},
        {"and .ENABL ABS", {cross, "       2                                .ENABL AMA,ABS"}, {}, {}, 0, false},
        {".END listing a start marked ' tells a relocatable program",
         {asect, "       2 001000 000240                  NOP", "       3        000000'                 .END START"},
         {},
         {},
         0,
         true,
         {},
         {},
         {},
         std::optional<std::int32_t>{}},
        // Bytes the listing does not show, before lines that reserve or pad.
        {"hidden before .BLKW",
         {dec, "      5\t001006\t\t\tTAB:\tTBL", "      6\t001014\t\t\tBUF:\t.BLKW\t2"},
         ImageWords{},
         {{"TAB", 01006}, {"BUF", 01014}},
         {},
         {},
         6},
        {"hidden before .EVEN with its location",
         {dec, "      2\t001000\t   101 \t\t\t.ASCII\t/ABCDE/", "      3\t001005\t\t\t.EVEN"},
         {},
         {},
         {},
         {},
         4},
        {".EVEN between: a one-byte gap is padding",
         {dec, "      2\t001000\t   101 \t   102 \t   103 \t.ASCII\t/ABC/", "      3\t\t\t\t.EVEN",
          "      4\t001004\t000240 \t\t\tNOP"},
         {},
         {},
         {},
         {},
         0},
        {".EVEN between: a longer gap counts less its byte",
         {dec, "      2\t001000\t   101 \t\t\t.ASCII\t/ABC/", "      3\t\t\t\t.EVEN",
          "      4\t001004\t000240 \t\t\tNOP"},
         {},
         {},
         {},
         {},
         2},
        {"a location assignment between leaves the gap out",
         {dec, "      2\t001000\t   101 \t\t\t.ASCII\t/ABC/", "      3\t\t001010 \t\t.=.+4",
          "      4\t001010\t000240 \t\t\tNOP"},
         {},
         {},
         {},
         {},
         0},
        {"a reservation behind the first line leaves the gap out",
         {dec, "      2\t001000\t\t\tAREA:\t.BLKW\t2", "      3\t001004\t\t\tTIME:"},
         {},
         {},
         {},
         {},
         0},
        {"lacking words come off the gap before .EVEN takes its byte",
         {dec, "      2\t001000\t012700 \t\t\tMOV\t#5,R0", "      3\t\t\t\t.EVEN", "      4\t001006\t000240 \t\t\tNOP"},
         {},
         {},
         {},
         {},
         1,
         1},
        // Values and locations in the layout of blanks.
        {".NARG lists a value",
         {cross, "       2 001000 000240                  NOP", "       3        000002                  .narg cnt",
          "       4 001002 000240                  NOP"},
         {},
         {},
         {},
         {},
         0},
        {"a location and a value: the label gets the location",
         {cross, "       4 013140  000072                 s$ygto: .rept   58.",
          "       5 013354 000240                  NOP"},
         ImageWords{{013354, 0240}},
         {{"s$ygto", 013140}}},
        {"a value carrying a mark is a value",
         {cross, "       2                                LOOP:",
          "       3        000006'                 NEXT = LOOP+6", "       4 001000 000240                  NOP"},
         ImageWords{{01000, 0240}},
         {{"LOOP", 01000}},
         {},
         {},
         0},
        {"a label with _ hides no statement",
         {cross, "       2 001000 000240                  NOP", "       3        000005          x_1:    y = 5",
          "       4 001002 000240                  NOP"},
         ImageWords{{01000, 0240}, {01002, 0240}},
         {},
         {},
         {},
         0},
        {".END behind a label and a location names its value",
         {cross, "       5 001006  001000                 END:    .END START"},
         ImageWords{},
         {{"END", 01006}},
         {},
         {},
         {},
         {},
         {},
         std::optional<std::int32_t>{01000}},
        {".END names no start beyond 0177777",
         {dec, "      2\t\t200000 \t\t.END\tX"},
         {},
         {},
         {},
         {},
         {},
         {},
         {},
         std::optional<std::int32_t>{}},
        // Section and reserving directives store nothing; .EVEN keeps its byte.
        {".asect listed with a byte stores nothing",
         {cross, "       2 000000    000                  .asect", "       3 173000 000240                  NOP"},
         ImageWords{{0173000, 0240}}},
        {".BLKW listed with a word stores nothing",
         {cross, "       2 001000 000000          BUF:    .blkw 2"},
         ImageWords{},
         {{"BUF", 01000}}},
        {".even keeps the byte listed",
         {cross, "      15 000153    000                  .even"},
         ImageWords{{0152, 0}}},
        // A number statement is source text, not one more field.
        {"DEC's wide layout", {dec, "      2\t001000\t000377 \t\t\t377"}, ImageWords{{01000, 0377}}},
        {"the cross-assembler's", {cross, "       2 001000 177766                  -12"}, ImageWords{{01000, 0177766}}},
        {"DEC's teletype layout, known by an operand line",
         {dec, "      2\t001000\t012700 \tMOV\t#1,R0", "\t\t000001", "      3\t001004\t000377 \t377"},
         ImageWords{{01000, 012700}, {01002, 1}, {01004, 0377}}},
        {"DEC's teletype layout, known by the source behind the one field",
         {dec, "      2\t001000\t000240 \tNOP", "      3\t001002\t000377 \t377"},
         ImageWords{{01000, 0240}, {01002, 0377}}},
        {"the cross-assembler's source text at its column, a number",
         {cross, "       3 001000 000377                  377", "       4 001002 000240                  nop"},
         ImageWords{{01000, 0377}, {01002, 0240}}},
        {"an implied .WORD is data, not an instruction",
         {dec, "      2\t001000\t000377 \t001010'\t\t377,LBL"},
         ImageWords{{01000, 0377}, {01002, 01010}}},
        {"a word without its location leaves DEC's wide layout three field columns",
         {dec, "       \t000004", "      4\t001016\t000001 \t000002 \t000003 \t.WORD\t1,2,3"},
         ImageWords{{01016, 1}, {01020, 2}, {01022, 3}}},
        {"a marked value behind which a section begins still switches it",
         {cross, "       2                                .asect",
          "       3        000000'                 .csect code", "       4 000000 016700  000100'         MOV X,R0"},
         {},
         {},
         1},
        // Assembler errors, per source line.
        {"DEC's error letters",
         {dec, "Q     2\t001000\t010102 \t\t\tMOV\tR1,R2,R3", "UA    3\t001002\t000000 \t\t\tHALT"},
         {},
         {},
         {},
         {},
         {},
         {},
         2},
        {"the cross-assembler's error lines, several for one line counted once",
         {cross, "prog.mac:2: ***ERROR Invalid addressing mode", "prog.mac:2: ***ERROR .WORD on odd boundary",
          "       2 001000 010102                  MOV R1,R2,R3", "exec.m11:12->ALWAYS:3: ***ERROR Undefined"},
         {},
         {},
         {},
         {},
         {},
         {},
         2},
        {"a subtitle of the shape is no error",
         {"DATA 2 AREAS", dec, "      2\t001000\t000240 \t\t\tNOP"},
         ImageWords{{01000, 0240}},
         {},
         {},
         {},
         {},
         {},
         0},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read_lines(c.lines);
        if (c.words) {
            EXPECT_EQ(r.words(), *c.words);
        }
        for (const auto& [label, value] : c.labels) {
            EXPECT_EQ(r.label(label), value) << label;
        }
        // Words displaced inside an absolute section are left out here; those behind a later
        // .PSECT or .CSECT count again.
        if (c.relocatable) {
            EXPECT_EQ(r.relocatable, *c.relocatable);
        }
        // True when no word is marked and no absolute section was seen, or when .END lists a
        // marked start. One marked word in a .PSECT already makes it false, as the first case
        // shows.
        if (c.relocatable_program) {
            EXPECT_EQ(r.relocatable_program, *c.relocatable_program);
        }
        // Two things come off a gap. MOV #5,R0 at 01000, then .EVEN, then 01006 leaves four bytes
        // from 01002: two belong to the lacking operand word and one may be the padding of .EVEN,
        // so one is hidden. With a single .ASCII byte at 01000 and the next location at 01004, the
        // gap of three less one gives two.
        if (c.hidden) {
            EXPECT_EQ(r.hidden, *c.hidden);
        }
        if (c.lacking) {
            EXPECT_EQ(r.lacking, *c.lacking);
        }
        if (c.error_lines) {
            EXPECT_EQ(r.error_lines, *c.error_lines);
        }
        // c.listed_end holds an optional itself, so this compares two optionals, and an empty one
        // matches only an empty one.
        if (c.listed_end) {
            EXPECT_EQ(r.listed_end, *c.listed_end);
        }
    }
    // The first error's file line.
    EXPECT_EQ(read_lines({dec, "      2\t001000\t000240 \t\t\tNOP", "Q     3\t001002\t010102 \t\t\tMOV\tR1,R2,R3"})
                  .first_error_line,
              3u);
}

} // namespace
