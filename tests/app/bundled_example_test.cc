// The bundled example: its listing and its tape hold the same program, and the tape is
// what its generator script writes.

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "test_util.h"

namespace {

using test_util::read_file;

// A listing gets its start address from the command line alone, hence -ea START in the first run;
// the tape run is given none and relies on what the tape holds.
TEST(BundledExample, ListingAndTapeConvertToTheSameRecords)
{
    test_util::TempDir dir;
    const std::string examples = RECMINT_SOURCE_DIR "/examples/";
    const auto listing = run_program::run(
        {"-ml", examples + "hello.lst", "-cs", "listing.c", "-cid", "helloCode", "-ea", "START"}, {dir.path(), {}});
    const auto tape =
        run_program::run({"-pt", examples + "hello.ptap", "-cs", "tape.c", "-cid", "helloCode"}, {dir.path(), {}});
    // Both runs must succeed before the outputs are read, and a failure prints what the program
    // wrote to standard error.
    ASSERT_EQ(listing.status, 0) << listing.err;
    ASSERT_EQ(tape.status, 0) << tape.err;
    EXPECT_EQ(listing.err, "");
    EXPECT_EQ(tape.err, "");
    const std::string records = test_util::records_of(read_file(dir / "listing.c"));
    // One known line is looked for first, since two empty record lists would also compare equal.
    EXPECT_NE(records.find("    22     ,     // word count"), std::string::npos);
    EXPECT_EQ(records, test_util::records_of(read_file(dir / "tape.c")));
}

TEST(BundledExample, TapeIsWhatTheGeneratorWrites)
{
    RECMINT_REQUIRE_TOOL("python3");
    test_util::TempDir dir;
    const std::string written = (dir / "hello.ptap").string();
    // The script writes into the temporary directory, so the bundled tape stays untouched for the
    // comparison.
    ASSERT_EQ(test_util::run_shell("python3 " RECMINT_SOURCE_DIR "/examples/make_tape.py " + written), 0);
    EXPECT_EQ(read_file(written), read_file(RECMINT_SOURCE_DIR "/examples/hello.ptap"));
}

} // namespace
