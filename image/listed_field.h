#pragma once

#include <cstdint>

#include "image/listing_line.h"

// A word or byte field of a listing line, its value cut to the 16 bits a word holds.
struct ListedField {
    static constexpr long kWordBytes = 2;

    std::uint16_t value = 0;
    std::uint8_t width = 0; // listing_line::kWordDigits or kByteDigits
    char mark = 0;          // '\'' (relocatable), 'G' (global), 'C' (complex) or 0

    bool is_byte() const { return width == listing_line::kByteDigits; }
    // The bytes of the image that the field fills.
    long bytes() const { return is_byte() ? 1 : kWordBytes; }
    // Marked G or C: the linker still changes the listed value.
    bool is_linker_marked() const { return mark == 'G' || mark == 'C'; }
};

// What a field at address puts into the image. An apostrophe marks every relocatable
// value; only a PC-relative operand's index word is listed as its target rather than as
// the word itself, and is stored as the displacement to that target.
struct FieldStore {
    std::uint16_t value = 0;
    bool relocatable = false; // stored as listed, relative to its section's base
};
inline FieldStore field_store(const ListedField& field, long address, bool pc_relative)
{
    const bool marked = field.mark == '\'';
    if (field.is_byte() || !(pc_relative && marked))
        return {field.value, marked};
    // The PC already points behind the index word.
    const long displacement = field.value - (address + ListedField::kWordBytes);
    return {static_cast<std::uint16_t>(static_cast<unsigned long>(displacement)), false};
}
