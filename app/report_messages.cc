#include "app/report_messages.h"

#include <cstring>

#include "app/messages.h"

namespace {

// What a file that is not the kind of input it was given as looks like, behind the error.
std::string look_text(InputLook look)
{
    switch (look) {
    case InputLook::kListing:
        return message_text(Message::kLooksLikeListing);
    case InputLook::kTape:
        return message_text(Message::kLooksLikeTape);
    case InputLook::kObjectModule:
        return message_text(Message::kLooksLikeObjectModule);
    case InputLook::kNothing:
        break;
    }
    return {};
}

std::string listing_error_text(const char* path, const ListingReport& report)
{
    switch (report.error) {
    case ListingReport::Error::kCannotOpen:
        return message_text(Message::kCannotOpenListing, path, std::strerror(report.system_error));
    case ListingReport::Error::kCannotRead:
        return message_text(Message::kCannotReadFile, path, std::strerror(report.system_error));
    case ListingReport::Error::kNoNumberedLine:
        return message_text(Message::kNoListingLine, path) + look_text(report.looks_like);
    case ListingReport::Error::kNone:
        break;
    }
    return {};
}

std::string tape_error_text(const char* path, const TapeReport& report)
{
    switch (report.error) {
    case TapeReport::Error::kCannotOpen:
        return message_text(Message::kCannotOpenTape, path, std::strerror(report.system_error));
    case TapeReport::Error::kCannotRead:
        return message_text(Message::kCannotReadFile, path, std::strerror(report.system_error));
    case TapeReport::Error::kBadChecksum:
        return message_text(Message::kTapeBadChecksum, static_cast<unsigned>(report.checksum_sum));
    case TapeReport::Error::kEndsInsideBlock:
        return message_text(Message::kTapeEndsInsideBlock, report.cut_block_offset);
    case TapeReport::Error::kNoBlock:
        return message_text(Message::kTapeHoldsNoBlock, path) + look_text(report.looks_like);
    case TapeReport::Error::kObjectModule:
        return message_text(Message::kTapeIsObjectModule, path);
    case TapeReport::Error::kMisSizedBlock: // each block was told as it was read
    case TapeReport::Error::kNone:
        break;
    }
    return {};
}

} // namespace

std::string listing_report_text(const std::string& path, const ListingReport& report)
{
    const char* const name = path.c_str();
    if (!report.loaded())
        return listing_error_text(name, report);
    std::string text;
    if (const std::size_t words = report.overwritten_words; words != 0)
        text += counted_message_text(Message::kListingOverwrites, words, name, words, report.first_overwritten_address);
    if (const std::size_t words = report.linker_marked_words; words != 0)
        text += counted_message_text(Message::kListingLinkerMarked, words, name, words);
    if (const std::size_t words = report.relocatable_words; words != 0)
        text += counted_message_text(Message::kListingRelocatable, words, name, words);
    else if (report.relocatable_program)
        text += message_text(Message::kListingRelocatableProgram, name);
    if (const std::size_t words = report.lacking_operand_words; words != 0)
        text += counted_message_text(Message::kListingLacksOperands, words, name, words);
    if (const std::size_t words = report.unlocated_words; words != 0)
        text += counted_message_text(Message::kListingUnlocated, words, name, words);
    if (const std::size_t bytes = report.hidden_bytes; bytes != 0)
        text += counted_message_text(Message::kListingHiddenBytes, bytes, name, bytes, report.first_hidden_address,
                                     report.first_hidden_line);
    if (const std::size_t lines = report.error_lines; lines == 1)
        text += counted_message_text(Message::kListingAssemblerErrors, lines, name, report.first_error_line);
    else if (lines != 0)
        text += counted_message_text(Message::kListingAssemblerErrors, lines, name, lines, report.first_error_line);
    return text;
}

std::string tape_report_text(const std::string& path, const TapeReport& report)
{
    const char* const name = path.c_str();
    if (!report.loaded())
        return tape_error_text(name, report);
    if (report.lacks_end_block)
        return message_text(Message::kTapeLacksEndBlock, name);
    if (report.first_block_after_end)
        return message_text(Message::kTapeBlocksAfterEnd, name, *report.first_block_after_end);
    return {};
}

std::string mis_sized_block_text(const MisSizedBlock& block)
{
    return message_text(Message::kTapeMisSizedBlock, block.address, block.byte_count, block.offset);
}

std::string write_plan_text(const WritePlan& plan)
{
    if (const std::size_t words = plan.words_beyond_limit; words != 0)
        return counted_message_text(Message::kWordsBeyondLimit, words, words);
    return {};
}

std::string refused_identifier_text(const std::string& identifier, IdentifierVerdict verdict)
{
    Message message = Message::kInvalidIdentifier;
    switch (verdict) {
    case IdentifierVerdict::kReserved:
        message = Message::kIdentifierReserved;
        break;
    case IdentifierVerdict::kInterruptHandler:
        message = Message::kIdentifierInterruptHandler;
        break;
    case IdentifierVerdict::kKeyword:
        message = Message::kIdentifierKeyword;
        break;
    case IdentifierVerdict::kHeaderName:
        message = Message::kIdentifierHeaderName;
        break;
    case IdentifierVerdict::kCoreFunction:
        message = Message::kIdentifierCoreFunction;
        break;
    case IdentifierVerdict::kNotAnIdentifier:
    case IdentifierVerdict::kUsable:
        break;
    }
    return message_text(message, identifier.c_str());
}
