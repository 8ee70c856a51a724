// The program run end to end against hostile output paths and console streams: links
// the kernel refuses, names at the length limit, the output file being the file that
// standard output or error is open on, standard output that fails, signals and memory
// limits. Each run must end with its status and messages and leave the files as stated.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "support/directory_at.h"
#include "support/run_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using run_program::kBanner;
using run_program::kUsageStart;
using run_program::Options;
using run_program::Result;
using test_util::read_file;
using test_util::TempDir;
using test_util::write_file;
using test_util::write_listing;

bool is_complete_output(const std::string& text) { return text.starts_with("/* ") && text.ends_with("};\n\n"); }

// The records of the bundled example, as every successful row writes them.
std::string example_records()
{
    static const std::string records = [] {
        TempDir dir;
        fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
        run_program::run({"-ml", "in.lst", "-cs", "ref.c", "-cid", "x", "-ea", "1"}, {dir.path(), {}});
        return test_util::records_of(read_file(dir / "ref.c"));
    }();
    return records;
}

// Points the descriptor at a file of the test's directory, opened with flags.
void redirect(int descriptor, const char* path, int flags)
{
    const int fd = open(path, flags, 0644);
    dup2(fd, descriptor);
    close(fd);
}

// Standard output becomes a pipe whose reader is gone.
void standard_output_to_closed_pipe()
{
    int ends[2];
    if (pipe(ends) != 0)
        _exit(125);
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
}

struct OutputCase {
    const char* name;
    std::function<void(const TempDir&)> set_up; // files and links beside in.lst
    std::string output;                         // the -cs value
    std::function<void()> in_child;             // the console streams, set in the child
    int status;
    std::string out;                           // what standard output must carry
    std::string err;                           // what standard error must carry; followed by the help text when
    bool then_help;                            // then_help is set
    std::function<void(const TempDir&)> check; // the directory afterwards
};

std::string converted(const std::string& output)
{
    return "Converted listing in.lst to C source file " + output + ".\n";
}

// The system's reasons the cases below meet.
constexpr const char* kLinkLoop = "Too many levels of symbolic links";
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kNameTooLong = "File name too long";

std::string could_not_open(const std::string& output, const std::string& reason)
{
    // The message ends with a line end of its own.
    return "\nERROR: Could not open file \"" + output + "\" for writing: " + reason + ".\n\n\n";
}

// The directory holds exactly these names, and a complete conversion under the one given.
std::function<void(const TempDir&)> holds(std::string listing, std::string written = "")
{
    return [listing, written](const TempDir& dir) {
        EXPECT_EQ(dir.listing(), listing);
        if (!written.empty()) {
            EXPECT_EQ(test_util::records_of(read_file(dir / written)), example_records()) << written;
        }
    };
}

// log holds "keep\n" and then the C text whose header names output.
std::function<void(const TempDir&)> appended_to_log(std::string output)
{
    return [output](const TempDir& dir) {
        const std::string log = read_file(dir / "log");
        EXPECT_TRUE(log.starts_with("keep\n/* " + output + " - format records")) << log;
        EXPECT_EQ(test_util::records_of(log), example_records());
        EXPECT_EQ(dir.listing(), "in.lst\nlog\n");
    };
}

void write_log(const TempDir& dir) { write_file(dir / "log", "keep\n"); }

// The name of link k of a chain.
std::string link_name(int k) { return test_util::numbered("l", k); }

void make_link_chain(const TempDir& dir, int links)
{
    write_file(dir / "target.c", "old\n");
    for (int k = 0; k < links; ++k)
        fs::create_symlink(k + 1 < links ? link_name(k + 1) : "target.c", dir / link_name(k));
}

std::string chain_listing(int links)
{
    std::vector<std::string> names = {"in.lst", "target.c"};
    for (int k = 0; k < links; ++k)
        names.push_back(link_name(k));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names)
        joined += name + "\n";
    return joined;
}

