// The program run end to end on hostile inputs and failing file systems: each run must
// end with its message and exit status, never crash or hang, and leave the output path
// as it was unless the run succeeded.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>

#include "support/run_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using run_program::kUsageStart;
using run_program::Options;
using run_program::run;
using test_util::read_file;
using test_util::TempDir;
using test_util::write_file;
using test_util::write_listing;

bool is_complete_output(const std::string& text) { return text.size() > 4 && text.ends_with("};\n\n"); }

bool no_temporary_files(const TempDir& dir)
{
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().ends_with(".tmp"))
            return false;
    return true;
}

TEST(HostileInput, DirectoryAsInputIsAReadError)
{
    TempDir dir;
    fs::create_directory(dir / "in.lst");
    fs::create_directory(dir / "in.ptap");
    const Options here{dir.path(), {}};
    const struct {
        const char* option;
        const char* path;
        const char* message;
    } cases[] = {
        {"-ml", "in.lst",
         "ERROR: Error reading file in.lst: Is a directory\nERROR: Loading of listing in.lst failed.\n\n"},
        {"-pt", "in.ptap",
         "ERROR: Error reading file in.ptap: Is a directory\nERROR: Loading of papertape in.ptap failed.\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const auto result = run({c.option, c.path, "-cs", "out.c", "-cid", "x"}, here);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with(std::string(c.message) + kUsageStart)) << result.err;
        EXPECT_FALSE(fs::exists(dir / "out.c"));
    }
}

TEST(HostileInput, OutputThatCannotBeWrittenLeavesTheOldFile)
{
    TempDir dir;
    write_listing(dir / "in.lst", 30);
    write_file(dir / "old.c", "old\n");
    fs::create_directory(dir / "subdir");
    fs::create_directory(dir / "locked");
    write_file(dir / "locked" / "out.c", "old\n");
    chmod((dir / "locked").c_str(), 0555);

    const struct {
        std::string output;
        std::string message;
        bool needs_non_root;
    } cases[] = {
        {"subdir", "Could not open file \"subdir\" for writing: Is a directory.\n", false},
        {"subdir/", "Could not open file \"subdir/\" for writing: Is a directory.\n", false},
        {"missing/out.c", "Could not open file \"missing/out.c\" for writing: No such file or directory.\n", false},
        {"/dev/full", "Could not write file \"/dev/full\": No space left on device", false},
        {"locked/out.c", "Could not open file \"locked/out.c\" for writing: Permission denied.\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        if (c.needs_non_root && geteuid() == 0)
            continue;
        const auto result = run({"-ml", "in.lst", "-cs", c.output, "-cid", "x", "-ea", "1"}, {dir.path(), {}});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with("\nERROR: " + c.message + "\n\n" + kUsageStart)) << result.err;
        EXPECT_EQ(result.out.find("Converted"), std::string::npos);
    }
    EXPECT_EQ(read_file(dir / "locked" / "out.c"), "old\n");
    EXPECT_EQ(dir.listing(), "in.lst\nlocked\nold.c\nsubdir\n");
    chmod((dir / "locked").c_str(), 0755);
}

TEST(HostileInput, FileSizeLimitHitHalfWay)
{
    TempDir dir;
    write_listing(dir / "in.lst", 28672);
    write_file(dir / "out.c", "old\n");
    Options limited{dir.path(), [] {
                        const rlimit limit{8192, 8192};
                        setrlimit(RLIMIT_FSIZE, &limit);
                    }};
    const auto result = run({"-ml", "in.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"}, limited);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("\nERROR: Could not write file \"out.c\": File too large\n\n")) << result.err;
    EXPECT_EQ(read_file(dir / "out.c"), "old\n");
    EXPECT_TRUE(no_temporary_files(dir));
}

TEST(HostileInput, InputAndOutputNamingTheSameFile)
{
    TempDir dir;
    write_listing(dir / "in.lst", 30);
    const std::string original = read_file(dir / "in.lst");
    fs::create_symlink("in.lst", dir / "link.c");
    for (const char* output : {"in.lst", "link.c", "./in.lst"}) {
        SCOPED_TRACE(output);
        const auto result = run({"-ml", "in.lst", "-cs", output, "-cid", "x"}, {dir.path(), {}});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with(std::string("\nERROR: Output file \"") + output +
                                           "\" would overwrite the input file\n\n"))
            << result.err;
        EXPECT_EQ(read_file(dir / "in.lst"), original);
    }
}

