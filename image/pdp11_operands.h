#pragma once

#include <cstddef>
#include <cstdint>

// The extension words that follow a PDP-11 instruction word, in the order in which they
// follow it (the source operand's word first). A listing marks relocatable values with an
// apostrophe; only the index word of a PC-relative operand is listed as its target address,
// every other marked word is listed as the word itself.
struct OperandWords {
    std::size_t count = 0;
    unsigned pc_relative = 0; // bit i set: extension word i is a PC-relative index word

    // True when extension word number index (0 = the first after the instruction) is the
    // index word of a PC-relative operand (mode 6 or 7 with register 7).
    bool is_pc_relative(std::size_t index) const { return index < count && ((pc_relative >> index) & 1u) != 0; }
};

// Decodes the operands of the instruction word: two-operand instructions, one-operand
// instructions (including EIS, XOR and the floating-point group), and none for the rest.
OperandWords operand_words(std::uint16_t instruction);
