/*
 * Checks what reaches the disk through OutputFile: contents, permission bits, error messages, and
 * which names a directory holds before, after and without a commit. The tests of the class itself
 * call it in this process, or in a forked child where a resource limit is needed. The last two
 * tests run the recmint program with a preloaded library that interferes with linkat, and compare
 * the result with that of an undisturbed run. Directory listings are compared whole, so a
 * temporary file left behind shows up as an extra name.
 */
#include "common/conversion_error.h"
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "support/run_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using test_util::read_file;
using test_util::TempDir;
using test_util::write_file;

// Writes content to path as one piece and commits it.
void write_whole(const std::string& path, const std::string& content)
{
    OutputFile file(path);
    file.write(content);
    file.commit();
}

// The message of the ConversionError that writing raises, or "" when it succeeds.
std::string write_error(const std::string& path, const std::string& content)
{
    try {
        // Opening, writing and committing all happen inside the try block, so an error from
        // whichever step fails is reported the same way. Another type of exception passes through
        // and fails the test.
        write_whole(path, content);
    } catch (const ConversionError& error) {
        return error.what();
    }
    return "";
}

mode_t mode_of(const fs::path& path)
{
    // Zeroed first, so a failed stat yields mode 0 instead of garbage. The mask drops the file
    // type but keeps the set-id and sticky bits: 0100640 becomes 0640.
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The umask belongs to the whole process, so a test that changes it must put it back for the tests
// that follow. umask returns the previous mask, which is the only way it is read here.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

private:
    mode_t old_;
};

TEST(OutputFile, NewFileGetsTheUsualPermissions)
{
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        TempDir dir;
        // Declared after dir, so the old mask is back before the directory is cleaned up.
        ScopedUmask umask_for_test(mask);
        write_whole((dir / "out.c").string(), "text\n");
        EXPECT_EQ(read_file(dir / "out.c"), "text\n");
        // Mask 022 gives 0644 and mask 077 gives 0600.
        EXPECT_EQ(mode_of(dir / "out.c"), 0666 & ~mask);
        EXPECT_EQ(dir.listing(), "out.c\n");
    }
}

TEST(OutputFile, ReplacedFileKeepsItsPermissionsButNotItsSetIdBits)
{
    // The set-user-ID and set-group-ID bits (06000) are dropped and the rest stays: 06755 becomes
    // 0755. The execute bits in 0751 could not come from the 0666 that a new file starts with.
    const struct {
        mode_t before;
        mode_t after;
    } cases[] = {{0640, 0640}, {0751, 0751}, {06755, 0755}, {04700, 0700}, {02770, 0770}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TempDir dir;
        // Longer than the new text, so a file overwritten in place without truncation would show a
        // leftover tail.
        write_file(dir / "out.c", "old contents that are longer\n");
        chmod((dir / "out.c").c_str(), c.before);
        write_whole((dir / "out.c").string(), "new\n");
        EXPECT_EQ(read_file(dir / "out.c"), "new\n");
        EXPECT_EQ(mode_of(dir / "out.c"), c.after);
        EXPECT_EQ(dir.listing(), "out.c\n");
    }
}

TEST(OutputFile, SymbolicLinkIsWrittenThrough)
{
    TempDir dir;
    fs::create_directory(dir / "real");
    write_file(dir / "real" / "data.c", "old\n");
    // A relative target is resolved from the directory that holds the link, not from the working
    // directory.
    fs::create_symlink("real/data.c", dir / "link.c");
    write_whole((dir / "link.c").string(), "new\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.c"));
    EXPECT_EQ(read_file(dir / "real" / "data.c"), "new\n");
    EXPECT_EQ(dir.listing(), "link.c\nreal\n");
    // Both directories are listed, since a temporary file could be left beside the link or beside
    // its target.
    EXPECT_EQ(TempDir::listing_of(dir / "real"), "data.c\n");
}

TEST(OutputFile, PiecesShowOnlyAfterTheCommit)
{
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces ? "an existing file" : "a new file");
        TempDir dir;
        const std::string path = (dir / "out.c").string();
        if (replaces)
            write_file(path, "old\n");
        const std::string before = dir.listing();
        {
            OutputFile file(path);
            file.write("first ");
            // An empty piece must neither add anything nor end the output.
            file.write("");
            file.write(std::string(100000, 'x'));
            // Until the commit the file has no name: the directory looks as before.
            EXPECT_EQ(dir.listing(), before);
            // For a new file this relies on read_file giving "" when the path does not exist.
            EXPECT_EQ(read_file(path), replaces ? "old\n" : "");
            file.commit();
        }
        EXPECT_EQ(read_file(path), "first " + std::string(100000, 'x'));
        EXPECT_EQ(dir.listing(), "out.c\n");
    }
}

