#pragma once

#include <cstdint>
#include <string>

#include "common/pdp11_format.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

// The state of one conversion: the loaded program and what the generated file needs.
class CodeImage {
public:
    // Built in: no option changes them.
    static constexpr const char* kPlatform = "Arduino";
    static constexpr const char* kDataAttribute = "PROGMEM";

    // Marks every memory cell as not loaded and forgets the entry address. The symbol
    // table is left to the loaders, which empty it themselves.
    void clear();

    // Writes the C source file for the loaded words to output_path. command_line_echo is
    // shown in the header as the file's origin. Raises ConversionError when the file
    // cannot be written; an existing file at output_path is then left as it was.
    void write_c_source(const std::string& output_path, const std::string& command_line_echo) const;

    std::string input_file_name;
    MemoryImage memory; // every cell invalid and 0 from the start, in one zeroed allocation
    SymbolTable symbols;
    std::string record_list_identifier = "pdp11DataRecords";
    std::int32_t entry_address = kNoEntryAddress;
    std::string platform = kPlatform;
    std::string data_attribute = kDataAttribute;
};
