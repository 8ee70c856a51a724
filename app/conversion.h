#pragma once

#include <cstddef>
#include <string>

#include "app/entry_address.h"

// The kinds of input recmint converts are rows of one table in conversion.cc; a kind is
// known elsewhere only by its index, 0 to input_kind_count() - 1, and by the option that
// names a file of it.
std::size_t input_kind_count();

// The option that names a file of a kind, as the help text shows it.
struct InputOption {
    const char* short_name;
    const char* long_name;
    const char* argument; // the name of its value
    const char* info;
    const char* example_argument;
    const char* example_info;
};
const InputOption& input_option(std::size_t kind);

// One conversion, as a checked command line asks for it.
struct ConversionRequest {
    std::size_t kind = 0;
    std::string input_path;
    std::string output_path;
    std::string list_identifier;
    EntryRequest entry;
    std::string command_line_echo; // shown in the generated file's header as its origin
};

// Loads the input, settles the entry address and writes the C source file. The loader's
// reasons and the warnings go to standard error as they arise. Returns the success line
// for the console; raises ConversionError (or std::bad_alloc) when the conversion fails,
// and then nothing is written.
std::string convert(const ConversionRequest& request);
