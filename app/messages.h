#pragma once

#include <cstdint>
#include <span>
#include <string>

// Every ERROR and WARNING text recmint prints, by name. The texts live in one table
// (messages.cc), so that a message is added, worded or documented in one place.
enum class Message {
    // A loader's reason for failing, printed without a line end before the driver's
    // "Loading of ... failed." block.
    kCannotOpenListing,
    kCannotReadFile,
    kNoListingLine,
    kCannotOpenTape,
    kTapeBadChecksum,
    kTapeMisSizedBlock, // one line per block, as the tape is read
    kTapeEndsInsideBlock,
    kTapeHoldsNoBlock,
    kTapeIsObjectModule,
    // Behind kNoListingLine or kTapeHoldsNoBlock: what the file looks like instead.
    kLooksLikeListing,
    kLooksLikeTape,
    kLooksLikeObjectModule,
    // The conversion errors the driver raises, printed in its "ERROR:" block.
    kDuplicateInput,
    kNoInput,
    kNoOutput,
    kNoIdentifier,
    kInvalidIdentifier, // and the five below: the reasons a name is refused
    kIdentifierReserved,
    kIdentifierInterruptHandler,
    kIdentifierKeyword,
    kIdentifierHeaderName,
    kIdentifierCoreFunction,
    kEntryNotOctal,
    kEntryOutsideRange,
    kListingLoadFailed,
    kTapeLoadFailed,
    kOutputIsInput,
    kLabelNotFound,
    kLabelNotFoundClose, // with the labels close to it
    kTapeLabel,
    kTapeEntryOverride,
    kOutOfMemory,
    // Warnings, in the order they are printed.
    kListingOverwrites,
    kListingLinkerMarked,
    kListingRelocatable,
    kListingRelocatableProgram,
    kListingLacksOperands,
    kListingUnlocated,
    kListingHiddenBytes,
    kListingAssemblerErrors,
    kListingHoldsNoCode,
    kTapeHoldsNoData,
    kTapeLacksEndBlock,
    kTapeBlocksAfterEnd,
    kEntryOdd,
    kEntryNotAWord,
    kEntryNamedByEnd,
    kWordsBeyondLimit,
};

// A message's printf formats, each with its line end where the message has one. A
// message with a count has a form for one and a form for any other count; the count is
// its first N. The form for one takes the same arguments, or all but the count where it
// writes the count as 1 in its text (its caller then leaves the count out). placeholders names each conversion of the
// formats in turn, as the README and the man page write it: P a path, X a value, L a label, N a number, A an address,
// E the system's reason for a failed call.
struct MessageText {
    Message id;
    const char* singular;
    const char* plural;       // nullptr for a message without a count
    const char* placeholders; // blank-separated, one per conversion
};

// The whole table, in the order of the enumeration.
std::span<const MessageText> message_table();

// The text of a message without a count, its format filled with the arguments.
std::string message_text(Message id, ...);
// The text of a message with a count: its form for one when count is 1. The count is
// passed again among the arguments, in its place in the format.
std::string counted_message_text(Message id, std::uint64_t count, ...);

// Writes a text to standard error at once, so that "2>&1" keeps it whole.
void print_on_standard_error(const std::string& text);