const std::string kLongestName = std::string(251, 'n') + ".c.c";
const std::string kTooLongName = std::string(252, 'n') + ".c.c";

TEST(HostileOutput, PathsAndStreams)
{
    const auto none = [](const TempDir&) {};
    const auto nothing = [] {};
    const OutputCase cases[] = {
        {"standard output appended to a file: the C text goes after what it held", write_log, "/dev/stdout",
         [] { redirect(STDOUT_FILENO, "log", O_WRONLY | O_APPEND); }, 0, "", kBanner + converted("/dev/stdout"), false,
         appended_to_log("/dev/stdout")},
        {"the file of standard output under its own name is not replaced either", write_log, "log",
         [] { redirect(STDOUT_FILENO, "log", O_WRONLY | O_APPEND); }, 0, "", kBanner + converted("log"), false,
         appended_to_log("log")},
        {"standard error appended to a file: the banner stays on standard output", write_log, "/dev/stderr",
         [] { redirect(STDERR_FILENO, "log", O_WRONLY | O_APPEND); }, 0, kBanner + converted("/dev/stderr"), "", false,
         appended_to_log("/dev/stderr")},
        {"C text to standard output on a full device", none, "/dev/stdout",
         [] { redirect(STDOUT_FILENO, "/dev/full", O_WRONLY); }, 1, "",
         kBanner + "\nERROR: Could not write file \"/dev/stdout\": No space left on device\n\n", true,
         holds("in.lst\n")},
        {"C text into a pipe nobody reads", none, "/dev/stdout", standard_output_to_closed_pipe, 1, "",
         kBanner + "\nERROR: Could not write file \"/dev/stdout\": Broken pipe\n\n", true, holds("in.lst\n")},
        {"banner and success line to a full device", none, "out.c",
         [] { redirect(STDOUT_FILENO, "/dev/full", O_WRONLY); }, 1, "",
         "recmint: write error on standard output: No space left on device\n", false,
         holds("in.lst\nout.c\n", "out.c")},
        {"banner and success line into a pipe nobody reads", none, "out.c", standard_output_to_closed_pipe, 1, "",
         "recmint: write error on standard output: Broken pipe\n", false, holds("in.lst\nout.c\n", "out.c")},
        {"standard output closed", none, "out.c", [] { close(STDOUT_FILENO); }, 1, "",
         "recmint: write error on standard output: Bad file descriptor\n", false, holds("in.lst\nout.c\n", "out.c")},
        // Standard error is not checked: the banner and success line lost there, with the
        // C text on standard output, leave the status 0.
        {"banner and success line to a full standard error", write_log, "/dev/stdout",
         [] {
             redirect(STDOUT_FILENO, "log", O_WRONLY | O_APPEND);
             redirect(STDERR_FILENO, "/dev/full", O_WRONLY);
         },
         0, "", "", false, appended_to_log("/dev/stdout")},
        {"standard error closed", write_log, "/dev/stdout",
         [] {
             redirect(STDOUT_FILENO, "log", O_WRONLY | O_APPEND);
             close(STDERR_FILENO);
         },
         0, "", "", false, appended_to_log("/dev/stdout")},
        {"a loop of two links",
         [](const TempDir& dir) {
             fs::create_symlink("b", dir / "a");
             fs::create_symlink("a", dir / "b");
         },
         "a", nothing, 1, kBanner, could_not_open("a", kLinkLoop), true, holds("a\nb\nin.lst\n")},
        {"a link to itself", [](const TempDir& dir) { fs::create_symlink("self", dir / "self"); }, "self", nothing, 1,
         kBanner, could_not_open("self", kLinkLoop), true, holds("in.lst\nself\n")},
        {"a chain of links longer than the kernel follows", [](const TempDir& dir) { make_link_chain(dir, 41); }, "l0",
         nothing, 1, kBanner, could_not_open("l0", kLinkLoop), true,
         [](const TempDir& dir) {
             EXPECT_EQ(read_file(dir / "target.c"), "old\n");
             EXPECT_EQ(dir.listing(), chain_listing(41));
         }},
        {"a chain of links the kernel follows: the file at its end is replaced",
         [](const TempDir& dir) { make_link_chain(dir, 8); }, "l0", nothing, 0, kBanner + converted("l0"), "", false,
         [](const TempDir& dir) {
             EXPECT_TRUE(fs::is_symlink(dir / "l0"));
             EXPECT_EQ(test_util::records_of(read_file(dir / "target.c")), example_records());
             EXPECT_EQ(dir.listing(), chain_listing(8));
         }},
        {"a link to a file that does not exist yet creates that file",
         [](const TempDir& dir) { fs::create_symlink("made.c", dir / "link.c"); }, "link.c", nothing, 0,
         kBanner + converted("link.c"), "", false,
         [](const TempDir& dir) {
             EXPECT_TRUE(fs::is_symlink(dir / "link.c"));
             holds("in.lst\nlink.c\nmade.c\n", "made.c")(dir);
         }},
        {"a link into a directory that does not exist",
         [](const TempDir& dir) { fs::create_symlink("nowhere/made.c", dir / "link.c"); }, "link.c", nothing, 1,
         kBanner, could_not_open("link.c", kNoSuchFile), true, holds("in.lst\nlink.c\n")},
        {"a new name of 255 bytes", none, kLongestName, nothing, 0, kBanner + converted(kLongestName), "", false,
         holds("in.lst\n" + kLongestName + "\n", kLongestName)},
        {"an existing file with a name of 255 bytes",
         [](const TempDir& dir) { write_file(dir / kLongestName, "old\n"); }, kLongestName, nothing, 0,
         kBanner + converted(kLongestName), "", false, holds("in.lst\n" + kLongestName + "\n", kLongestName)},
        {"a name of 256 bytes", none, kTooLongName, nothing, 1, kBanner, could_not_open(kTooLongName, kNameTooLong),
         true, holds("in.lst\n")},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
        c.set_up(dir);
        const Result result =
            run_program::run({"-ml", "in.lst", "-cs", c.output, "-cid", "x", "-ea", "1"}, {dir.path(), c.in_child});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.out);
        if (c.then_help)
            EXPECT_TRUE(result.err.starts_with(c.err + kUsageStart)) << result.err;
        else
            EXPECT_EQ(result.err, c.err);
        c.check(dir);
    }
}

