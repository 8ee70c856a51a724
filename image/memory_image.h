#pragma once

#include <array>
#include <cstdint>
#include <string>

class SymbolTable;

// One PDP-11 word. Bits 0-7 hold the byte at the even address, bits 8-15 the byte at
// the odd address that follows it (PDP-11 byte order, low byte first).
struct MemoryCell {
    bool valid = false;      // set once a loader stored the word or either of its bytes
    std::uint16_t value = 0; // survives MemoryImage::clear
};

// The 18-bit PDP-11 byte address space, 0 to 0777777, as one flat array of word cells.
// The byte at address a lives in cell a / 2. Stores outside the space are dropped.
class MemoryImage {
public:
    static constexpr std::size_t kImageCells = 0x20000;
    static constexpr long kHighestAddress = 0777777;

    // Marks every cell as not loaded; the values stay, so a later byte store keeps the
    // other byte of its word.
    void clear();

    // Stores the word in cell a / 2 (an odd address writes the word at a - 1).
    void store_word(long address, std::uint16_t word);
    // Stores one byte into its half of cell a / 2; the other half keeps its value.
    void store_byte(long address, std::uint8_t byte);

    static bool holds_address(long address) { return address >= 0 && address <= kHighestAddress; }

    const MemoryCell& cell(std::size_t index) const { return cells[index]; }
    const MemoryCell& cell_at(long address) const { return cells[static_cast<std::size_t>(address) >> 1]; }

    // Reads a MACRO-11 listing into the image and its labels into symbols (when given).
    // False only when the file cannot be opened or read; the loader prints why.
    bool load_macro11_listing(const std::string& path, SymbolTable* symbols);
    // Reads an absolute-loader paper tape into the image and its transfer address into
    // symbols as "entry". False when the file cannot be opened or read, on a bad checksum,
    // a mis-sized block or a block cut short by the end of the file; the loader prints
    // why. Warns when a tape that loads has no end block.
    bool load_papertape(const std::string& path, SymbolTable* symbols);

    std::array<MemoryCell, kImageCells> cells{};
};
