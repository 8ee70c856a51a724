#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/pdp11_operands.h"

class MemoryImage;
class SymbolTable;

// Reads a MACRO-11 listing, one line piece at a time, into a memory image and (when given)
// a symbol table. It understands DEC's wide and teletype layouts (tabs at 8-column stops,
// a table of contents, error letters in the first columns, operand words on lines of their
// own) and the cross-assemblers' layout of blanks.
//
// A code line reads from the data column on (tabs widened to their stops):
//   location (6 octal digits), then word fields (6 digits) and byte fields (3 digits), each
//   possibly marked ' (relocatable), G (global) or C (complex), then the source text, which
//   may begin with label definitions (NAME: or NAME::). A local label right behind the
//   fields (100$:, 2018$:) begins the source text; its first three digits are no byte.
// The data column is where the line number of the first code line ends.
class ListingReader {
public:
    // The longest piece a line is read in; longer lines arrive as several pieces.
    static constexpr std::size_t kPieceLimit = 1023;

    ListingReader(MemoryImage& memory, SymbolTable* symbols);

    // Handles one piece as a line of its own. Returns false once the piece that opens the
    // symbol table section was seen; nothing after it is read.
    bool read_piece(std::string_view piece);
    // The same for a piece already cut at its first NUL, as LinePieces::next_text gives it:
    // a line buffer ends there.
    bool read_text(std::string_view text);

    // Words whose value a later store changed (sections listed over one another, a location
    // set back), each counted once; storing the value a word already holds changes nothing.
    std::size_t overwritten_words() const { return overwritten_words_; }
    // The lowest of those words; meaningful only when there is one.
    long first_overwritten_address() const { return first_overwritten_address_; }
    // Fields marked G or C, whose listed values the linker still changes.
    std::size_t linker_marked_words() const { return linker_marked_words_; }
    // Fields marked ' that were stored as listed: values relative to their section's base.
    std::size_t relocatable_words() const { return relocatable_words_; }
    // Extension words of listed instructions that the listing does not show (binary
    // extensions not listed), including those of the instruction still open now.
    std::size_t lacking_operand_words() const;

private:
    // A word or byte field of a code line, its value cut to the 16 bits a word holds.
    struct Field {
        std::uint16_t value = 0;
        std::uint8_t width = 0; // listing_line::kWordDigits or kByteDigits
        char mark = 0;
    };

    // What the scan of a code line found, before anything of it is stored.
    struct CodeLine {
        static constexpr std::size_t kNoInstruction = SIZE_MAX;
        // A field takes at least three characters of a piece.
        static constexpr std::size_t kMaxFields = kPieceLimit / 3 + 1;

        std::optional<long> location; // none when the line does not begin with one
        std::size_t field_count = 0;  // the word and byte fields behind the location
        std::array<Field, kMaxFields> fields;
        std::size_t instruction = kNoInstruction; // the first word field, which may be an instruction
        std::size_t stop = 0;          // where the fields end: the source text, or what ends the line
        bool label_may_follow = false; // no number could be read at stop, so a label may stand there

        std::span<const Field> listed() const { return std::span<const Field>(fields).first(field_count); }
    };

    // The latest code line that had a location, for the operand lines that follow it.
    struct OpenInstruction {
        long next_address = 0;
        OperandWords operands; // of the line's instruction; none when the line holds no instruction
        int next_operand = 0;  // extension word number of the next word behind the instruction

        // Extension words of the instruction not listed yet.
        std::size_t unlisted_operands() const;
    };

    void read_operand_word(std::uint16_t value, char mark);
    void scan_code_line(std::string_view line, std::size_t data);
    static void read_fields(std::string_view line, std::size_t data, CodeLine& code);
    void store_fields(std::string_view line, const CodeLine& code);
    void store_extension_word(OpenInstruction& open, const Field& field);
    void read_label(std::string_view line, std::size_t pos, std::optional<long> line_address);
    void store_field(long address, const Field& field, bool pc_relative);
    void store_word(long address, std::uint16_t word);
    void store_byte(long address, std::uint8_t byte);
    void note_store(std::size_t cell, std::uint16_t value, std::uint8_t halves);

    MemoryImage& memory_;
    SymbolTable* symbols_;
    bool finished_ = false;
    std::size_t data_column_ = 0; // 0 until the first code line fixes it
    std::string pending_label_;   // empty when none is pending
    std::optional<OpenInstruction> open_instruction_;
    std::vector<std::uint8_t> cell_notes_; // per word, for the overwrite count (see note_store)
    std::size_t overwritten_words_ = 0;
    long first_overwritten_address_ = 0;
    std::size_t linker_marked_words_ = 0;
    std::size_t relocatable_words_ = 0;
    std::size_t lacking_operand_words_ = 0; // of instructions no longer open
    CodeLine code_line_; // the current line's fields, kept to reuse their storage
};
