#include "image/listing_reader.h"

#include <new>

#include "image/listing_line.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

namespace {

constexpr long kWordBytes = 2;

// What the overwrite count notes about each word of the image.
constexpr std::uint8_t kLowByteStored = 1;  // this reader stored the byte at the even address
constexpr std::uint8_t kHighByteStored = 2; // ... and the one at the odd address
constexpr std::uint8_t kCountedOverwritten = 4;

std::size_t cell_of(long address) { return static_cast<std::size_t>(address) >> 1; }

bool is_linker_mark(char mark) { return mark == 'G' || mark == 'C'; }

// The bytes of the image that a field fills.
long field_bytes(std::size_t width) { return width == listing_line::kWordDigits ? kWordBytes : 1; }

// The PC-relative displacement from the index word at address to the target: the PC
// already points behind the index word.
std::uint16_t displacement(long target, long address)
{
    return static_cast<std::uint16_t>(static_cast<unsigned long>(target - (address + kWordBytes)));
}

} // namespace

ListingReader::ListingReader(MemoryImage& memory, SymbolTable* symbols)
    : memory_(memory), symbols_(symbols),
      cell_notes_(static_cast<std::uint8_t*>(std::calloc(MemoryImage::kImageCells, 1)))
{
    if (cell_notes_ == nullptr)
        throw std::bad_alloc();
}

std::size_t ListingReader::OpenInstruction::unlisted_operands() const
{
    return next_operand < operands.count ? static_cast<std::size_t>(operands.count - next_operand) : 0;
}

std::size_t ListingReader::lacking_operand_words() const
{
    return lacking_operand_words_ + (open_instruction_ ? open_instruction_->unlisted_operands() : 0);
}

void ListingReader::read(const ScannedLine& line, std::size_t file_line)
{
    if (line.flagged)
        note_error_line(line, file_line);
    if (line.kind == ScannedLine::Kind::kCodeLine) { // nearly every line of a listing
        read_code_line(line, file_line);
        after_unlocated_words_ = false;
        return;
    }
    switch (line.kind) {
    case ScannedLine::Kind::kOperandWord:
        read_operand_word(static_cast<std::uint16_t>(line.value), line.mark);
        return;
    case ScannedLine::Kind::kValue:
        if (line.effects.ends_program)
            note_listed_end(line.value, line.mark);
        read_line_without_location(line);
        break;
    case ScannedLine::Kind::kUnlocatedWords:
        unlocated_words_ += line.field_count;
        open_instruction_.reset(); // operand lines behind it have no address
        read_line_without_location(line);
        after_unlocated_words_ = true;
        return;
    case ScannedLine::Kind::kNoLocation:
        read_line_without_location(line);
        break;
    case ScannedLine::Kind::kErrorLine:
        note_error_line(line, file_line);
        return;
    case ScannedLine::Kind::kNothing:
        return; // page headers and blank lines stand anywhere, between an instruction and its operands too
    case ScannedLine::Kind::kCodeLine: // read above
    case ScannedLine::Kind::kSymbolTable:
        break;
    }
    after_unlocated_words_ = false;
}

// Errors count per source line: a flagged line once, and the cross-assembler's error lines
// once for each source line they name in turn.
void ListingReader::note_error_line(const ScannedLine& line, std::size_t file_line)
{
    if (line.kind == ScannedLine::Kind::kErrorLine) {
        if (line.error_source == last_error_source_)
            return;
        last_error_source_.assign(line.error_source);
    }
    if (error_lines_ == 0)
        first_error_line_ = file_line;
    ++error_lines_;
}

// The start .END lists: kept when unmarked and an address -ea takes; a mark tells a
// relocatable start.
void ListingReader::note_listed_end(std::int32_t value, char mark)
{
    if (mark == '\'')
        end_marked_relocatable_ = true;
    constexpr std::int32_t kHighestStart = 0177777;
    if (mark == '\0' && !listed_end_ && value >= 0 && value <= kHighestStart)
        listed_end_ = value;
}

