#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "common/pdp11_format.h"
#include "image/papertape_blocks.h"
#include "image/papertape_report.h"

class MemoryImage;
class SymbolTable;

// A tape holds blocks one after another; bytes between them that do not begin a block
// (leader and trailer of nulls, stray bytes) are skipped. A block, offsets from its start:
//   0        start byte 001
//   1        000
//   2, 3     byte count, low byte first: 6 plus the number of data bytes (the checksum
//            byte is not counted)
//   4, 5     load address, low byte first: address of the first data byte; in an end
//            block the transfer address
//   6 ...    data bytes for the load address, load address + 1, ... with no wrap at 16 bits
//   count    checksum byte: the sum of all bytes of the block, start byte to checksum
//            byte, is 0 modulo 256
// A byte count below 6 is a mis-sized block, exactly 6 an end block (no data; its
// checksum byte follows the header), above 6 a data block.
inline constexpr std::uint8_t kTapeStartByte = 001;
inline constexpr unsigned kTapeHeaderBytes = 6;

// Which byte of a block the reader expects next.
enum class TapeState {
    SeekStart,  // between blocks: only the start byte begins one
    ExpectZero, // after the start byte: anything but 000 resumes the search with the next byte
    CountLow,
    CountHigh,
    AddressLow,
    AddressHigh, // the last header byte decides the kind of block
    Data,        // data bytes, stored as they arrive, before their checksum is known
    Checksum,    // the byte after a block's data, or after an end block's header
};

// Reads a tape fed one byte at a time: stores each data byte in the image, and records
// the transfer address of each end block in symbols (when given) as the only entry
// "entry", so the last end block wins. Reading goes on after an end block, as a loader
// started again does. Mis-sized blocks, a checksum error and a tape that ends inside a
// block each reject the tape; the reader prints none of them, its caller learns of them.
// Takes note of every block read to a right checksum, for the verdict on the whole file.
class PapertapeReader {
public:
    // mis_sized (when set) is told of each mis-sized block as it is found.
    PapertapeReader(MemoryImage& image, SymbolTable* symbols, MisSizedBlockSink mis_sized = {})
        : image_(image), symbols_(symbols), mis_sized_(std::move(mis_sized))
    {
    }

    // Handles the next byte of the tape. False when it completes a block whose checksum
    // is wrong (checksum_sum() tells it): the tape is then rejected, and nothing more may
    // be fed. A mis-sized block is told to the sink here but rejects the tape only at its
    // end, so that every one is told.
    bool feed(std::uint8_t byte);
    // Feeds the bytes in turn, stopping at the first that makes feed() fail. The data
    // bytes of a block are taken as one run.
    bool feed(std::span<const std::uint8_t> bytes);

    // The verdict once the whole tape has been fed: kEndsInsideBlock (with the cut
    // block's offset in report) or kMisSizedBlock, else kNone.
    TapeReport::Error end_of_tape(TapeReport& report) const;

    // The sum of the block whose checksum was wrong, not 0.
    std::uint8_t checksum_sum() const { return sum_; }
    TapeState state() const { return state_; }
    // The blocks read to a right checksum so far.
    const PapertapeBlocks& blocks() const { return blocks_; }

private:
    // Acts on a complete header by its byte count; returns the next state.
    TapeState finish_header();
    // Stores data bytes of the current block, no more than it has left, and sums them.
    void take_data(std::span<const std::uint8_t> data);

    MemoryImage& image_;
    SymbolTable* symbols_;
    MisSizedBlockSink mis_sized_;
    TapeState state_ = TapeState::SeekStart;
    unsigned byte_count_ = 0;
    long load_address_ = 0;         // from the header
    long address_ = 0;              // of the next data byte; grows past 0177777 within a block
    std::uint8_t sum_ = 0;          // of the current block's bytes, modulo 256
    unsigned bytes_in_block_ = 0;   // the start byte included
    std::uint64_t offset_ = 0;      // bytes fed so far; told with a mis-sized block
    std::uint64_t block_start_ = 0; // offset, from 0, of the current block's start byte
    bool saw_mis_sized_block_ = false;
    PapertapeBlocks blocks_;
};
