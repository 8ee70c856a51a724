#include "bench/benchmark_inputs.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned kWriterLimit = 0160000;
constexpr unsigned kTransferAddress = 01000;
constexpr unsigned kFullRangeBlockBytes = 128;
constexpr std::size_t kLeaderBytes = 64;
constexpr std::uint32_t kSeed = 20240611;
constexpr const char* kListingBytes = "1000000";

// One absolute-loader block: 001 000, byte count and address (low byte first), the data,
// and a checksum that makes the block's bytes sum to 0 modulo 256.
std::string tape_block(unsigned address, std::string_view data)
{
    const unsigned count = 6 + static_cast<unsigned>(data.size());
    std::string block = {'\1',
                         '\0',
                         static_cast<char>(count & 0xff),
                         static_cast<char>(count >> 8),
                         static_cast<char>(address & 0xff),
                         static_cast<char>(address >> 8)};
    block += data;
    unsigned sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    block += static_cast<char>(-sum & 0xff);
    return block;
}

std::string random_bytes(std::mt19937& draw, std::size_t count)
{
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(draw() & 0xff);
    return bytes;
}

// A tape of blocks of block_bytes bytes at every step bytes from 0 up to the writer's
// limit, between a null leader and trailer, with an end block.
std::string tape(std::mt19937& draw, unsigned block_bytes, unsigned step)
{
    std::string result(kLeaderBytes, '\0');
    for (unsigned address = 0; address < kWriterLimit; address += step)
        result += tape_block(address, random_bytes(draw, block_bytes));
    result += tape_block(kTransferAddress, "");
    result.append(kLeaderBytes, '\0');
    return result;
}

void write_file(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

// Runs the benchmark's listing generator, which writes the listings into directory.
void write_listings(const std::filesystem::path& directory)
{
    // -B: no byte-code cache in the source tree.
    std::string python = RECMINT_PYTHON, flag = "-B", script = RECMINT_BENCH_DIR "/bench_inputs.py";
    std::string target = directory.string(), size = kListingBytes;
    char* argv[] = {python.data(), flag.data(), script.data(), target.data(), size.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot run " + python);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + script);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(script + " failed");
}

std::filesystem::path make_temporary_directory()
{
    std::string name = (std::filesystem::temp_directory_path() / "recmint-benchmarks-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory " + name);
    return name;
}

} // namespace

BenchmarkInputs::BenchmarkInputs() : directory_(make_temporary_directory())
{
    try {
        std::mt19937 draw(kSeed);
        write_file(full_range_tape(), tape(draw, kFullRangeBlockBytes, kFullRangeBlockBytes));
        write_file(every_other_word_tape(), tape(draw, 2, 4));
        write_listings(directory_);
    } catch (...) {
        std::filesystem::remove_all(directory_);
        throw;
    }
}

std::string BenchmarkInputs::listing(const std::string& layout) const
{
    return (directory_ / (layout + "_" + kListingBytes + ".lst")).string();
}

BenchmarkInputs::~BenchmarkInputs()
{
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}