TEST(HostileOutput, CTextThroughAPipeIntoTheCompiler)
{
    RECMINT_REQUIRE_TOOL("cc");
    TempDir dir;
    fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
    const std::string command = "cd " + dir.path().string() +
                                " && " RECMINT_BINARY
                                " -ml in.lst -cs /dev/stdout -cid helloCode -ea START 2>console.txt"
                                " | cc -std=c11 -Wall -Wextra -Wno-missing-braces -Werror -I " RECMINT_SOURCE_DIR
                                "/examples -x c -c -o hello.o - && test \"${PIPESTATUS[0]}\" = 0";
    EXPECT_EQ(test_util::run_shell("bash -c '" + command + "'"), 0);
    EXPECT_TRUE(fs::exists(dir / "hello.o"));
    // The banner names the program by the path it was started with.
    EXPECT_EQ(read_file(dir / "console.txt"), RECMINT_BINARY + kBanner.substr(std::string("recmint").size()) +
                                                  "Converted listing in.lst to C source file /dev/stdout.\n");
}

// Renames files over the name in dir, one after another, until it is killed: an editor
// saving the file, a checkout, another build.
pid_t start_renamer(const TempDir& dir, const std::string& replaced)
{
    const pid_t renamer = fork();
    if (renamer != 0)
        return renamer;
    if (chdir(dir.path().c_str()) != 0 || mkdir("renamer", 0755) != 0)
        _exit(126);
    for (;;) {
        const int fd = open("renamer/text", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        [[maybe_unused]] const ssize_t written = write(fd, "renamed\n", 8);
        close(fd);
        rename("renamer/text", replaced.c_str());
    }
}

// No temporary name of recmint's is left in the directory.
void expect_no_temporary(const fs::path& directory)
{
    for (const auto& entry : fs::directory_iterator(directory))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".recmint-")) << entry.path();
}

