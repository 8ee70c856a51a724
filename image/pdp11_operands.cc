#include "image/pdp11_operands.h"

namespace {

constexpr unsigned kProgramCounter = 7;
constexpr unsigned kFirstFloatingOperate = 0170100; // 170000-170077 take no operand

// A 6-bit operand field: mode in bits 5-3, register in bits 2-0.
void add_operand(OperandWords& words, unsigned field)
{
    const unsigned mode = (field >> 3) & 07;
    const unsigned reg = field & 07;
    const bool indexed = mode == 6 || mode == 7;                             // X(R), @X(R)
    const bool pc_immediate = (mode == 2 || mode == 3) && reg == kProgramCounter; // #X, @#X
    if (!indexed && !pc_immediate)
        return;
    words.pc_relative[words.count] = indexed && reg == kProgramCounter;
    ++words.count;
}

bool in_range(unsigned word, unsigned first, unsigned last) { return word >= first && word <= last; }

// Instructions whose one operand stands in bits 5-0.
bool has_one_operand(unsigned word)
{
    return in_range(word, 0000100, 0000177)     // JMP
           || in_range(word, 0000300, 0000377)  // SWAB
           || in_range(word, 0004000, 0004777)  // JSR
           || in_range(word, 0005000, 0006377)  // CLR ... ASL
           || in_range(word, 0006500, 0006777)  // MFPI, MTPI, SXT
           || in_range(word, 0007000, 0007077)  // CSM
           || in_range(word, 0007200, 0007377)  // TSTSET, WRTLCK
           || in_range(word, 0070000, 0074777)  // MUL, DIV, ASH, ASHC, XOR
           || in_range(word, 0105000, 0106777)  // CLRB ... ASLB, MTPS, MFPD, MTPD, MFPS
           || word >= kFirstFloatingOperate;    // floating point
}

} // namespace

OperandWords operand_words(std::uint16_t instruction)
{
    OperandWords words;
    const unsigned word = instruction;
    const unsigned opcode = (word >> 12) & 07;
    if (opcode >= 1 && opcode <= 6) { // MOV ... ADD, their byte forms, SUB
        add_operand(words, (word >> 6) & 077);
        add_operand(words, word & 077);
    } else if (has_one_operand(word)) {
        add_operand(words, word & 077);
    }
    return words;
}
