#include "bench/benchmark_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string_view>

#include <unistd.h>

namespace {

constexpr unsigned kWriterLimit = 0160000;
constexpr unsigned kTransferAddress = 01000;
constexpr unsigned kFullRangeBlockBytes = 128;
constexpr std::size_t kLeaderBytes = 64;
constexpr std::uint32_t kSeed = 20240611;

// One absolute-loader block: 001 000, byte count and address (low byte first), the data,
// and a checksum that makes the block's bytes sum to 0 modulo 256.
std::string tape_block(unsigned address, std::string_view data)
{
    const unsigned count = 6 + static_cast<unsigned>(data.size());
    std::string block = {'\1', '\0', static_cast<char>(count & 0xff), static_cast<char>(count >> 8),
                         static_cast<char>(address & 0xff), static_cast<char>(address >> 8)};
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

// Appends one line in printf's format.
template <typename... Values>
void append_line(std::string& text, const char* format, Values... values)
{
    char line[160];
    const int length = std::snprintf(line, sizeof line, format, values...);
    text.append(line, static_cast<std::size_t>(length));
    text += '\n';
}

// The lines of a program in DEC MACRO-11's wide layout, laid out with tabs, from 001000
// until the next group of statements would reach the writer's limit. Each group is the
// same seven statements (28 bytes) with fresh values, the first one labelled.
std::string listing_text(std::mt19937& draw)
{
    constexpr unsigned kGroupBytes = 28;
    std::string text;
    unsigned line = 0;
    unsigned group = 0;
    for (unsigned a = kTransferAddress; a + kGroupBytes <= kWriterLimit; a += kGroupBytes, ++group) {
        const unsigned v1 = draw() & 0177777, v2 = draw() & 0177777, v3 = draw() & 0177777;
        append_line(text, "%7u\t%06o\t012706 \t%06o \t\tL%05u:\tMOV\t#%o,SP\t; SET UP THE STACK", ++line, a, v1,
                    group, v1);
        append_line(text, "%7u\t%06o\t105737 \t177564 \t\t\tTSTB\t@#177564\t; WAIT UNTIL READY", ++line, a + 4);
        append_line(text, "%7u\t%06o\t100375 \t\t\t\tBPL\t.-4", ++line, a + 8);
        append_line(text, "%7u\t%06o\t112100 \t\t\t\tMOVB\t(R1)+,R0\t; NEXT CHARACTER", ++line, a + 10);
        append_line(text, "%7u\t%06o\t%06o \t%06o \t%06o \t\t.WORD\t%o,%o,%o", ++line, a + 12, v1, v2, v3, v1,
                    v2, v3);
        append_line(text, "%7u\t%06o\t   110 \t   151 \t   041 \t\t.ASCIZ\t/Hi!/", ++line, a + 18);
        append_line(text, "       \t%06o\t   000", a + 21);
        append_line(text, "%7u\t%06o\t013737 \t%06o \t177566 \t\tMOV\t@#%o,@#177566", ++line, a + 22, v2, v2);
    }
    return text;
}

std::string with_crlf(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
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
        const std::string listing = listing_text(draw);
        write_file(listing_lf(), listing);
        write_file(listing_crlf(), with_crlf(listing));
    } catch (...) {
        std::filesystem::remove_all(directory_);
        throw;
    }
}

BenchmarkInputs::~BenchmarkInputs()
{
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}