// What a line's statement does to the sections, whatever the line shows.
void ListingReader::read_statement(const ScannedLine& line)
{
    using Section = listing_line::StatementEffects::Section;
    entered_absolute_section_ = entered_absolute_section_ || line.effects.enters_absolute_section;
    if (line.effects.section != Section::kSame)
        in_asect_ = line.effects.section == Section::kAsect;
}

void ListingReader::read_operand_word(std::uint16_t value, char mark)
{
    // Without a code line right before it the word has no address; it is dropped, and
    // counted when it continues a line listed without its location.
    if (!open_instruction_) {
        if (after_unlocated_words_)
            ++unlocated_words_;
        return;
    }
    store_extension_word(*open_instruction_, ListedField{value, listing_line::kWordDigits, mark});
    located_end_ = open_instruction_->next_address;
}

void ListingReader::read_code_line(const ScannedLine& line, std::size_t file_line)
{
    if (line.value_behind_location) {
        read_value_behind_location(line);
        return;
    }
    read_statement(line);
    // Operand words not listed before a line elsewhere were never listed: the listing
    // was made with its binary extensions hidden.
    std::size_t lacking = 0;
    if (open_instruction_ && line.value != open_instruction_->next_address) {
        lacking = open_instruction_->unlisted_operands();
        lacking_operand_words_ += lacking;
    }
    // A line that switches sections or assigns the location shows where it moved to, not
    // the end of what came before.
    if (!line.effects.sets_location)
        note_hidden_bytes(line.value, lacking);
    read_located_labels_and_end(line);
    store_fields(line);
    located_end_ = open_instruction_->next_address;
    located_line_ = file_line;
    location_moved_ = line.effects.moves_location;
    padded_ = false;
}

// Between two lines with locations, the bytes from the end of what the first one listed
// up to the second location are not shown, unless something in between reserved space or
// moved the location; the operand words the first one lacks come off them, and a line
// that padded in between accounts for one byte.
void ListingReader::note_hidden_bytes(long location, std::size_t lacking_words)
{
    if (location_moved_ || location <= located_end_)
        return;
    long hidden = location - located_end_ - static_cast<long>(lacking_words) * kWordBytes;
    if (padded_)
        --hidden;
    if (hidden <= 0)
        return;
    if (hidden_bytes_ == 0) {
        first_hidden_address_ = located_end_;
        first_hidden_line_ = located_line_;
    }
    hidden_bytes_ += static_cast<std::size_t>(hidden);
}

void ListingReader::note_between(const ScannedLine& line)
{
    read_statement(line);
    const listing_line::StatementEffects& effects = line.effects;
    padded_ = padded_ || effects.pads;
    location_moved_ = location_moved_ || (effects.moves_location && !effects.pads);
}

// A location and a value behind it in the layout of blanks (NAME: .REPT 58., NAME: .END,
// an assignment): the labels get the location, and the line is a value line otherwise.
void ListingReader::read_value_behind_location(const ScannedLine& line)
{
    read_located_labels_and_end(line);
    note_between(line);
}

// A line with a location gives it to the label waiting for one and to its own, and the
// value behind it to the .END hint. Inline: most lines have neither.
inline void ListingReader::read_located_labels_and_end(const ScannedLine& line)
{
    if (line.effects.ends_program && line.listed_value)
        note_listed_end(line.listed_value->value, line.listed_value->mark);
    if (line.label || !pending_label_.empty())
        insert_located_labels(line);
}

void ListingReader::insert_located_labels(const ScannedLine& line)
{
    if (symbols_ != nullptr) {
        if (!pending_label_.empty())
            symbols_->insert(pending_label_, line.value);
        if (line.label)
            symbols_->insert(*line.label, line.value);
    }
    pending_label_.clear();
}

// A line that lists a value where a location would stand, or has no location: the
// instruction before it stays open, its operand words the listing lacks counted at the next
// location, and its label waits for the next line that has one.
void ListingReader::read_line_without_location(const ScannedLine& line)
{
    if (line.label)
        pending_label_.assign(*line.label);
    note_between(line);
}

