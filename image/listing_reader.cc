#include "image/listing_reader.h"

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

// Local labels of the source text (100$:, 2018$:) read as three octal digits with a '$',
// '8' or '9' right behind them.
bool continues_local_label(char c) { return c == '$' || c == '8' || c == '9'; }

// The bytes of the image that a field fills.
long field_bytes(std::size_t width) { return width == listing_line::kWordDigits ? kWordBytes : 1; }

std::uint16_t low_word(long value) { return static_cast<std::uint16_t>(static_cast<unsigned long>(value)); }

// The PC-relative displacement from the index word at address to the target: the PC
// already points behind the index word.
std::uint16_t displacement(long target, long address) { return low_word(target - (address + kWordBytes)); }

} // namespace

ListingReader::ListingReader(MemoryImage& memory, SymbolTable* symbols)
    : memory_(memory), symbols_(symbols), cell_notes_(MemoryImage::kImageCells, 0)
{
}

std::size_t ListingReader::OpenInstruction::unlisted_operands() const
{
    return next_operand < operands.count ? static_cast<std::size_t>(operands.count - next_operand) : 0;
}

std::size_t ListingReader::lacking_operand_words() const
{
    return lacking_operand_words_ + (open_instruction_ ? open_instruction_->unlisted_operands() : 0);
}

bool ListingReader::read_piece(std::string_view piece)
{
    return read_text(listing_line::trimmed(piece));
}

bool ListingReader::read_text(std::string_view text)
{
    using namespace listing_line;
    if (finished_)
        return false;
    const std::string_view line = without_trailing_space(text);
    if (line.empty())
        return true;
    // Page headers, titles and error lines begin in the first column, and so does the title
    // of the symbol table section; code lines flagged with error letters do too, and are
    // read as if the letters were blanks.
    std::size_t error_letters = 0;
    if (!is_blank_or_tab(line.front())) {
        if (starts_symbol_table(line)) {
            finished_ = true;
            return false;
        }
        error_letters = error_letter_count(line);
        if (error_letters == 0)
            return true;
    }
    const LineStart start = line_start(line, error_letters);

    if (const auto operand = operand_line(line, start, data_column_)) {
        read_operand_word(low_word(operand->value), operand->mark);
        return true;
    }
    if (is_contents_entry(line, start))
        return true;
    if (data_column_ == 0)
        data_column_ = start.number_end_column();
    const auto data = position_of_column(line, start, data_column_);
    if (!data)
        return true; // the line ends before the data column
    scan_code_line(line, *data);
    return true;
}

void ListingReader::read_operand_word(std::uint16_t value, char mark)
{
    // Without a code line right before it the word has no address; it is dropped.
    if (!open_instruction_)
        return;
    store_extension_word(*open_instruction_, Field{value, listing_line::kWordDigits, mark});
}

// Scans the code line from index data, where its data column lies.
void ListingReader::scan_code_line(std::string_view line, std::size_t data)
{
    read_fields(line, data, code_line_);
    const CodeLine& code = code_line_;
    if (code.location && !pending_label_.empty()) {
        if (symbols_ != nullptr)
            symbols_->insert(pending_label_, static_cast<std::int32_t>(*code.location));
        pending_label_.clear();
    }
    if (code.location)
        store_fields(line, code);
    else
        open_instruction_.reset(); // operand lines after a line without location have no address
    if (code.label_may_follow)
        read_label(line, code.stop, code.location);
}

void ListingReader::read_fields(std::string_view line, std::size_t data, CodeLine& code)
{
    using namespace listing_line;
    code.field_count = 0;
    code.instruction = CodeLine::kNoInstruction;
    std::size_t pos = skip_space(line, data);
    OctalNumber number = read_octal(line, pos);
    // Only six digits can open a code line; a byte before the location has no place to go,
    // and ends the line unstored.
    if (number.width == kWordDigits) {
        code.location = number.value;
        pos += kWordDigits;
        for (;;) {
            pos = skip_space(line, pos);
            number = read_octal(line, pos);
            if (number.width != kWordDigits && number.width != kByteDigits)
                break;
            const std::size_t end = pos + number.width;
            if (number.width == kByteDigits && end < line.size() && continues_local_label(line[end]))
                break; // the source text begins here, with a local label
            pos = end;
            char mark = 0;
            if (pos < line.size() && is_relocation_mark(line[pos]))
                mark = line[pos++];
            // Without a branch: whether a field is a word or a byte is random to the processor.
            const bool first_word = (number.width == kWordDigits) & (code.instruction == CodeLine::kNoInstruction);
            code.instruction = first_word ? code.field_count : code.instruction;
            code.fields[code.field_count++] = Field{low_word(number.value), static_cast<std::uint8_t>(number.width), mark};
        }
    } else {
        code.location.reset();
    }
    code.stop = pos;
    code.label_may_follow = number.width == 0;
}

