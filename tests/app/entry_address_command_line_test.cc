// The checks of the entry address, run through the built program: which command lines and
// tapes draw which warning, in which order beside the other warnings, and that the record
// list keeps the address all the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "test_util.h"
#include "tests/app/entry_address_texts.h"
#include "tests/image/tape_builder.h"

namespace {

using namespace tape_builder;
using entry_address_texts::entry_line;
using entry_address_texts::no_word;
using entry_address_texts::odd;
using test_util::read_file;
using test_util::write_file;

// Words at 001000 to 001004 and two bytes, the second of them labelled at an odd address.
// An absolute program (.ASECT), so that no run warns of a relocatable one.
const char* const kListing = "       1                                .ASECT\n"
                             "       1 001000 012706  001000          start:  mov     #start,sp\n"
                             "       2 001004 000000                          halt\n"
                             "       3 001006    101                  text:   .byte   101\n"
                             "       4 001007    102                  odd:    .byte   102\n";

const Bytes kProgram = block(01000, {0301, 025, 0, 2, 0, 0}); // 001000 to 001004

TEST(EntryAddressCommandLine, WarnsOfAddressesThatStartNothing)
{
    const struct {
        const char* why;
        Bytes tape;                    // given with -pt when not empty, else the listing with -ml
        std::vector<std::string> more; // after the input, output and identifier
        std::string err;               // all of standard error
        std::string entry;             // the record list's entry address
    } cases[] = {
        {"a listing's word by number", {}, {"-ea", "1000"}, "", "0001000"},
        {"a listing's word by label", {}, {"-ea", "start"}, "", "0001000"},
        {"the word a byte lies in", {}, {"-ea", "text"}, "", "0001006"},
        {"no entry address at all", {}, {}, "", "0000001"},
        {"1 says none on purpose", {}, {"-ea", "1"}, "", "0000001"},
        {"an odd number", {}, {"-ea", "1001"}, odd("001001"), "0001001"},
        {"a label at an odd address", {}, {"-ea", "odd"}, odd("001007"), "0001007"},
        {"a number where nothing is loaded", {}, {"-ea", "4000"}, no_word("004000"), "0004000"},
        {"just past the program", {}, {"-ea", "1010"}, no_word("001010"), "0001010"},
        {"a tape that starts at a word", cat({kProgram, end_block(01000)}), {}, "", "0001000"},
        {"a tape that starts where nothing is loaded",
         cat({kProgram, end_block(04000)}),
         {},
         no_word("004000"),
         "0004000"},
        {"an odd transfer address is a tape's way of saying do not start",
         cat({kProgram, end_block(01001)}),
         {},
         "",
         "0001001"},
        {"a tape that names none, and a number to nowhere",
         cat({kProgram, end_block(1)}),
         {"-ea", "4000"},
         no_word("004000"),
         "0004000"},
        // -ea 1 is the same as no -ea, and a tape keeps its own address then.
        {"a tape's own address is checked with -ea 1 too",
         cat({kProgram, end_block(04000)}),
         {"-ea", "1"},
         no_word("004000"),
         "0004000"},
        // After the loader's and the converter's warnings, before the 56k one.
        {"after the tape's warning",
         kProgram,
         {"-ea", "1001"},
         "WARNING: Papertape in.ptap has no end block; it may be cut short\n" + odd("001001"),
         "0001001"},
        {"after the empty tape's warning",
         end_block(01000),
         {},
         "WARNING: Papertape in.ptap holds no data\n" + no_word("001000"),
         "0001000"},
        {"before the 56k warning",
         cat({block(0160000, {1, 2}), end_block(0160000)}),
         {},
         no_word("160000") + "WARNING: 1 word at 0160000 and above is not written, only the first 56k are loaded\n",
         "0160000"},
    };
    test_util::TempDir dir;
    write_file(dir / "in.lst", kListing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = {
            c.tape.empty() ? "-ml" : "-pt", c.tape.empty() ? "in.lst" : "in.ptap", "-cs", "out.c", "-cid", "x"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        write_tape(dir / "in.ptap", c.tape);
        const auto result = run_program::run(args, {dir.path(), {}});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.err);
        const std::string output = read_file(dir / "out.c");
        EXPECT_NE(output.find(entry_line(c.entry)), std::string::npos) << output;
    }
}

} // namespace
