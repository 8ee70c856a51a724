#pragma once

#include <cstdint>

// Frozen copy of the listing scanner as it stood before the one-pass rewrite, kept only
// to compare the two.
namespace reference {

// The extension words that follow a PDP-11 instruction word, in the order in which they
// follow it (the source operand's word first). A listing marks relocatable values with an
// apostrophe; only the index word of a PC-relative operand is listed as its target address,
// every other marked word is listed as the word itself.
struct OperandWords {
    static constexpr int kMaxWords = 2;

    int count = 0;
    unsigned pc_relative = 0; // bit i set: extension word i is a PC-relative index word

    // True when extension word number index (0 = the first after the instruction) is the
    // index word of a PC-relative operand (mode 6 or 7 with register 7).
    bool is_pc_relative(int index) const { return index >= 0 && index < count && (pc_relative >> index & 1u) != 0; }
};

// Decodes the operands of the instruction word: two-operand instructions, one-operand
// instructions (including EIS, XOR and the floating-point group), and none for the rest.
OperandWords operand_words(std::uint16_t instruction);

} // namespace reference
