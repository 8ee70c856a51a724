#pragma once

#include <string>

#include "app/entry_address.h"

// The kinds of input recmint converts.
enum class InputKind { Listing, Papertape };

// One conversion, as a checked command line asks for it.
struct ConversionRequest {
    InputKind kind = InputKind::Listing;
    std::string input_path;
    std::string output_path;
    std::string list_identifier;
    EntryRequest entry;
    std::string command_line_echo; // shown in the generated file's header as its origin
};

// Loads the input, settles the entry address and writes the C source file. The loader's
// diagnostics and the warnings go to standard error as they arise. Returns the success
// line for the console; raises ConversionError (or std::bad_alloc) when the conversion
// fails, and then nothing is written.
std::string convert(const ConversionRequest& request);
