#pragma once

// What the listing tests share: the pieces a line buffer receives from a text, and what
// a read leaves behind in the image, the labels and the reader's counts.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/listing_reader.h"
#include "image/listing_scanner.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

namespace listing_read {

// The pieces a buffer of max_piece bytes receives, cut from the whole text at once.
inline std::vector<std::string> pieces_of(const std::string& text, std::size_t max_piece)
{
    std::vector<std::string> pieces;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t line_end = newline == std::string::npos ? text.size() : newline + 1;
        const std::size_t end = std::min(line_end, begin + max_piece);
        pieces.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return pieces;
}

// Scans and stores one piece as the loader does, its text up to its first NUL, into the one
// line that the loader reuses too: members of another kind keep what an earlier line left.
// False for the piece that opens the symbol table section, which stores nothing.
inline bool read_piece(ListingScanner& scanner, ScannedLine& line, ListingReader& reader, std::string_view piece,
                       std::size_t file_line = 1)
{
    scanner.scan(piece.substr(0, piece.find('\0')), line);
    if (line.kind == ScannedLine::Kind::kSymbolTable)
        return false;
    reader.read(line, file_line);
    return true;
}

struct Outcome {
    std::unique_ptr<MemoryImage> memory = std::make_unique<MemoryImage>();
    SymbolTable symbols;
    std::size_t overwritten = 0;
    long first_overwritten = 0;
    std::size_t marked = 0;
    std::size_t relocatable = 0;
    std::size_t lacking = 0;
    std::size_t unlocated = 0;
    std::size_t hidden = 0;
    long first_hidden = 0;
    std::size_t first_hidden_line = 0;
    std::optional<std::int32_t> listed_end;

    void take_counts(const ListingReader& reader)
    {
        unlocated = reader.unlocated_words();
        hidden = reader.hidden_bytes();
        first_hidden = reader.first_hidden_address();
        first_hidden_line = reader.first_hidden_line();
        listed_end = reader.listed_end();
        overwritten = reader.overwritten_words();
        first_overwritten = reader.first_overwritten_address();
        marked = reader.linker_marked_words();
        relocatable = reader.relocatable_words();
        lacking = reader.lacking_operand_words();
    }
};

} // namespace listing_read