TEST(HostileInput, GarbageListingsLoadWithoutHarm)
{
    TempDir dir;
    std::mt19937 random(7);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() % 8 == 0 ? 0 : random());
    write_file(dir / "garbage.lst", garbage);
    // One line of 10 MB, read in pieces that are all skipped, then a code line that must
    // still be read.
    write_file(dir / "long.lst", std::string(10 << 20, 'A') + "\n       1 001000 012345\n");

    // Noise holds no numbered line: it is no listing, and nothing is written.
    const auto noise = run({"-ml", "garbage.lst", "-cs", "noise.c", "-cid", "x"}, {dir.path(), {}});
    EXPECT_EQ(noise.signal, 0);
    EXPECT_EQ(noise.status, 1) << noise.err;
    EXPECT_TRUE(noise.err.starts_with("ERROR: File garbage.lst holds no line of a MACRO-11 listing")) << noise.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "noise.c"));

    // The alarm only stops a run that hangs: the step takes a fraction of a second.
    const auto long_line = run({"-ml", "long.lst", "-cs", "long.c", "-cid", "x"}, {dir.path(), [] { alarm(600); }});
    EXPECT_EQ(long_line.signal, 0) << "recmint did not finish the long line";
    EXPECT_EQ(long_line.status, 0) << long_line.err;
    EXPECT_NE(read_file(dir / "long.c").find("/* 0001000: */ 0012345\n"), std::string::npos);
}

// A listing from a pipe whose writer keeps it open, as a serial line or a process feeding
// a FIFO does: the conversion ends once the symbol table section has arrived, and what it
// reads does not depend on how the bytes arrive (here one byte a write). A recmint that
// waited for the end would be stopped by its alarm.
TEST(HostileInput, ListingFromAPipeWhoseWriterStaysOpen)
{
    TempDir dir;
    const std::string listing = read_file(RECMINT_SOURCE_DIR "/examples/hello.lst");
    ASSERT_NE(listing.find("Symbol table"), std::string::npos);
    write_file(dir / "hello.lst", listing);
    const auto from_file = run({"-ml", "hello.lst", "-cs", "file.c", "-cid", "x", "-ea", "START"}, {dir.path(), {}});
    ASSERT_EQ(from_file.status, 0) << from_file.err;

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = run_program::start({"-ml", "/dev/stdin", "-cs", "pipe.c", "-cid", "x", "-ea", "START"},
                                           {dir.path(), [&] {
                                                dup2(ends[0], STDIN_FILENO);
                                                close(ends[0]);
                                                close(ends[1]);
                                                alarm(20);
                                            }});
    close(ends[0]);
    // recmint may close the pipe as soon as the symbol table has begun: the bytes behind
    // it then meet no reader, which must end the writing, not this test. The child was
    // started before, so it keeps the default action for SIGPIPE.
    const auto old_action = std::signal(SIGPIPE, SIG_IGN);
    for (const char c : listing) {
        const auto written = write(ends[1], &c, 1);
        if (written < 0 && errno == EPIPE)
            break;
        ASSERT_EQ(written, 1) << std::strerror(errno);
    }
    std::signal(SIGPIPE, old_action);
    const auto from_pipe = run_program::finish(child, {dir.path(), {}});
    close(ends[1]);
    EXPECT_EQ(from_pipe.signal, 0) << "recmint waited for the writer to close the pipe";
    EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
    EXPECT_EQ(test_util::records_of(read_file(dir / "pipe.c")), test_util::records_of(read_file(dir / "file.c")));
}

