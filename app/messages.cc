/*
 * Turns a Message id and its arguments into finished text, and writes such text to standard error.
 * One constant table holds a row per id with a singular and, where the wording depends on a
 * number, a plural printf format. The two public formatting functions look the row up by index,
 * pick a format and hand their variable arguments to one shared helper, which measures the text
 * and then prints it into a string of that size. Nothing here changes state, so the calls need no
 * order among themselves. What must stay in step is the table with the Message enumeration, which
 * is checked while compiling, and each caller's arguments with the formats, which the compiler
 * does not check.
 */
#include "app/messages.h"

#include <array>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

// The texts are kept exactly as users and their scripts know them, typing errors
// included ("albel"); a loader's reason has no line end, since the driver's block that
// follows it begins with one.
constexpr std::array kMessages = {
    MessageText{Message::kCannotOpenListing, "ERROR: Error opening file %s: %s", nullptr, "P E"},
    MessageText{Message::kCannotReadFile, "ERROR: Error reading file %s: %s", nullptr, "P E"},
    MessageText{Message::kNoListingLine, "ERROR: File %s holds no line of a MACRO-11 listing", nullptr, "P"},
    MessageText{Message::kCannotOpenTape, "ERROR: Error opening file %s for read: %s", nullptr, "P E"},
    MessageText{Message::kTapeBadChecksum, "ERROR: Papertape Checksum error chksum = %02X", nullptr, "XX"},
    MessageText{Message::kTapeMisSizedBlock,
                "ERROR: Skipping mis-sized block with addr = %06lo, size=%u, file offset=%" PRIu64 "\n", nullptr,
                "A N N"},
    MessageText{Message::kTapeEndsInsideBlock, "ERROR: Papertape ends inside the block at file offset %" PRIu64,
                nullptr, "N"},
    MessageText{Message::kTapeHoldsNoBlock, "ERROR: Papertape %s holds no block of the absolute-loader format", nullptr,
                "P"},
    MessageText{Message::kTapeIsObjectModule,
                "ERROR: Papertape %s is an object module, not an absolute-loader tape; link it with LINK /LDA first",
                nullptr, "P"},
    MessageText{Message::kLooksLikeListing, "; it looks like a listing: give it with -ml", nullptr, ""},
    MessageText{Message::kLooksLikeTape, "; it looks like a paper tape: give it with -pt", nullptr, ""},
    MessageText{Message::kLooksLikeObjectModule,
                "; it looks like an object module: link it with LINK /LDA, then give the tape with -pt", nullptr, ""},

    MessageText{Message::kDuplicateInput, "Duplicate input file, need either macro11listing or papertape", nullptr, ""},
    MessageText{Message::kNoInput, "No input file, need macro11listing or papertape", nullptr, ""},
    MessageText{Message::kNoOutput, "No output file, need csourcefile", nullptr, ""},
    MessageText{Message::kNoIdentifier, "No identifier for generated C-struct, need cRecordlistIdentifier", nullptr,
                ""},
    MessageText{Message::kInvalidIdentifier,
                "Identifier \"%s\" for generated C-struct is not a valid C identifier: it is not an ASCII letter or "
                "underscore followed by letters, digits and underscores; choose another identifier",
                nullptr, "X"},
    MessageText{Message::kIdentifierReserved,
                "Identifier \"%s\" for generated C-struct is not a valid C identifier: names that begin with two "
                "underscores, or an underscore and a capital letter, are reserved to the compiler; choose another "
                "identifier",
                nullptr, "X"},
    MessageText{Message::kIdentifierInterruptHandler,
                "Identifier \"%s\" for generated C-struct is not a valid C identifier: avr-libc names the board's "
                "interrupt handlers *_vect, and the interrupt would jump into the data; choose another identifier",
                nullptr, "X"},
    MessageText{Message::kIdentifierKeyword,
                "Identifier \"%s\" for generated C-struct is not a valid C identifier: it is a keyword of C or C++; "
                "choose another identifier",
                nullptr, "X"},
    MessageText{Message::kIdentifierHeaderName,
                "Identifier \"%s\" for generated C-struct is not a valid C identifier: the generated file's header "
                "declares that name; choose another identifier",
                nullptr, "X"},
    MessageText{Message::kIdentifierCoreFunction,
                "Identifier \"%s\" for generated C-struct is not a valid C identifier: the Arduino core defines or "
                "calls a function of that name; choose another identifier",
                nullptr, "X"},
    MessageText{Message::kEntryNotOctal, "Entry address \"%s\" is not an octal number", nullptr, "X"},
    MessageText{Message::kEntryOutsideRange, "Entry address \"%s\" is outside 0 to 0177777", nullptr, "X"},
    MessageText{Message::kListingLoadFailed, "Loading of listing %s failed.", nullptr, "P"},
    MessageText{Message::kTapeLoadFailed, "Loading of papertape %s failed.", nullptr, "P"},
    MessageText{Message::kOutputIsInput, "Output file \"%s\" would overwrite the input file", nullptr, "P"},
    MessageText{Message::kLabelNotFound, "Can not find entry address label \"%s\" in listing %s.", nullptr, "L P"},
    MessageText{Message::kLabelNotFoundClose, "Can not find entry address label \"%s\" in listing %s (close: %s).",
                nullptr, "L P L"},
    MessageText{Message::kTapeLabel, "Symbolic entry address albel not supported for papertape %s", nullptr, "P"},
    MessageText{Message::kTapeEntryOverride, "Papertape defines entry address, cmdline override not allowed", nullptr,
                ""},
    MessageText{Message::kOutOfMemory, "Out of memory", nullptr, ""},

    MessageText{Message::kListingOverwrites,
                "WARNING: Listing %s stores %zu word over earlier values, the first at %06lo "
                "(several program sections or a location set back)\n",
                "WARNING: Listing %s stores %zu words over earlier values, the first at %06lo "
                "(several program sections or a location set back)\n",
                "P N A"},
    MessageText{Message::kListingLinkerMarked,
                "WARNING: Listing %s holds %zu word marked G or C, whose value only the linker knows\n",
                "WARNING: Listing %s holds %zu words marked G or C, whose values only the linker knows\n", "P N"},
    MessageText{Message::kListingRelocatable,
                "WARNING: Listing %s holds %zu relocatable word (marked '), whose value is right only if its "
                "section is linked at 0\n",
                "WARNING: Listing %s holds %zu relocatable words (marked '), whose values are right only if their "
                "section is linked at 0\n",
                "P N"},
    MessageText{Message::kListingRelocatableProgram,
                "WARNING: Listing %s is of a relocatable program: its addresses are right only if it is linked at 0\n",
                nullptr, "P"},
    MessageText{Message::kListingLacksOperands,
                "WARNING: Listing %s lacks %zu operand word of its instructions; list it with binary extensions "
                "(.LIST BEX)\n",
                "WARNING: Listing %s lacks %zu operand words of its instructions; list it with binary extensions "
                "(.LIST BEX)\n",
                "P N"},
    MessageText{Message::kListingUnlocated,
                "WARNING: Listing %s shows %zu word without its location (.NLIST LOC), which is not loaded\n",
                "WARNING: Listing %s shows %zu words without their locations (.NLIST LOC), which are not loaded\n",
                "P N"},
    MessageText{Message::kListingHiddenBytes,
                "WARNING: Listing %s does not show %zu byte within its program, the first at %06lo (file line %zu); "
                "it may be code (list it with /LIST:ME and .LIST BIN, BEX) or padding\n",
                "WARNING: Listing %s does not show %zu bytes within its program, the first at %06lo (file line "
                "%zu); they may be code (list it with /LIST:ME and .LIST BIN, BEX) or padding\n",
                "P N A L"},
    MessageText{Message::kListingAssemblerErrors,
                "WARNING: Listing %s shows 1 line with an assembler error, at file line %zu; its words may not be "
                "what the source means\n",
                "WARNING: Listing %s shows %zu lines with assembler errors, the first at file line %zu; their words "
                "may not be what the source means\n",
                "P N L"},
    MessageText{Message::kListingHoldsNoCode, "WARNING: Listing %s holds no code\n", nullptr, "P"},
    MessageText{Message::kTapeHoldsNoData, "WARNING: Papertape %s holds no data\n", nullptr, "P"},
    MessageText{Message::kTapeLacksEndBlock, "WARNING: Papertape %s has no end block; it may be cut short\n", nullptr,
                "P"},
    MessageText{Message::kTapeBlocksAfterEnd,
                "WARNING: Papertape %s holds more blocks after its end block, the first at file offset %" PRIu64
                "; they are loaded too, and the last end block gives the entry address\n",
                nullptr, "P N"},
    MessageText{Message::kEntryOdd,
                "WARNING: Entry address %06o is odd, which the record list reads as no entry address\n", nullptr, "A"},
    MessageText{Message::kEntryNotAWord,
                "WARNING: Entry address %06o is not the address of a word in the generated file\n", nullptr, "A"},
    MessageText{Message::kEntryNamedByEnd,
                "WARNING: No entry address given; the listing's .END names %06o: give -ea %o to start there\n", nullptr,
                "A X"},
    MessageText{Message::kWordsBeyondLimit,
                "WARNING: %zu word at 0160000 and above is not written, only the first 56k are loaded\n",
                "WARNING: %zu words at 0160000 and above are not written, only the first 56k are loaded\n", "N"},
};