TEST(OutputFile, WithoutACommitNothingStays)
{
    TempDir dir;
    write_file(dir / "old.c", "old\n");
    for (const char* name : {"old.c", "new.c"}) {
        SCOPED_TRACE(name);
        // The object is destroyed at the end of each pass with its content uncommitted, once over
        // an existing file and once over a free name.
        OutputFile file((dir / name).string());
        file.write("half of it");
    }
    EXPECT_EQ(read_file(dir / "old.c"), "old\n");
    EXPECT_EQ(dir.listing(), "old.c\n");
}

TEST(OutputFile, DevicesAreWrittenDirectly)
{
    EXPECT_EQ(write_error("/dev/null", "text\n"), "");
    // Linux fails each write to /dev/full with ENOSPC, which gives a write error without filling a
    // disk.
    EXPECT_EQ(write_error("/dev/full", "text\n"), "Could not write file \"/dev/full\": No space left on device");
}

TEST(OutputFile, FailuresLeaveTheOldFileAndNoTemporary)
{
    TempDir dir;
    write_file(dir / "old.c", "old\n");
    write_file(dir / "locked.c", "locked\n");
    // Renaming over a read-only file needs write permission on the directory alone, so the refusal
    // expected below has to come from the file's own mode.
    chmod((dir / "locked.c").c_str(), 0444);
    fs::create_directory(dir / "subdir");

    const std::string missing = (dir / "no" / "such" / "out.c").string();
    EXPECT_EQ(write_error(missing, "x"),
              "Could not open file \"" + missing + "\" for writing: No such file or directory.\n");
    const std::string directory = (dir / "subdir").string();
    EXPECT_EQ(write_error(directory, "x"), "Could not open file \"" + directory + "\" for writing: Is a directory.\n");
    // Root is not held back by permission bits, so the refusal can be expected of other users
    // only.
    if (geteuid() != 0) {
        const std::string locked = (dir / "locked.c").string();
        EXPECT_EQ(write_error(locked, "x"), "Could not open file \"" + locked + "\" for writing: Permission denied.\n");
    }
    EXPECT_EQ(read_file(dir / "old.c"), "old\n");
    EXPECT_EQ(read_file(dir / "locked.c"), "locked\n");
    EXPECT_EQ(dir.listing(), "locked.c\nold.c\nsubdir\n");
}

TEST(OutputFile, FileSizeLimitHitHalfWayIsAWriteError)
{
    TempDir dir;
    const std::string path = (dir / "out.c").string();
    write_file(path, "old\n");

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // The limit is set in a child because an unprivileged process cannot raise a lowered hard
    // limit again, and it would hamper the tests that follow. The child sends its message back
    // through the pipe, to which the file size limit does not apply.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // The signal's default action would kill the child. When it is ignored, the write past the
        // limit fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Of the 100000 bytes only the first 4096 fit, so the failure comes after part of the
        // content has been accepted.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string message = write_error(path, std::string(100000, 'x'));
        [[maybe_unused]] const ssize_t ignored = write(report[1], message.data(), message.size());
        // Leaves without unwinding into the test, so the child runs neither the destructor of dir
        // nor the exit handlers it shares with the parent.
        _exit(0);
    }
    // While the parent holds its own copy of the write end open, the read loop below would never
    // see the end of the pipe.
    close(report[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);

    EXPECT_EQ(message, "Could not write file \"" + path + "\": File too large");
    EXPECT_EQ(read_file(path), "old\n");
    EXPECT_EQ(dir.listing(), "out.c\n");
}

// A tape of one block of two words at 01000 and an end block.
const std::string kTinyTape("\0\0\0\0\1\0\12\0\0\2\240\0\240\0\263\1\0\6\0\0\2\367", 22);
const std::vector<std::string> kTinyTapeArgs = {"-pt", "in.ptap", "-cs", "out.c", "-cid", "tiny"};

