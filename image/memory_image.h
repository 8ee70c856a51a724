#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image/listing_report.h"
#include "image/papertape_report.h"

class SymbolTable;

// One PDP-11 word. Bits 0-7 hold the byte at the even address, bits 8-15 the byte at
// the odd address that follows it (PDP-11 byte order, low byte first).
struct MemoryCell {
    bool valid = false;      // set once a loader stored the word or either of its bytes
    std::uint16_t value = 0; // survives MemoryImage::clear
};

// The 18-bit PDP-11 byte address space, 0 to 0777777, as one flat array of word cells.
// The byte at address a lives in cell a / 2. Stores outside the space are dropped. The
// values and the valid flags are kept apart, a flag to a bit, so that the image is small
// and questions about the flags of many cells are answered 64 cells at a time.
class MemoryImage {
public:
    static constexpr std::size_t kImageCells = 0x20000;
    static constexpr long kHighestAddress = 0777777;

    // Marks every cell as not loaded; the values stay, so a later byte store keeps the
    // other byte of its word.
    void clear();

    // Stores the word in cell a / 2 (an odd address writes the word at a - 1). Inline, as
    // store_byte: a listing stores every word it lists through them.
    void store_word(long address, std::uint16_t word)
    {
        if (!holds_address(address))
            return;
        const std::size_t index = cell_index(address);
        cells_->values[index] = word;
        mark_valid(index);
    }
    // Stores one byte into its half of cell a / 2; the other half keeps its value.
    void store_byte(long address, std::uint8_t byte)
    {
        if (!holds_address(address))
            return;
        const std::size_t index = cell_index(address);
        std::uint16_t& value = cells_->values[index];
        if (address & 1)
            value = static_cast<std::uint16_t>((value & 0x00FF) | (byte << 8));
        else
            value = static_cast<std::uint16_t>((value & 0xFF00) | byte);
        mark_valid(index);
    }
    // Stores bytes[k] at address + k for each k, as store_byte does one at a time.
    void store_bytes(long address, std::span<const std::uint8_t> bytes);

    static bool holds_address(long address) { return address >= 0 && address <= kHighestAddress; }
    static std::size_t cell_index(long address) { return static_cast<std::size_t>(address) >> 1; }

    MemoryCell cell(std::size_t index) const { return {is_valid(index), cells_->values[index]}; }
    MemoryCell cell_at(long address) const { return cell(cell_index(address)); }

    // True when a loader stored anything at all.
    bool holds_any_cell() const;
    // The number of valid cells at index and above.
    std::size_t count_valid_from(std::size_t index) const;
    // The first valid cell, or the first one not valid, at from or above and below end;
    // end when there is none.
    std::size_t find_valid(std::size_t from, std::size_t end) const { return find_flag(from, end, true); }
    std::size_t find_invalid(std::size_t from, std::size_t end) const { return find_flag(from, end, false); }

    // Reads a MACRO-11 listing into the image and its labels into symbols (when given).
    // Fails only when the file cannot be opened or read, or holds no numbered line. The
    // report holds why, or what the listing cannot tell for sure and the start its .END
    // names; nothing is printed.
    ListingReport load_macro11_listing(const std::string& path, SymbolTable* symbols);
    // Reads an absolute-loader paper tape into the image and its transfer address into
    // symbols as "entry". Fails when the file cannot be opened or read, on a bad checksum,
    // a mis-sized block (each told to mis_sized, when set) or a block cut short by the end
    // of the file, and for a file with no block of the format or an object module. The
    // report holds why, or whether a tape that loads lacks its end block or goes on after
    // it; nothing is printed.
    TapeReport load_papertape(const std::string& path, SymbolTable* symbols, const MisSizedBlockSink& mis_sized = {});

private:
    using FlagWord = std::uint64_t;
    static constexpr std::size_t kFlagsPerWord = 64;

    static FlagWord flag_bit(std::size_t index) { return FlagWord{1} << (index % kFlagsPerWord); }
    bool is_valid(std::size_t index) const { return (cells_->valid[index / kFlagsPerWord] & flag_bit(index)) != 0; }
    void mark_valid(std::size_t index)
    {
        const std::size_t word = index / kFlagsPerWord;
        FlagWord& flags = cells_->valid[word];
        // Stores mostly follow each other within a flag word: its mark is set once.
        if (flags == 0)
            cells_->used_words[word / kFlagsPerWord] |= flag_bit(word);
        flags |= flag_bit(index);
    }
    // Marks the cells from first up to end.
    void mark_valid_range(std::size_t first, std::size_t end);
    std::size_t find_flag(std::size_t from, std::size_t end, bool valid) const;
    // The first flag word at word or above that holds a set flag; kFlagWords when none.
    std::size_t next_used_word(std::size_t word) const;

    static constexpr std::size_t kFlagWords = kImageCells / kFlagsPerWord;

    // The values and their flags in one block, the flags first: a small program's flags
    // share the block's first page with the allocator's own header, and the questions
    // about many cells read the few words of used_words instead of every flag word.
    struct Cells {
        FlagWord used_words[kFlagWords / kFlagsPerWord]; // a bit for each flag word that is not 0
        FlagWord valid[kFlagWords];
        std::uint16_t values[kImageCells];
    };
    struct FreeCells {
        void operator()(Cells* cells) const { std::free(cells); }
    };
    // One zeroed allocation from calloc, which takes pages the system has zeroed without
    // writing them again: the pages of cells no loader stores into are never touched.
    static std::unique_ptr<Cells, FreeCells> zeroed_cells();

    std::unique_ptr<Cells, FreeCells> cells_ = zeroed_cells();
};
