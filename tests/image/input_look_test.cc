// What a file given the wrong option looks like: a tape or an object module to the
// listing loader, a listing to the tape loader, judged from the file's start alone.

#include "image/input_look.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "output/unique_fd.h"
#include "tests/image/tape_builder.h"
#include "tests/test_util.h"

namespace {

using namespace tape_builder;

const Bytes kTape = cat({nulls(8), block(01000, {0101, 0102}), end_block(01000), nulls(8)});
// A GSD record, the end of the GSD, a text record and the end of the module.
const Bytes kObjectModule =
    cat({block(1, {0101, 0102, 0103, 0104, 0, 0, 0, 0}), end_block(2), block(3, {0, 0, 0, 1}), end_block(6)});

// Data blocks of 200 bytes, more than are looked at, and an end block.
Bytes long_tape()
{
    Bytes tape;
    for (unsigned k = 0; tape.size() <= kInputLookBytes; ++k)
        tape = cat({tape, block(k * 200, Bytes(200, 7))});
    return cat({tape, end_block(0)});
}

InputLook look_at(const std::filesystem::path& path, InputLook (*look)(int))
{
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(file);
    // Where the loader left the file does not matter: it is read from its start.
    ::lseek(file.get(), 0, SEEK_END);
    return look(file.get());
}

TEST(InputLook, AsATapeOnlyWhatTheTapeLoaderWouldTake)
{
    const struct {
        const char* name;
        Bytes bytes;
        InputLook look;
    } cases[] = {
        {"a tape", kTape, InputLook::kTape},
        {"a tape longer than is looked at, cut there", long_tape(), InputLook::kTape},
        {"an object module", kObjectModule, InputLook::kObjectModule},
        {"a wrong checksum", cat({block(01000, {1}, 1), end_block(01000)}), InputLook::kNothing},
        {"a mis-sized block", cat({header(4, 0), end_block(01000)}), InputLook::kNothing},
        {"cut inside a block", first(kTape, 12), InputLook::kNothing},
        {"text", {'\t', 'M', 'O', 'V', '\n'}, InputLook::kNothing},
        {"an empty file", {}, InputLook::kNothing},
    };
    test_util::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_tape(dir / "file", c.bytes);
        EXPECT_EQ(look_at(dir / "file", look_as_tape), c.look);
    }
}

TEST(InputLook, AsAListingANumberedLineWithALocationAndAWord)
{
    const std::string code_line = "      7\t001000\t012700 \t000001 \t\tMOV\t#1,R0\n";
    std::string late_code_line;
    for (unsigned k = 0; k < kInputLookLines; ++k)
        late_code_line += "      1\t\t\t\t; a comment\n";
    const struct {
        const char* name;
        std::string text;
        InputLook look;
    } cases[] = {
        {"a code line", "\f\tTITLE\n\n" + code_line, InputLook::kListing},
        {"a code line in the layout of blanks", "    1 001000 012700 000001   MOV #1,R0\n", InputLook::kListing},
        {"numbered lines without words", "      1\t\t\t\t; definitions only\n      2\t\t000005\t\tX = 5\n",
         InputLook::kNothing},
        {"a code line behind the symbol table's title", "Symbol table\n" + code_line, InputLook::kNothing},
        {"a code line behind the lines that are looked at", late_code_line + code_line, InputLook::kNothing},
        {"a source", "\tMOV\t#1,R0\n\tHALT\n", InputLook::kNothing},
        {"the C file recmint writes",
         test_util::read_file(RECMINT_SOURCE_DIR "/tests/golden/convert/hello_listing/expected.c"),
         InputLook::kNothing},
    };
    test_util::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_util::write_file(dir / "file", c.text);
        EXPECT_EQ(look_at(dir / "file", look_as_listing), c.look);
    }
}

TEST(InputLook, AFileThatCannotBeReadAgainLooksLikeNothing)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const UniqueFd read_end(ends[0]);
    const UniqueFd write_end(ends[1]);
    EXPECT_EQ(look_as_tape(read_end.get()), InputLook::kNothing);
    EXPECT_EQ(look_as_listing(read_end.get()), InputLook::kNothing);
}

} // namespace