// Each row stands at its id's place, so that a message is found by indexing.
constexpr bool rows_in_order()
{
    // A row that is swapped, doubled or left out in the middle shows up as the first k whose id
    // differs from it; after a left-out row, for instance, the next row's id is one ahead of its
    // place.
    for (std::size_t k = 0; k < kMessages.size(); ++k)
        if (static_cast<std::size_t>(kMessages[k].id) != k)
            return false;
    // The loop alone would accept a table that stops early, since the rows it does hold are all in
    // place. Comparing the size with the last id closes that gap. This takes kWordsBeyondLimit to
    // be the last enumerator, so a new message belongs before it, or the new last one has to be
    // named here.
    return static_cast<std::size_t>(Message::kWordsBeyondLimit) + 1 == kMessages.size();
}
// A failure stops the build, which is why the lookup below can index with no check at run time.
// With a row out of place, a message would be formatted with another one's conversions, and a %s
// could then take a number for a pointer.
static_assert(rows_in_order(), "the message table follows the order of Message");

// The index is not checked, so id must be a real enumerator and not a number cast to Message. The
// reference is to constant static data and stays valid for the whole run.
const MessageText& row(Message id) { return kMessages[static_cast<std::size_t>(id)]; }

// The formats come from the table above, never from input; the table's test holds each
// row's conversions to its placeholders, and the callers pass the arguments in that order.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string formatted(const char* format, va_list args)
{
    // The arguments are needed twice, once to measure and once to print. Going through a va_list
    // leaves it indeterminate, so the first pass works on a copy and args is still at its start
    // for the second.
    va_list measure;
    va_copy(measure, args);
    // With a null buffer of size 0, vsnprintf writes nothing and returns the length the full text
    // would have, without the terminating null. No fixed buffer is involved, so a long path or
    // label is not cut off.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    // Ended before the length is tested, so that the early return below also leaves no copy open.
    va_end(measure);
    // A negative length is a formatting error and 0 is an empty text; both come back as an empty
    // string. The test also has to precede the cast to std::size_t, which would turn -1 into an
    // enormous size.
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    // The size passed counts the terminating null, which lands on the string's own terminator. For
    // "Out of memory" the first pass returns 13, the string gets 13 characters and this call may
    // write 14 bytes; passing 13 would lose the final "y".
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}
#pragma GCC diagnostic pop

} // namespace