inline void ListingReader::store_field(long address, const ListedField& field, bool pc_relative)
{
    // Most fields carry no mark.
    if (field.mark != 0) {
        if (is_linker_mark(field.mark))
            ++linker_marked_words_;
        if (field.mark == '\'') {
            // An apostrophe marks every relocatable value; only a PC-relative operand's index
            // word is listed as its target rather than as the word itself. Its displacement
            // depends on the link too, except in an .ASECT, where the cross-assembler marks
            // PC-relative references as well.
            if (field.width == listing_line::kWordDigits && pc_relative) {
                if (!in_asect_)
                    ++relocatable_words_;
                store_word(address, displacement(field.value, address));
                return;
            }
            ++relocatable_words_;
        }
    }
    if (field.width == listing_line::kByteDigits)
        store_byte(address, static_cast<std::uint8_t>(field.value));
    else
        store_word(address, field.value);
}

void ListingReader::store_fields(const ScannedLine& line)
{
    const std::span<const ListedField> fields(line.fields.data(), line.field_count);

    // The fields behind an instruction are its extension words, in order, and operand
    // lines may continue them; every other field is data.
    OpenInstruction& open = open_instruction_.emplace(OpenInstruction{});
    open.next_address = line.value;
    open.operands = line.operands;
    const std::size_t data_fields =
        line.instruction != ScannedLine::kNoInstruction ? line.instruction + 1 : fields.size();
    for (const ListedField& field : fields.first(data_fields)) {
        store_field(open.next_address, field, false);
        open.next_address += field_bytes(field.width);
    }
    for (const ListedField& field : fields.subspan(data_fields))
        store_extension_word(open, field);
}

// Stores the field as the instruction's extension word number open.next_operand, at the
// address behind the words before it.
void ListingReader::store_extension_word(OpenInstruction& open, const ListedField& field)
{
    // Only a relocatable word may be a PC-relative index word listed as its target.
    store_field(open.next_address, field, field.mark == '\'' && open.operands.is_pc_relative(open.next_operand));
    open.next_address += field_bytes(field.width);
    ++open.next_operand;
}

void ListingReader::store_word(long address, std::uint16_t word)
{
    if (!MemoryImage::holds_address(address))
        return;
    note_store(cell_of(address), word, kLowByteStored | kHighByteStored);
    memory_.store_word(address, word);
}

inline void ListingReader::store_byte(long address, std::uint8_t byte)
{
    if (!MemoryImage::holds_address(address))
        return;
    const bool high_half = (address & 1) != 0;
    note_store(cell_of(address), static_cast<std::uint16_t>(high_half ? byte << 8 : byte),
               high_half ? kHighByteStored : kLowByteStored);
    memory_.store_byte(address, byte);
}

// Notes the halves of a word about to be stored, value holding them in place: when one
// changes a byte stored before, the word counts as overwritten, once.
void ListingReader::note_store(std::size_t cell, std::uint16_t value, std::uint8_t halves)
{
    std::uint8_t& note = cell_notes_[cell];
    if (note != 0) // stored into before: nearly never
        note_store_again(note, cell, value, halves);
    note |= halves;
}

void ListingReader::note_store_again(std::uint8_t& note, std::size_t cell, std::uint16_t value, std::uint8_t halves)
{
    if ((note & kCountedOverwritten) != 0)
        return; // each word counts once
    const unsigned differs = memory_.cell(cell).value ^ value;
    const auto changed = static_cast<std::uint8_t>(((differs & 0x00FF) != 0 ? kLowByteStored : 0) |
                                                   ((differs & 0xFF00) != 0 ? kHighByteStored : 0));
    if ((note & halves & changed) != 0) {
        note |= kCountedOverwritten;
        const auto word_address = static_cast<long>(cell * kWordBytes);
        if (overwritten_words_ == 0 || word_address < first_overwritten_address_)
            first_overwritten_address_ = word_address;
        ++overwritten_words_;
    }
}
