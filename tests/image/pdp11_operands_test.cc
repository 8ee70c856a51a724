/*
 * Checks, over a table of PDP-11 instruction words, how many extension words operand_words finds
 * for each and which of them are PC-relative. One loop runs every row, so a new instruction needs
 * only a new row.
 */
#include "image/pdp11_operands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct OperandCase {
    const char* name;
    // Written in octal, so the last two digits are the destination's mode and register and the two
    // before them, where there is a source, the source's: 0012767 has source 27 (immediate, false)
    // and destination 67 (relative, true).
    std::uint16_t instruction;
    std::vector<bool> words; // one entry per extension word: PC-relative or not
};

TEST(Pdp11Operands, ExtensionWordsAndWhichArePcRelative)
{
    // Several rows with an empty list end in 67 on purpose: there the low bits are a count, an
    // offset or a trap code, not mode 6 on R7, and must add no word.
    const OperandCase cases[] = {
        {"MOV R0,R1", 0010001, {}},
        {"MOV X,R2 (relative source)", 0016702, {true}},
        {"MOV @X,R0 (relative deferred)", 0017700, {true}},
        {"MOV #1,R0 (immediate)", 0012700, {false}},
        {"MOV @#X,R0 (absolute)", 0013700, {false}},
        {"MOV 6(R1),R2 (index, not PC)", 0016102, {false}},
        {"MOV #1,X (source word first)", 0012767, {false, true}},
        {"MOV X,Y", 0016767, {true, true}},
        {"MOV X,@#Y", 0016737, {true, false}},
        {"CMPB @#X,R1 (absolute)", 0123701, {false}},
        {"SUB X,R0", 0166700, {true}},
        {"BISB -(R7) takes no word", 0154700, {}},
        {"JMP X", 0000167, {true}},
        {"SWAB X", 0000367, {true}},
        {"JSR PC,X", 0004767, {true}},
        {"JSR R5,@#X", 0004537, {false}},
        {"CLR X", 0005067, {true}},
        {"ASL @X", 0006377, {true}},
        {"MFPI X", 0006567, {true}},
        {"SXT X", 0006767, {true}},
        {"CSM X", 0007067, {true}},
        {"TSTSET X", 0007267, {true}},
        {"WRTLCK X", 0007367, {true}},
        {"MUL X,R0", 0070067, {true}},
        {"ASHC #3,R2", 0073227, {false}},
        {"XOR R0,X", 0074067, {true}},
        {"CLRB X", 0105067, {true}},
        {"MTPS #340", 0106427, {false}},
        {"MFPS X", 0106767, {true}},
        {"LDF X,AC0 (floating point)", 0172467, {true}},
        {"floating point at the start of its range", 0170167, {true}},
        {"170000-170077 take no operand", 0170067, {}},
        {"MARK 67", 0006467, {}},
        {"0071xx takes no operand", 0007167, {}},
        {"FADD-like 0075xx takes no operand", 0075067, {}},
        {"SOB R0,X", 0077067, {}},
        {"BR", 0000767, {}},
        {"EMT", 0104067, {}},
        {"RTS PC", 0000207, {}},
        {"HALT", 0000000, {}},
    };
    for (const OperandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const OperandWords words = operand_words(c.instruction);
        // Fatal, because the loop below indexes c.words up to words.count and a larger count would
        // read past its end.
        ASSERT_EQ(words.count, c.words.size());
        for (std::size_t i = 0; i < words.count; ++i)
            EXPECT_EQ(words.is_pc_relative(i), c.words[i]) << "word " << i;
        // The index just behind the last word must answer false.
        EXPECT_FALSE(words.is_pc_relative(words.count));
    }
}

} // namespace
