#pragma once

#include <cstdint>
#include <string>

#include "common/pdp11_format.h"

class SymbolTable;

// What the command line says of the entry address: a label, or a number (1 for none, as
// everywhere), or both when several -ea options were given.
struct EntryRequest {
    std::string label; // empty when no -ea text was a label
    std::int32_t number = kNoEntryAddress;
    bool given = false; // some -ea was given, -ea 1 ("none") too
};

// Where the entry address that the generated file holds comes from; what is checked of it
// depends on that.
enum class EntrySource {
    None,        // neither the command line nor the input gives one
    CommandLine, // an -ea number, or the value of an -ea label in the listing
    Tape,        // the transfer address of the tape's last end block
};

struct SettledEntry {
    std::int32_t address = kNoEntryAddress;
    EntrySource source = EntrySource::None;

    bool operator==(const SettledEntry&) const = default;
};

// The entry address of a listing: the command line's number when it gave one (a number
// wins over any label), else the value of its label, found in either case, else 1.
// Raises ConversionError when the listing lacks the label, naming the labels close to it.
SettledEntry listing_entry_address(const EntryRequest& request, const SymbolTable& symbols,
                                   const std::string& listing_path);

// The entry address of a paper tape: its own transfer address ("entry") when it has one,
// else the command line's number, else 1. A label is refused, since a tape has none, and
// so is a number where the tape names an address of its own.
SettledEntry papertape_entry_address(const EntryRequest& request, const SymbolTable& symbols,
                                     const std::string& papertape_path);
