#include "image/pdp11_operands.h"

namespace {

constexpr unsigned kProgramCounter = 7;

// Adds the word that a 6-bit operand field (mode in bits 5-3, register in bits 2-0) puts
// behind the instruction, if any. Computed, not branched on: operand modes follow no
// pattern a predictor learns.
void add_operand(OperandWords& words, unsigned field)
{
    const unsigned mode = (field >> 3) & 07;
    const bool program_counter = (field & 07) == kProgramCounter;
    const bool indexed = mode >= 6;                             // X(R), @X(R)
    const bool immediate = (mode >> 1) == 1 && program_counter; // #X, @#X
    words.pc_relative |= static_cast<unsigned>(indexed && program_counter) << words.count;
    words.count += static_cast<std::size_t>(indexed || immediate);
}

// Whether the instruction takes one operand, in bits 5-0.
bool has_one_operand(unsigned word)
{
    const auto in = [word](unsigned first, unsigned last) { return word >= first && word <= last; };
    return in(0000100, 0000177)    // JMP
           || in(0000300, 0000377) // SWAB
           || in(0004000, 0004777) // JSR
           || in(0005000, 0006377) // CLR ... ASL
           || in(0006500, 0006777) // MFPI, MTPI, SXT
           || in(0007000, 0007077) // CSM
           || in(0007200, 0007377) // TSTSET, WRTLCK
           || in(0070000, 0074777) // MUL, DIV, ASH, ASHC, XOR
           || in(0105000, 0106777) // CLRB ... ASLB, MTPS, MFPD, MTPD, MFPS
           || word >= 0170100;     // floating point (170000-170077 take no operand)
}

} // namespace

OperandWords operand_words(std::uint16_t instruction)
{
    const unsigned word = instruction;
    const unsigned opcode = (word >> 12) & 07;
    OperandWords words;
    if (opcode >= 1 && opcode <= 6) { // MOV ... ADD, their byte forms, SUB: source, then destination
        add_operand(words, (word >> 6) & 077);
        add_operand(words, word & 077);
    } else if (has_one_operand(word)) {
        add_operand(words, word & 077);
    }
    return words;
}