// Builds that write one file at once, while another program keeps renaming files over it:
// every run succeeds and the file is whole, the last writer's.
TEST(HostileOutput, ParallelWritersRacingARenamerAllSucceed)
{
    const struct {
        const char* name;
        std::string output;   // the -cs value, from the writers' directories
        std::string replaced; // what the renamer renames over, in the test's directory
    } cases[] = {
        {"the output file itself", "../out.c", "out.c"},
        {"the file at the end of a link", "../link.c", "real/out.c"},
    };
    constexpr int kWriters = 16;
    constexpr int kRounds = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
        fs::create_directory(dir / "real");
        fs::create_symlink("real/out.c", dir / "link.c");
        std::vector<Options> writers;
        for (int k = 0; k < kWriters; ++k) {
            writers.push_back({dir / test_util::numbered("w", k), {}});
            fs::create_directory(writers.back().directory);
        }
        const pid_t renamer = start_renamer(dir, c.replaced);
        for (int round = 0; round < kRounds; ++round) {
            std::vector<pid_t> running;
            for (const Options& writer : writers)
                running.push_back(
                    run_program::start({"-ml", "../in.lst", "-cs", c.output, "-cid", "x", "-ea", "1"}, writer));
            for (std::size_t k = 0; k < running.size(); ++k) {
                const Result result = run_program::finish(running[k], writers[k]);
                EXPECT_EQ(result.status, 0) << result.err.substr(0, 200);
            }
        }
        kill(renamer, SIGKILL);
        waitpid(renamer, nullptr, 0);
        const std::string text = read_file(dir / c.replaced);
        EXPECT_TRUE(text == "renamed\n" || test_util::records_of(text) == example_records()) << text;
        EXPECT_TRUE(fs::is_symlink(dir / "link.c"));
        expect_no_temporary(dir.path());
        expect_no_temporary(dir / "real");
    }
}

// A directory whose absolute name is longer than PATH_MAX: only relative paths reach it.
const std::string kDeepName(200, 'd');
constexpr int kDeepLevels = 24;

// Where the test's process stands when it may not search an ancestor of the current
// directory: a user other than root, since root may search everything.
void become_a_plain_user()
{
    if (geteuid() != 0)
        return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(125);
}

struct RelativePlace {
    const char* name;
    std::string top; // the first directory below the test's, removed afterwards
    // Makes the directories with in.lst in the last, and opens it.
    std::function<directory_at::Directory(const TempDir&)> make;
    std::function<void()> enter;                // in the child, from the test's directory
    std::function<void(const TempDir&)> let_in; // after a run, so that the test can look
};