// The rows come in the order of Message. A reader must expect a null plural, which marks a message
// with a single wording.
std::span<const MessageText> message_table() { return kMessages; }

// Uses the singular format whatever the arguments are, so a message whose wording follows a number
// goes through counted_message_text instead. Arguments must have exactly the types the conversions
// name: c_str() for %s, never a std::string, and a std::uint64_t for PRIu64. The id is taken by
// value because va_start must not be given a reference.
std::string message_text(Message id, ...)
{
    va_list args;
    va_start(args, id);
    std::string text = formatted(row(id).singular, args);
    // formatted has used args up by now, so ending it is all that may still be done with it.
    va_end(args);
    return text;
}

// The count only chooses the wording and is not itself handed to the format. A text that shows the
// number takes it from the arguments after count, so the caller passes it again there, as a
// std::size_t where the format says %zu.
std::string counted_message_text(Message id, std::uint64_t count, ...)
{
    const MessageText& message = row(id);
    va_list args;
    va_start(args, count);
    // Only exactly 1 takes the singular: for kWordsBeyondLimit, 1 gives "1 word ... is not
    // written", while 0 and 2 give "words ... are not written". A message without a plural uses
    // its one format for every count, so a null format is not passed on.
    std::string text = formatted(count == 1 || message.plural == nullptr ? message.singular : message.plural, args);
    va_end(args);
    return text;
}

// The text is written as it is and not used as a format, so a % in a file name comes out
// unchanged. No line end is added: a message that needs one carries it in its format. An empty
// text writes nothing. A failed write here does not change the exit status, which Console::finish
// derives from standard output alone.
void print_on_standard_error(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }
