/*
 * Checks which warnings a settled entry address draws against a memory image. One small program
 * serves a whole table of addresses and sources, and a second test asks the same of an image with
 * nothing loaded. The source matters: 01001 draws a warning when the command line asks for it and
 * none when a tape names it.
 */
#include "app/entry_address_warnings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/memory_image.h"
#include "tests/app/entry_address_texts.h"

namespace {

using entry_address_texts::no_word;
using entry_address_texts::odd;
using Warnings = std::vector<std::string>;

// A program of words at 001000 to 001006, a byte at 002001 (its word counts as loaded),
// and a word at 0160000, which the file leaves out.
std::unique_ptr<MemoryImage> program()
{
    auto memory = std::make_unique<MemoryImage>();
    // The end is included, so four words are stored and 01010 (01006 + 2 in octal) is the first
    // address past them.
    for (long address = 01000; address <= 01006; address += 2)
        memory->store_word(address, 012737);
    // Only the high byte of the word at 02000 is stored, yet 02000 must pass as a loaded word,
    // while 02001 itself is still odd.
    memory->store_byte(02001, 7);
    memory->store_word(0160000, 1);
    return memory;
}

TEST(EntryAddressWarnings, ByAddressAndWhereItComesFrom)
{
    const auto memory = program();
    const struct {
        const char* why;
        SettledEntry entry;
        // The whole list is compared, so an address draws one warning at most: 0177777 is odd and
        // also not loaded, but only the odd warning may appear. 0606476 must be printed in full,
        // not cut to 16 bits.
        Warnings expected;
    } cases[] = {
        {"none at all", {1, EntrySource::None}, {}},
        {"1 from the command line is none on purpose", {1, EntrySource::CommandLine}, {}},
        {"a tape's transfer address of 1", {1, EntrySource::Tape}, {}},
        {"a loaded word, asked for", {01000, EntrySource::CommandLine}, {}},
        {"the last loaded word", {01006, EntrySource::CommandLine}, {}},
        {"a loaded word, from the tape", {01004, EntrySource::Tape}, {}},
        {"odd, asked for", {01001, EntrySource::CommandLine}, {odd("001001")}},
        {"odd, a label at a byte", {0177777, EntrySource::CommandLine}, {odd("177777")}},
        {"odd, the tape's way of saying do not start", {01001, EntrySource::Tape}, {}},
        {"odd, inside a loaded word still odd", {02001, EntrySource::CommandLine}, {odd("002001")}},
        {"the word a loaded byte lies in", {02000, EntrySource::CommandLine}, {}},
        {"nothing loaded there, asked for", {04000, EntrySource::CommandLine}, {no_word("004000")}},
        {"just past the program", {01010, EntrySource::CommandLine}, {no_word("001010")}},
        {"nothing loaded there, from the tape", {04000, EntrySource::Tape}, {no_word("004000")}},
        {"address 0, nothing loaded", {0, EntrySource::CommandLine}, {no_word("000000")}},
        {"loaded, but at 0160000, which is not written", {0160000, EntrySource::Tape}, {no_word("160000")}},
        {"a label beyond 16 bits", {0606476, EntrySource::CommandLine}, {no_word("606476")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(entry_address_warnings(c.entry, *memory), c.expected);
    }
}

TEST(EntryAddressWarnings, AnEmptyImageHoldsNoWord)
{
    const auto memory = std::make_unique<MemoryImage>();
    // A tape is excused for odd addresses only, so an even one that hits no word still warns.
    EXPECT_EQ(entry_address_warnings({01000, EntrySource::Tape}, *memory), Warnings{no_word("001000")});
    EXPECT_EQ(entry_address_warnings({1, EntrySource::Tape}, *memory), Warnings{});
}

} // namespace