// The output's directory is reached only by a relative path, and its file is created by
// the first run and replaced by the second; so is a file behind a link that is dangling
// at first. Nothing but the file may be left there.
TEST(HostileOutput, DirectoriesThatOnlyARelativePathReaches)
{
    const std::string listing = read_file(RECMINT_SOURCE_DIR "/examples/hello.lst");
    const RelativePlace places[] = {
        {"deeper than PATH_MAX", kDeepName,
         [&listing](const TempDir& dir) {
             directory_at::Directory at = directory_at::open_directory(AT_FDCWD, dir.path().string());
             for (int level = 0; level < kDeepLevels; ++level)
                 at = directory_at::make_directory(at.get(), kDeepName);
             directory_at::write_file(at.get(), "in.lst", listing);
             return at;
         },
         [] {
             for (int level = 0; level < kDeepLevels; ++level)
                 if (chdir(kDeepName.c_str()) != 0)
                     _exit(126);
         },
         [](const TempDir&) {}},
        {"below a directory that may not be searched", "locked",
         [&listing](const TempDir& dir) {
             fs::create_directories(dir / "locked" / "work");
             // Root runs the program as a plain user, who must own what it changes.
             if (geteuid() == 0) {
                 for (const fs::path& owned : {dir / "locked", dir / "locked" / "work"})
                     EXPECT_EQ(chown(owned.c_str(), 65534, 65534), 0);
             }
             write_file(dir / "locked" / "work" / "in.lst", listing);
             return directory_at::open_directory(AT_FDCWD, (dir / "locked" / "work").string());
         },
         [] {
             if (chdir("locked/work") != 0)
                 _exit(126);
             become_a_plain_user();
             if (chmod("..", 0) != 0)
                 _exit(126);
         },
         [](const TempDir& dir) { chmod((dir / "locked").c_str(), 0755); }},
    };
    const struct {
        const char* name;
        std::string output;  // the -cs value
        std::string written; // the file that holds the text
        std::string listing; // the directory afterwards
    } outputs[] = {
        {"a plain file", "out.c", "out.c", "in.lst\nlink.c\nout.c\n"},
        {"a link to a file that does not exist at first", "link.c", "made.c", "in.lst\nlink.c\nmade.c\n"},
    };
    for (const RelativePlace& place : places) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(place.name) + ", " + output.name);
            TempDir dir;
            const directory_at::Directory work = place.make(dir);
            symlinkat("made.c", work.get(), "link.c");
            for (const char* run : {"the first run creates the file", "the second replaces it"}) {
                SCOPED_TRACE(run);
                const Result result = run_program::run({"-ml", "in.lst", "-cs", output.output, "-cid", "x", "-ea", "1"},
                                                       {dir.path(), place.enter});
                place.let_in(dir);
                EXPECT_EQ(result.status, 0) << result.err.substr(0, 200);
                EXPECT_EQ(result.out, kBanner + converted(output.output));
                EXPECT_EQ(test_util::records_of(directory_at::read_file(work.get(), output.written)),
                          example_records());
                EXPECT_TRUE(directory_at::is_link(work.get(), "link.c"));
                EXPECT_EQ(directory_at::listing(work.get()), output.listing);
            }
            directory_at::remove_tree(directory_at::open_directory(AT_FDCWD, dir.path().string()).get(), place.top);
        }
    }
}

// The child runs without unnamed files, as on a file system that has none. It works on
// the dynamically linked copy of the program only.
constexpr const char* kPreloadableBinary = RECMINT_DYNAMIC_BINARY;
void without_unnamed_files()
{
    setenv("LD_PRELOAD", RECMINT_NO_UNNAMED_FILES, 1);
    // A sanitized build wants its runtime loaded first; the preloaded library needs none.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
}

void no_core_files()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

struct SignalCase {
    const char* name;
    std::vector<int> signals; // sent in turn, one per attempt
    std::function<void()> in_child;
    const char* binary = RECMINT_BINARY;
};

// A SIGKILL, which nothing can hold back, may come between the two system calls that
// link the complete file under a temporary name and rename it: that one complete file
// may stay behind (and goes before the next attempt).
void remove_complete_temporary(const TempDir& dir)
{
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".recmint-") && name.ends_with(".tmp")) {
            EXPECT_TRUE(is_complete_output(read_file(entry.path()))) << name;
            fs::remove(entry.path());
            return;
        }
    }
}

