#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "image/input_look.h"

// A block whose byte count is too small for its header. The tape is read on, so that
// every such block is reported, and rejected at its end.
struct MisSizedBlock {
    long address = 0; // from its header
    unsigned byte_count = 0;
    std::uint64_t offset = 0; // bytes of the file read when it was found
};

// Told of each mis-sized block as the reader finds it, in file order, so that a tape of
// many takes no memory for them.
using MisSizedBlockSink = std::function<void(const MisSizedBlock&)>;

// What loading an absolute-loader tape found: whether it failed and why, and what a tape
// that loads is warned about. The loader prints nothing; the driver says it.
struct TapeReport {
    enum class Error {
        kNone,
        kCannotOpen,
        kCannotRead,
        kBadChecksum,     // checksum_sum holds the block's sum
        kMisSizedBlock,   // the sink was told of each
        kEndsInsideBlock, // cut_block_offset is where the cut block starts
        kNoBlock,         // no block of the format read to a right checksum
        kObjectModule,
    };

    Error error = Error::kNone;
    int system_error = 0;                       // kCannotOpen, kCannotRead: the errno of the failed call
    InputLook looks_like = InputLook::kNothing; // kNoBlock: what the file is instead
    std::uint8_t checksum_sum = 0;
    std::uint64_t cut_block_offset = 0;
    // A tape that loads: it lacks an end block, or holds blocks after one (the first at
    // this offset).
    bool lacks_end_block = false;
    std::optional<std::uint64_t> first_block_after_end;

    bool loaded() const { return error == Error::kNone; }
};