TEST(HostileInput, HundredThousandLabels)
{
    TempDir dir;
    test_util::write_labelled_listing(dir / "labels.lst", 100000);
    const auto result = run({"-ml", "labels.lst", "-cs", "out.c", "-cid", "x", "-ea", "L99999"}, {dir.path(), {}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(read_file(dir / "out.c").find("    0606476,    // execution entry address\n"), std::string::npos);
}

TEST(HostileInput, MemoryStaysFlatOnAHugeListing)
{
    TempDir dir;
    write_listing(dir / "small.lst", 3000);
    write_listing(dir / "huge.lst", 3000, 850); // about 50 MB
    ASSERT_GT(fs::file_size(dir / "huge.lst"), 48u << 20);
    const auto small = run({"-ml", "small.lst", "-cs", "small.c", "-cid", "x"}, {dir.path(), {}});
    const auto huge = run({"-ml", "huge.lst", "-cs", "huge.c", "-cid", "x"}, {dir.path(), {}});
    EXPECT_EQ(small.status, 0);
    EXPECT_EQ(huge.status, 0) << huge.err;
    // Lines are read one at a time into a fixed image: fifty times the input, same memory.
    EXPECT_LT(huge.peak_rss_kb - small.peak_rss_kb, 8 * 1024) << small.peak_rss_kb << " " << huge.peak_rss_kb;
    EXPECT_EQ(test_util::records_of(read_file(dir / "small.c")), test_util::records_of(read_file(dir / "huge.c")))
        << "the same words, loaded again and again";
}

TEST(HostileInput, RandomBytesAsTape)
{
    TempDir dir;
    std::mt19937 random(11);
    std::string noise(16 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    write_file(dir / "noise.ptap", noise);
    const auto result = run({"-pt", "noise.ptap", "-cs", "out.c", "-cid", "x"}, {dir.path(), {}});
    EXPECT_EQ(result.signal, 0);
    EXPECT_TRUE(result.status == 0 || result.status == 1);
}

// The bundled tape cut after each of its bytes: a cut inside a block fails the run with
// the offset of that block's start byte; a cut between blocks, before the end block,
// converts what was read with a warning; a cut before the first block is complete leaves
// no tape at all.
TEST(HostileInput, TapeCutAtEveryLength)
{
    const std::string tape = read_file(RECMINT_SOURCE_DIR "/examples/hello.ptap");
    ASSERT_EQ(tape.size(), 80u);
    const std::string no_end_block = "WARNING: Papertape cut.ptap has no end block; it may be cut short\n";
    const std::string no_block = "ERROR: Papertape cut.ptap holds no block of the absolute-loader format"
                                 "\nERROR: Loading of papertape cut.ptap failed.\n\n" +
                                 kUsageStart;
    const auto inside_block = [](int offset) {
        return "ERROR: Papertape ends inside the block at file offset " + std::to_string(offset) +
               "\nERROR: Loading of papertape cut.ptap failed.\n\n" + kUsageStart;
    };
    // The tape: leader at 0 to 7, data blocks at 8 to 46 and 47 to 64, the end block at
    // 65 to 71, trailer. Lengths, counted in bytes kept; a start byte alone may be a stray
    // byte between blocks.
    const struct {
        std::size_t shortest, longest;
        int status;
        std::string err; // all of it for status 0, its start for status 1
    } cuts[] = {
        {0, 9, 1, no_block},       {10, 46, 1, inside_block(8)},
        {47, 48, 0, no_end_block}, {49, 64, 1, inside_block(47)},
        {65, 66, 0, no_end_block}, {67, 71, 1, inside_block(65)},
        {72, 80, 0, ""},
    };
    TempDir dir;
    std::size_t length = 0;
    for (const auto& cut : cuts) {
        ASSERT_EQ(cut.shortest, length) << "the table leaves out a length";
        for (; length <= cut.longest; ++length) {
            SCOPED_TRACE(length);
            write_file(dir / "cut.ptap", tape.substr(0, length));
            fs::remove(dir / "cut.c");
            const auto result = run({"-pt", "cut.ptap", "-cs", "cut.c", "-cid", "x"}, {dir.path(), {}});
            EXPECT_EQ(result.status, cut.status);
            if (cut.status == 0) {
                EXPECT_EQ(result.err, cut.err);
                EXPECT_TRUE(is_complete_output(read_file(dir / "cut.c")));
            } else {
                EXPECT_TRUE(result.err.starts_with(cut.err)) << result.err;
                EXPECT_FALSE(fs::exists(dir / "cut.c"));
            }
        }
    }
    EXPECT_EQ(length, tape.size() + 1);
}

TEST(HostileInput, InterruptedWritesLeaveOldFileOrNewFileAndNoTemporary)
{
    TempDir dir;
    write_listing(dir / "in.lst", 28672);
    std::mt19937 random(5);
    for (int attempt = 0; attempt < 30; ++attempt) {
        SCOPED_TRACE(attempt);
        write_file(dir / "out.c", "old\n");
        const Options here{dir.path(), {}};
        const pid_t child = run_program::start({"-ml", "in.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"}, here);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(child, attempt % 2 ? SIGINT : SIGTERM);
        run_program::finish(child, here);
        const std::string output = read_file(dir / "out.c");
        EXPECT_TRUE(output == "old\n" || is_complete_output(output));
        EXPECT_TRUE(no_temporary_files(dir)) << dir.listing();
    }
}

} // namespace