TEST(HostileOutput, SignalsAtRandomMomentsLeaveTheOldFileOrTheNewOneAndNothingElse)
{
    const SignalCase cases[] = {
        {"unnamed file: killed, or ended by signals nobody handles",
         {SIGKILL, SIGUSR1, SIGALRM, SIGXCPU, SIGINT, SIGTERM},
         no_core_files},
        {"named temporary file: the signals that end an interactive run",
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT},
         [] {
             no_core_files();
             without_unnamed_files();
         },
         kPreloadableBinary},
    };
    std::mt19937 random(13);
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_listing(dir / "in.lst", 28672);
        for (int attempt = 0; attempt < 48; ++attempt) {
            const int signal_number = c.signals[static_cast<std::size_t>(attempt) % c.signals.size()];
            SCOPED_TRACE(std::to_string(attempt) + ": signal " + std::to_string(signal_number));
            write_file(dir / "out.c", "old\n");
            const Options here{dir.path(), c.in_child, c.binary};
            const pid_t child = run_program::start({"-ml", "in.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"}, here);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(child, signal_number);
            run_program::finish(child, here);
            const std::string output = read_file(dir / "out.c");
            EXPECT_TRUE(output == "old\n" || is_complete_output(output)) << output.size();
            if (signal_number == SIGKILL)
                remove_complete_temporary(dir);
            EXPECT_EQ(dir.listing(), "in.lst\nout.c\n");
        }
    }
}

TEST(HostileOutput, NamedTemporaryFileWhereThereAreNoUnnamedFiles)
{
    TempDir dir;
    TempDir marks;
    fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
    write_file(dir / "out.c", "old\n");
    chmod((dir / "out.c").c_str(), 0640);
    const std::string mark = (marks / "refused").string();
    const auto result = run_program::run({"-ml", "in.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"},
                                         {dir.path(),
                                          [&mark] {
                                              without_unnamed_files();
                                              setenv("NO_UNNAMED_FILES_MARK", mark.c_str(), 1);
                                          },
                                          kPreloadableBinary});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(mark)) << "the unnamed file was not refused";
    EXPECT_EQ(test_util::records_of(read_file(dir / "out.c")), example_records());
    EXPECT_EQ(fs::status(dir / "out.c").permissions(), fs::perms(0640));
    EXPECT_EQ(dir.listing(), "in.lst\nout.c\n");
}

TEST(HostileOutput, SignalsIgnoredAtTheStartStayIgnored)
{
    const struct {
        std::function<void()> set_up;
        const char* binary;
    } set_ups[] = {{[] {}, RECMINT_BINARY}, {without_unnamed_files, kPreloadableBinary}};
    std::mt19937 random(17);
    for (const auto& run : set_ups) {
        TempDir dir;
        write_listing(dir / "in.lst", 28672);
        for (int attempt = 0; attempt < 12; ++attempt) {
            SCOPED_TRACE(attempt);
            const Options here{dir.path(), run.set_up, run.binary};
            // Ignored from the fork on, as nohup leaves it: a child not yet scheduled when
            // the signal comes must not die of it either.
            const auto previous = std::signal(SIGHUP, SIG_IGN);
            const pid_t child = run_program::start({"-ml", "in.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"}, here);
            std::signal(SIGHUP, previous);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(child, SIGHUP);
            const auto result = run_program::finish(child, here);
            EXPECT_EQ(result.signal, 0);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(is_complete_output(read_file(dir / "out.c")));
        }
    }
}

struct MemoryCase {
    const char* name;
    std::function<void(const TempDir&)> write_input;
    std::vector<std::string> args;
    const char* entry_line; // the record list's entry line, from its number on
};
constexpr const char* kNoEntry = "0000001,    // odd = no execution entry address specified";

