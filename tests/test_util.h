#pragma once

// Helpers shared by the tests: temporary directories, whole-file reading and writing,
// and the rule for tests that need an outside tool.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/code_image.h"
#include "support/directory_at.h"

namespace test_util {

// The stem followed by the number. Built by appending: g++ 12 warns falsely about a short
// literal + std::to_string(k) in an optimised build.
inline std::string numbered(std::string stem, long long number)
{
    stem += std::to_string(number);
    return stem;
}

inline std::unique_ptr<CodeImage> make_image() { return std::make_unique<CodeImage>(); }

// The word that a PC-relative operand at address holds to reach target: the PC already
// points behind the operand word.
constexpr std::uint16_t relative(long target, long address)
{
    return static_cast<std::uint16_t>((target - (address + 2)) & 0xFFFF);
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// The first line of the listings below: their programs are absolute.
inline constexpr const char* kAbsoluteSection = "       1                                .ASECT\n";

// A listing in the cross-assembler's layout with `words` consecutive words from 0 on,
// three to a line, the whole written `repeat` times.
inline void write_listing(const std::filesystem::path& path, long words, long repeat = 1)
{
    std::ofstream out(path, std::ios::binary);
    out << kAbsoluteSection;
    char field[48];
    for (long r = 0; r < repeat; ++r) {
        for (long k = 0; k < words; k += 3) {
            std::snprintf(field, sizeof field, "%8ld %06lo", k / 3 + 1, 2 * k);
            std::string line = field;
            for (long w = k; w < std::min(words, k + 3); ++w) {
                std::snprintf(field, sizeof field, " %06lo ", (w * 7) & 0177777);
                line += field;
            }
            out << line << "         .WORD 1,2,3\n";
        }
    }
}

// A listing in the cross-assembler's layout of `labels` lines, line k defining the label Lk
// on a word at 2k, masked with address_mask (0177777 wraps the addresses at 16 bits).
inline void write_labelled_listing(const std::filesystem::path& path, long labels, long address_mask = 0777777)
{
    std::ofstream out(path, std::ios::binary);
    out << kAbsoluteSection;
    char line[96];
    for (long k = 0; k < labels; ++k) {
        std::snprintf(line, sizeof line, "%8ld %06lo %06lo          L%ld:   .WORD 0\n", k + 1, (2 * k) & address_mask,
                      k & 0177777, k);
        out << line;
    }
}

// A generated C file without its header (which names paths and the time): the text from
// the line "/* define non-contiguous blocks */" on.
inline std::string records_of(const std::string& text)
{
    const std::string marker = "/* define non-contiguous blocks */\n";
    const auto at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at);
}

// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "recmint-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names of the entries in the directory, sorted, one per line.
    std::string listing() const { return listing_of(path_); }

    static std::string listing_of(const std::filesystem::path& directory)
    {
        return directory_at::listing(directory_at::open_directory(AT_FDCWD, directory.string()).get());
    }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            had_old_ = true;
            old_ = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_old_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_old_ = false;
    std::string old_;
};

inline bool tool_available(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; returns its exit status (or -1 when it did not exit normally).
inline int run_shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace test_util

// Skips the test when an outside tool is missing, except where RECMINT_REQUIRE_TOOLS is
// set (as in CI): there a missing tool fails the test.
#define RECMINT_REQUIRE_TOOL(tool)                                                                                     \
    do {                                                                                                               \
        if (!test_util::tool_available(tool)) {                                                                        \
            if (std::getenv("RECMINT_REQUIRE_TOOLS") != nullptr)                                                       \
                FAIL() << "required tool " << (tool) << " is not installed";                                           \
            GTEST_SKIP() << "tool " << (tool) << " is not installed; skipping";                                        \
        }                                                                                                              \
    } while (0)
