#pragma once

#include <cstdint>

// Numbers of the PDP-11 and of the record list that every part of recmint agrees on,
// each stated once.

// The entry address that means "no execution entry address". The record list and the
// firmware read every odd address as none; 1 is the one written for it.
inline constexpr std::int32_t kNoEntryAddress = 1;

// The highest address the program counter can hold: an entry address has 16 bits.
inline constexpr long kHighestEntryAddress = 0177777;

// Words at this byte address and above are never written: the target loads only the
// first 56 KiB, below the I/O page.
inline constexpr long kWriterLimit = 0160000;

// The name under which a tape's loader records the transfer address of its last end
// block, as the only label a tape has.
inline constexpr const char* kTapeEntryLabel = "entry";