// The file a plain run makes of the tiny tape, as a new file.
struct PlainOutput {
    std::string text;
    mode_t mode = 0;
};
PlainOutput plain_output_of_tiny_tape()
{
    TempDir reference;
    write_file(reference / "in.ptap", kTinyTape);
    run_program::Options plain;
    plain.directory = reference.path();
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(run_program::run(kTinyTapeArgs, plain).status, 0);
    return {read_file(reference / "out.c"), mode_of(reference / "out.c")};
}

// Options that run the dynamically linked recmint (a static program ignores LD_PRELOAD)
// in dir with library preloaded and the given variables set.
run_program::Options preloading(const TempDir& dir, const char* library,
                                std::vector<std::pair<const char*, std::string>> variables)
{
    run_program::Options options;
    options.directory = dir.path();
    options.binary = RECMINT_DYNAMIC_BINARY;
    // The variables are set in this callback because calling setenv directly would alter the test
    // process. The closure owns the values but only points at library and the variable names,
    // which must outlive it.
    options.in_child = [library, variables = std::move(variables)] {
        setenv("LD_PRELOAD", library, 1);
        // AddressSanitizer insists on being loaded first, which a preloaded library prevents; this
        // turns that check off.
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        for (const auto& [name, value] : variables)
            setenv(name, value.c_str(), 1);
    };
    return options;
}

TEST(OutputFile, AFileTheKernelWillNotLinkByItsDescriptorIsNamedAnotherWay)
{
    const PlainOutput plain = plain_output_of_tiny_tape();

    // A new file is linked under its own name, a replaced one under a temporary name
    // first; without /proc neither is tried twice.
    const struct {
        const char* name;
        bool replaces;
        bool without_proc;
        const char* refusals;
    } cases[] = {
        {"replacing, linked through /proc", true, false, "descriptor\n"},
        {"replacing, without /proc, copied into a named temporary file", true, true, "descriptor\nproc\n"},
        {"a new file, linked through /proc", false, false, "descriptor\n"},
        {"a new file, without /proc, copied into a named temporary file", false, true, "descriptor\nproc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The mark file gets a directory of its own, so that it does not appear in the listing of
        // dir.
        TempDir marks;
        write_file(dir / "in.ptap", kTinyTape);
        if (c.replaces) {
            write_file(dir / "out.c", "old\n");
            chmod((dir / "out.c").c_str(), 0640);
        }
        const std::string mark = (marks / "refusals").string();
        std::vector<std::pair<const char*, std::string>> variables = {{"NO_DESCRIPTOR_LINKS_MARK", mark}};
        if (c.without_proc)
            variables.emplace_back("NO_DESCRIPTOR_LINKS_NO_PROC", "1");
        const run_program::Result result =
            run_program::run(kTinyTapeArgs, preloading(dir, RECMINT_NO_DESCRIPTOR_LINKS, std::move(variables)));
        EXPECT_EQ(result.status, 0) << result.err;
        // Comparing the whole file checks the order and number of refusals: "descriptor\nproc\n"
        // means one of each, the descriptor first.
        EXPECT_EQ(read_file(mark), c.refusals);
        EXPECT_EQ(read_file(dir / "out.c"), plain.text);
        EXPECT_EQ(mode_of(dir / "out.c"), c.replaces ? 0640u : plain.mode);
        EXPECT_EQ(dir.listing(), "in.ptap\nout.c\n");
    }
}

// Another run may create the path between recmint's look at it and the naming of the
// new file: the link under the path's own name fails then, and the complete file replaces
// the other one as any earlier file.
TEST(OutputFile, AFileThatAppearsAtThePathMeanwhileIsReplaced)
{
    const PlainOutput plain = plain_output_of_tiny_tape();
    TempDir dir;
    TempDir marks;
    write_file(dir / "in.ptap", kTinyTape);
    const std::string mark = (marks / "appeared").string();
    const run_program::Result result =
        run_program::run(kTinyTapeArgs, preloading(dir, RECMINT_PATH_APPEARS, {{"PATH_APPEARS_MARK", mark}}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(mark), "appeared\n"); // one link under the path's own name, refused
    // The text also tells the result apart from the "another run's file" that the library put
    // there.
    EXPECT_EQ(read_file(dir / "out.c"), plain.text);
    EXPECT_EQ(mode_of(dir / "out.c"), plain.mode);
    EXPECT_EQ(dir.listing(), "in.ptap\nout.c\n");
}

} // namespace
