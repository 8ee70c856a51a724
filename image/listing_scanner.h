#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "image/pdp11_operands.h"

// A word or byte field of a code line, its value cut to the 16 bits a word holds.
struct ListedField {
    std::uint16_t value = 0;
    std::uint8_t width = 0; // listing_line::kWordDigits or kByteDigits
    char mark = 0;          // '\'', 'G', 'C' or 0
};

// What one line of a listing gives the reader: everything that can be told from the line
// itself, so that lines can be scanned apart from (and ahead of) storing them. Kept small:
// a large listing passes through as some hundred thousand of them.
struct ScannedLine {
    static constexpr std::uint16_t kNoInstruction = UINT16_MAX;

    enum class Kind : std::uint8_t {
        kOperandWord, // an operand line of the teletype layout: its word and mark
        kCodeLine,    // a code line with a location
        kNoLocation,  // a code line whose data column holds no location
    };

    Kind kind = Kind::kCodeLine;
    char mark = 0;          // of an operand word
    bool has_label = false; // the code line defines a label (the next of ScannedLines::labels)
    // The extension words of the line's instruction (see operands()).
    std::uint8_t operand_count = 0;
    std::uint8_t pc_relative_operands = 0;
    std::int32_t value = 0; // the location of a code line, the word of an operand line
    // The line's word and byte fields behind the location: the next of ScannedLines::fields.
    std::uint16_t field_count = 0;
    // Index among them of the first word field, which may be an instruction.
    std::uint16_t instruction = kNoInstruction;

    // The extension words of the instruction; none when the line holds no instruction
    // statement.
    OperandWords operands() const { return {operand_count, pc_relative_operands}; }
};

// The lines scanned from one stretch of a listing, in order, with their fields and labels
// one after another; up to a fixed number of lines and fields, so that a batch never
// allocates once made, and scanning one needs no memory.
class ScannedLines {
public:
    static constexpr std::size_t kLineCapacity = 8192;
    // A field takes at least three characters of a line piece.
    static constexpr std::size_t kMaxFieldsPerLine = 1023 / 3 + 1;
    static constexpr std::size_t kFieldCapacity = kLineCapacity + kMaxFieldsPerLine;

    ScannedLines();

    void clear();
    // Whether one more line, with as many fields as a line can hold, fits.
    bool has_room() const
    {
        return lines_.size() < kLineCapacity && fields_.size() + kMaxFieldsPerLine <= kFieldCapacity;
    }

    std::span<const ScannedLine> lines() const { return lines_; }
    std::span<const ListedField> fields() const { return fields_; }
    // Views into the texts scanned.
    std::span<const std::string_view> labels() const { return labels_; }
    // Set by the line that opens the symbol table section: nothing behind it is read.
    bool reached_symbol_table() const { return reached_symbol_table_; }

    // For the scanner, which checks has_room() before each line.
    ScannedLine& add_line() { return lines_.emplace_back(); }
    void add_field(const ListedField& field) { fields_.push_back(field); }
    void add_label(std::string_view label) { labels_.push_back(label); }
    void mark_symbol_table() { reached_symbol_table_ = true; }

private:
    std::vector<ScannedLine> lines_;
    std::vector<ListedField> fields_;
    std::vector<std::string_view> labels_;
    bool reached_symbol_table_ = false;
};

// Tells the lines of a MACRO-11 listing apart and reads what they hold, without storing
// anything. It understands DEC's wide and teletype layouts (tabs at 8-column stops, a table
// of contents, error letters in the first columns, operand words on lines of their own)
// and the cross-assemblers' layout of blanks.
//
// A code line reads from the data column on (tabs widened to their stops):
//   location (6 octal digits), then word fields (6 digits) and byte fields (3 digits), each
//   possibly marked ' (relocatable), G (global) or C (complex), then the source text, which
//   may begin with label definitions (NAME: or NAME::). A local label right behind the
//   fields (100$:, 2018$:) begins the source text; its first three digits are no byte.
// The data column is where the line number of the first code line ends. It is the
// scanner's only state: once it is fixed, copies of the scanner read any line alike.
class ListingScanner {
public:
    // The longest piece a line is read in; longer lines arrive as several pieces.
    static constexpr std::size_t kPieceLimit = 1023;

    // Scans one piece, cut at its first NUL as a line buffer ends there, into lines (which
    // must have room). Returns false for the piece that opens the symbol table section.
    bool scan_text(std::string_view text, ScannedLines& lines);
    // Scans the pieces of chunk (whole pieces, see ChunkReader) from index from on, as
    // many as lines has room for or up to the symbol table section. Returns the index
    // behind the last piece scanned.
    std::size_t scan_chunk(std::string_view chunk, std::size_t from, ScannedLines& lines);

    std::size_t data_column() const { return data_column_; }

private:
    // Scans the code line from index data, where its data column lies.
    static void scan_code_line(std::string_view line, std::size_t data, ScannedLines& lines);

    std::size_t data_column_ = 0; // 0 until the first code line fixes it
};
