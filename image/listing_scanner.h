#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "image/listing_line.h"
#include "image/pdp11_operands.h"

// A word or byte field of a code line, its value cut to the 16 bits a word holds.
struct ListedField {
    std::uint16_t value = 0;
    std::uint8_t width = 0; // listing_line::kWordDigits or kByteDigits
    char mark = 0;          // '\'', 'G', 'C' or 0
};

// What one line of a listing holds, as far as the line itself tells: the scanner fills it,
// the reader stores it. Only the members of the line's kind are set; the others keep what an
// earlier line left there.
struct ScannedLine {
    static constexpr std::uint16_t kNoInstruction = UINT16_MAX;
    // More than the field columns hold: a byte field and the blank or mark behind it take
    // four of their 31 columns, so a line lists at most eight.
    static constexpr std::size_t kMaxFields = 16;

    enum class Kind : std::uint8_t {
        kNothing,        // a line that gives nothing: blank, a page header, a title
        kSymbolTable,    // the title of the symbol table section: nothing behind it is read
        kOperandWord,    // an operand line of the teletype layout: its word and mark
        kCodeLine,       // a code line with a location
        kNoLocation,     // a code line whose data column holds no location
        kValue,          // a code line that lists a value (an assignment, .END) and no location
        kUnlocatedWords, // a code line that lists its words without their location (.NLIST LOC)
        kErrorLine,      // a line of the cross-assembler's own that reports an error in a source line
    };

    Kind kind = Kind::kNothing;
    // The mark of an operand word or of a listed value.
    char mark = 0;
    // The location of a code line, the word of an operand line, the value a line lists.
    std::int32_t value = 0;
    // What the statement of a code line does besides giving code.
    listing_line::StatementEffects effects;
    // DEC's error letters flag the line: the assembler found an error in it.
    bool flagged = false;
    // Of an error line: the source line it reports (FILE:N, or FILE:N->MACRO:N inside a
    // macro), a view into the scanned text.
    std::string_view error_source;
    // The value a code line lists behind its location (NAME: .END START, an assignment
    // behind a location), which it does not store, and its mark.
    struct ListedValue {
        std::int32_t value = 0;
        char mark = 0;
    };
    std::optional<ListedValue> listed_value;
    // The layout of blanks lists that value in the word column behind the location: the
    // line gives its label the location and is a value line otherwise.
    bool value_behind_location = false;
    // The first field's value as listed, not cut to 16 bits.
    std::int32_t first_field_value = 0;
    // The label the code line defines, if any: a view into the scanned text.
    std::optional<std::string_view> label;
    // The extension words of the line's instruction; none when the line holds no
    // instruction statement.
    OperandWords operands;
    // Index among the fields of the first word field, which may be an instruction.
    std::uint16_t instruction = kNoInstruction;
    // The word and byte fields behind the location (and of a line without its location,
    // all the words it lists).
    std::uint16_t field_count = 0;
    std::array<ListedField, kMaxFields> fields;
};

// Tells the lines of a MACRO-11 listing apart and reads what they hold, without storing
// anything. It understands DEC's wide and teletype layouts (tabs at 8-column stops, a table
// of contents, error letters in the first columns, operand words on lines of their own)
// and the cross-assemblers' layout of blanks. Each line is read once, from its first
// character on, keeping the column as it goes.
//
// A code line reads from the data column on (tabs widened to their stops):
//   location (6 octal digits), then word fields (6 digits) and byte fields (3 digits), each
//   possibly marked ' (relocatable), G (global) or C (complex), then the source text, which
//   may begin with label definitions (NAME: or NAME::). A local label right behind the
//   fields (100$:, 2018$:) begins the source text; its first three digits are no byte.
// The data column is where the line number ends on the first line read as a code line (one
// that begins with a blank or a tab, or with error letters); it is the scanner's state.
class ListingScanner {
public:
    // Scans the text of one line piece (up to its first NUL) into line.
    void scan(std::string_view text, ScannedLine& line);

private:
    // Scans the code line from data, where its data column lies; start is where the line
    // begins, with the number read there.
    void scan_code_line(std::string_view line, listing_line::Place data, const listing_line::LineStart& start,
                        ScannedLine& code);
    // The column of DEC's location, a tab stop behind the data column.
    std::size_t location_column() const
    {
        return (data_column_ / listing_line::kTabWidth + 1) * listing_line::kTabWidth;
    }
    // Decides whether the first number of a code line, read as its location, is one.
    void settle_location(std::string_view line, listing_line::Place first, bool laid_out_with_tabs,
                         bool has_flag_column, ScannedLine& code) const;

    std::size_t data_column_ = 0; // 0 until the first code line fixes it
    // DEC's teletype layout, known by its operand lines (behind tabs, a tab stop behind the
    // location column) or by a line laid out with tabs whose source text stands right behind
    // its one field: one field column on the lines laid out with tabs, not three.
    bool teletype_ = false;
};