void ListingReader::store_fields(std::string_view line, const CodeLine& code)
{
    using namespace listing_line;
    // Operand words not listed before a line elsewhere were never listed: the listing
    // was made with its binary extensions hidden.
    if (open_instruction_ && *code.location != open_instruction_->next_address)
        lacking_operand_words_ += open_instruction_->unlisted_operands();

    // The line's first word field is an instruction only when the source text holds one;
    // data directives, comments and continuation lines carry data only. The fields behind
    // it are its extension words, in order, and operand lines may continue them. (Only an
    // instruction with extension words needs the source text asked.)
    OpenInstruction& open = open_instruction_.emplace(OpenInstruction{});
    open.next_address = *code.location;
    const std::span<const Field> fields = code.listed();
    std::size_t extension_words = fields.size();
    if (code.instruction != CodeLine::kNoInstruction) {
        extension_words = code.instruction + 1;
        const OperandWords operands = operand_words(fields[code.instruction].value);
        if (operands.count > 0 && holds_statement(line, code.stop))
            open.operands = operands;
    }
    for (const Field& field : fields.first(extension_words)) {
        store_field(open.next_address, field, false);
        open.next_address += field_bytes(field.width);
    }
    for (const Field& field : fields.subspan(extension_words))
        store_extension_word(open, field);
}

// Stores the field as the instruction's extension word number open.next_operand, at the
// address behind the words before it.
void ListingReader::store_extension_word(OpenInstruction& open, const Field& field)
{
    store_field(open.next_address, field, open.operands.is_pc_relative(open.next_operand));
    open.next_address += field_bytes(field.width);
    ++open.next_operand;
}

void ListingReader::read_label(std::string_view line, std::size_t pos, std::optional<long> line_address)
{
    const std::size_t end = listing_line::label_run_end(line, pos);
    if (end >= line.size() || line[end] != ':')
        return;
    // Local labels (10$:) begin with a digit; those from 0 to 7 were read as a number.
    if (end > pos && (line[pos] == '8' || line[pos] == '9'))
        return;
    const std::string_view label = line.substr(pos, end - pos);
    if (!line_address) {
        pending_label_.assign(label); // waits for the next line that has a location
        return;
    }
    if (symbols_ != nullptr)
        symbols_->insert(label, static_cast<std::int32_t>(*line_address));
}

void ListingReader::store_field(long address, const Field& field, bool pc_relative)
{
    if (is_linker_mark(field.mark))
        ++linker_marked_words_;
    if (field.width == listing_line::kByteDigits) {
        if (field.mark == '\'')
            ++relocatable_words_;
        store_byte(address, static_cast<std::uint8_t>(field.value));
        return;
    }
    // An apostrophe marks every relocatable value; only a PC-relative operand's index word
    // is listed as its target rather than as the word itself.
    const bool listed_as_target = pc_relative && field.mark == '\'';
    if (field.mark == '\'' && !listed_as_target)
        ++relocatable_words_;
    store_word(address, listed_as_target ? displacement(field.value, address) : field.value);
}

void ListingReader::store_word(long address, std::uint16_t word)
{
    if (!MemoryImage::holds_address(address))
        return;
    note_store(cell_of(address), word, kLowByteStored | kHighByteStored);
    memory_.store_word(address, word);
}

void ListingReader::store_byte(long address, std::uint8_t byte)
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
    const unsigned differs = memory_.cell(cell).value ^ value;
    const auto changed = static_cast<std::uint8_t>(((differs & 0x00FF) != 0 ? kLowByteStored : 0) |
                                                   ((differs & 0xFF00) != 0 ? kHighByteStored : 0));
    std::uint8_t& note = cell_notes_[cell];
    if ((note & halves & changed) != 0 && (note & kCountedOverwritten) == 0) {
        note |= kCountedOverwritten;
        const auto word_address = static_cast<long>(cell * kWordBytes);
        if (overwritten_words_ == 0 || word_address < first_overwritten_address_)
            first_overwritten_address_ = word_address;
        ++overwritten_words_;
    }
    note |= halves;
}