TEST(HostileOutput, MemoryDoesNotGrowWithTheInput)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
#endif
    const auto labels = [](long count) {
        return [count](const TempDir& dir) { test_util::write_labelled_listing(dir / "in.lst", count, 0177777); };
    };
    // One word at every other address: each word is a record of its own.
    const auto separate_words = [](long count) {
        return [count](const TempDir& dir) {
            std::ofstream out(dir / "in.lst", std::ios::binary);
            char line[64];
            for (long k = 0; k < count; ++k) {
                std::snprintf(line, sizeof line, "%8ld %06lo %06lo\n", k + 1, 4 * k, k & 0177777);
                out << line;
            }
        };
    };
    const std::string long_identifier(100000, 'i');
    const MemoryCase cases[] = {
        {"a few labels fit", labels(1000), {"-cid", "x", "-ea", "L999"}, "0003716,    // execution entry address"},
        // Only the spellings of the entry label are kept, so labels take no memory.
        {"six hundred thousand labels fit", labels(600000), {"-cid", "x"}, kNoEntry},
        {"and so does the entry label among them",
         labels(600000),
         {"-cid", "x", "-ea", "l599998"},
         "0047574,    // execution entry address"},
        {"a long identifier on one record fits", separate_words(1), {"-cid", long_identifier}, kNoEntry},
        // 40 MB of text: it is written out as it is made, never held whole.
        {"a long identifier on two hundred records fits", separate_words(200), {"-cid", long_identifier}, kNoEntry},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.write_input(dir);
        write_file(dir / "out.c", "old\n");
        std::vector<std::string> args = {"-ml", "in.lst", "-cs", "out.c"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = run_program::run(args, {dir.path(), [] {
                                                        const rlimit limit{24 << 20, 24 << 20};
                                                        setrlimit(RLIMIT_AS, &limit);
                                                    }});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err.substr(0, 200);
        const std::string output = read_file(dir / "out.c");
        EXPECT_TRUE(is_complete_output(output));
        EXPECT_NE(output.find(std::string("\n    ") + c.entry_line + "\n"), std::string::npos);
    }
}

TEST(HostileOutput, OutOfMemoryIsAConversionError)
{
    TempDir dir;
    fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
    write_file(dir / "out.c", "old\n");
    const auto result = run_program::run({"-ml", "in.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"},
                                         {dir.path(),
                                          [] {
                                              setenv("LD_PRELOAD", RECMINT_NO_LARGE_BLOCKS, 1);
                                              setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
                                          },
                                          kPreloadableBinary});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kBanner);
    EXPECT_TRUE(result.err.starts_with("\nERROR: Out of memory\n\n" + kUsageStart)) << result.err.substr(0, 200);
    EXPECT_EQ(read_file(dir / "out.c"), "old\n");
    EXPECT_EQ(dir.listing(), "in.lst\nout.c\n");
}

struct OrderCase {
    const char* name;
    std::vector<std::string> args;
    bool banner_on_standard_error; // the C text goes to standard output
};

// Run once with the streams apart and once with standard error into standard output, as
// "2>&1" does: the joined text must be the banner, then what the other stream carried,
// then the rest of the banner's stream, which is the order in which they were written.
TEST(HostileOutput, BothStreamsIntoOneFileKeepTheOrderOfWriting)
{
    const OrderCase cases[] = {
        {"the help block of an option after its error", {"-cs", "x.c", "-ml"}, false},
        {"a conversion error after the banner", {"-ml", "in.lst", "-cs", "x.c", "-cid", "x", "-ea", "nolabel"}, false},
        {"a warning between the banner and the success line", {"-ml", "empty.lst", "-cs", "x.c", "-cid", "x"}, false},
        {"the C text between the banner and the success line",
         {"-ml", "in.lst", "-cs", "/dev/stdout", "-cid", "x", "-ea", "1"},
         true},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy_file(RECMINT_SOURCE_DIR "/examples/hello.lst", dir / "in.lst");
        write_file(dir / "empty.lst", "      1\t\t\t\t; no code here\n");
        const Result apart = run_program::run(c.args, {dir.path(), {}});
        const Result joined = run_program::run(c.args, {dir.path(), [] { dup2(STDOUT_FILENO, STDERR_FILENO); }});
        const std::string& banner_stream = c.banner_on_standard_error ? apart.err : apart.out;
        const std::string& other_stream = c.banner_on_standard_error ? apart.out : apart.err;
        ASSERT_TRUE(banner_stream.starts_with(kBanner)) << banner_stream;
        ASSERT_FALSE(other_stream.empty());
        EXPECT_EQ(joined.out, kBanner + other_stream + banner_stream.substr(kBanner.size()));
        EXPECT_EQ(joined.err, "");
    }
}

} // namespace
