#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/listing_scanner.h"
#include "image/pdp11_operands.h"

class MemoryImage;
class SymbolTable;

// Stores the lines of a MACRO-11 listing, as the scanner read them, into a memory image and
// their labels into a symbol table (when given), line after line in the order in which the
// listing holds them. What a line means for the image depends on the lines before it: operand lines
// continue the instruction of the last code line, and a label on a line without location
// waits for the next line that has one.
class ListingReader {
public:
    ListingReader(MemoryImage& memory, SymbolTable* symbols);

    // Stores the scanned line, which follows those stored before; file_line is its line in
    // the file (1 + the line feeds before it).
    void read(const ScannedLine& line, std::size_t file_line);

    // Words whose value a later store changed (sections listed over one another, a location
    // set back), each counted once; storing the value a word already holds changes nothing.
    std::size_t overwritten_words() const { return overwritten_words_; }
    // The lowest of those words; meaningful only when there is one.
    long first_overwritten_address() const { return first_overwritten_address_; }
    // Fields marked G or C, whose listed values the linker still changes.
    std::size_t linker_marked_words() const { return linker_marked_words_; }
    // Words and bytes marked ', whose values depend on where their section is linked:
    // stored as listed, or displaced where a PC-relative index word is listed as its target
    // (those of an .ASECT excepted, whose displacements are right).
    std::size_t relocatable_words() const { return relocatable_words_; }
    // A relocatable program without a marked word: no word was counted as relocatable, and
    // .END lists a start marked ' or no line entered an absolute section (.ASECT, .PSECT with
    // ABS, .ENABL ABS). Its addresses are right only if it is linked at 0.
    bool relocatable_program() const
    {
        return relocatable_words_ == 0 && (end_marked_relocatable_ || !entered_absolute_section_);
    }
    // Source lines with assembler errors: lines DEC's error letters flag, and source lines
    // the cross-assembler's error lines report (several errors of one line count once). The
    // file line of the first; meaningful only when there is one.
    std::size_t error_lines() const { return error_lines_; }
    std::size_t first_error_line() const { return first_error_line_; }
    // Extension words of listed instructions that the listing does not show (binary
    // extensions not listed), including those of the instruction still open now.
    std::size_t lacking_operand_words() const;
    // Words of lines listed without their locations (.NLIST LOC), which are not stored.
    std::size_t unlocated_words() const { return unlocated_words_; }
    // Bytes within the program that the listing does not show (macro expansions, .NLIST
    // BIN or BEX): between two lines with locations, those past what the first one listed,
    // where nothing reserved space or moved the location. The first such in file order,
    // and the file line of the line they follow; meaningful only when there is one.
    std::size_t hidden_bytes() const { return hidden_bytes_; }
    long first_hidden_address() const { return first_hidden_address_; }
    std::size_t first_hidden_line() const { return first_hidden_line_; }
    // The value the listing's .END lists without a mark, from 0 to 0177777: the start it names.
    std::optional<std::int32_t> listed_end() const { return listed_end_; }

private:
    // The latest code line that had a location, for the operand lines that follow it.
    struct OpenInstruction {
        long next_address = 0;
        OperandWords operands;          // of the line's instruction; none when the line holds no instruction
        std::uint64_t next_operand = 0; // extension word number of the next word behind the instruction

        // Extension words of the instruction not listed yet.
        std::size_t unlisted_operands() const;
    };

    void read_operand_word(std::uint16_t value, char mark);
    void read_code_line(const ScannedLine& line, std::size_t file_line);
    void read_line_without_location(const ScannedLine& line);
    // Between two lines with locations, what a line without one does to the gap.
    void note_between(const ScannedLine& line);
    void read_value_behind_location(const ScannedLine& line);
    void read_located_labels_and_end(const ScannedLine& line);
    void insert_located_labels(const ScannedLine& line);
    void read_statement(const ScannedLine& line);
    void note_listed_end(std::int32_t value, char mark);
    void note_error_line(const ScannedLine& line, std::size_t file_line);
    void note_hidden_bytes(long location, std::size_t lacking_words);
    void store_fields(const ScannedLine& line);
    void store_extension_word(OpenInstruction& open, const ListedField& field);
    void store_field(long address, const ListedField& field, bool pc_relative);
    void store_word(long address, std::uint16_t word);
    void store_byte(long address, std::uint8_t byte);
    void note_store(std::size_t cell, std::uint16_t value, std::uint8_t halves);
    void note_store_again(std::uint8_t& note, std::size_t cell, std::uint16_t value, std::uint8_t halves);

    struct FreeNotes {
        void operator()(std::uint8_t* notes) const { std::free(notes); }
    };

    MemoryImage& memory_;
    SymbolTable* symbols_;
    std::string pending_label_; // empty when none is pending
    std::optional<OpenInstruction> open_instruction_;
    // Per word, for the overwrite count (see note_store). Zeroed by calloc, which takes
    // pages the system has zeroed: those of words no line stores into are never touched.
    std::unique_ptr<std::uint8_t[], FreeNotes> cell_notes_;
    std::size_t overwritten_words_ = 0;
    long first_overwritten_address_ = 0;
    std::size_t linker_marked_words_ = 0;
    std::size_t relocatable_words_ = 0;
    std::size_t lacking_operand_words_ = 0; // of instructions no longer open
    std::size_t unlocated_words_ = 0;
    bool after_unlocated_words_ = false; // the last line that was read listed words without location
    // The last line with a location: where what it and its operand lines list ends (the
    // largest number before the first, so that no gap is counted in front of it), its file
    // line, whether it or a line since reserved space or moved the location, and whether a
    // line since padded (.EVEN, .ODD: one byte of a gap).
    long located_end_ = std::numeric_limits<long>::max();
    std::size_t located_line_ = 0;
    bool location_moved_ = false;
    bool padded_ = false;
    // Sections: in an .ASECT now; whether any line entered an absolute section; whether .END
    // listed a start marked '.
    bool in_asect_ = false;
    bool entered_absolute_section_ = false;
    bool end_marked_relocatable_ = false;
    std::size_t error_lines_ = 0;
    std::size_t first_error_line_ = 0;
    std::string last_error_source_; // of the last error line: its errors count once
    std::size_t hidden_bytes_ = 0;
    long first_hidden_address_ = 0;
    std::size_t first_hidden_line_ = 0;
    std::optional<std::int32_t> listed_end_;
};
