#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/console.h"
#include "cmdline/option_parser.h"
#include "common/pdp11_format.h"

// The recmint program: reads its command line, converts one listing or paper tape into a
// C source file and reports the outcome.
class ConverterApp {
public:
    // Performs the one conversion of this process; returns the exit status: 0 when the
    // output file was written and every message reached the console, 1 when the
    // conversion failed (running out of memory included) or a write to standard output
    // failed. Errors in the command line's syntax end the process with status 1 before
    // anything is loaded.
    int run(int argc, char** argv);

    // Defines the options, scans the arguments into the captured values and checks them.
    // Raises ConversionError when a check fails.
    void parse_command_line(int argc, char** argv);

    [[noreturn]] void print_commandline_error();
    [[noreturn]] void print_option_error();

    OptionParser parser;
    // The input file given for each kind of input, by the kind's index; empty where none.
    std::vector<std::string> input_paths;
    std::string output_path;
    std::string list_identifier;
    std::string entry_label;
    std::int32_t entry_number = kNoEntryAddress;

private:
    int report_conversion_error(const char* text);
    // The kind of the one input file the command line gives; raises ConversionError when
    // it gives none or several.
    std::size_t input_kind() const;
    // Prints the help text of every option on standard error.
    void print_full_help() const;
    void take_entry_address(const std::string& text);

    // The first -ea text that was a number only in part, and the first that was a number
    // outside the 16-bit address space.
    std::optional<std::string> not_octal_entry_text_;
    std::optional<std::string> outside_entry_text_;
    // Whether any -ea was given: -ea 1 asks for no entry address on purpose.
    bool entry_given_ = false;

    Console console_;
};
