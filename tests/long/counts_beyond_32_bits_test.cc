// Counts that pass 2^32 (or 2^31) while a listing is read: each is streamed to just past the
// limit and must come out whole. Billions of steps: built and run in the optimised test
// preset only, never under the sanitizers.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "image/listing_pieces.h"
#include "image/listing_reader.h"
#include "image/listing_scanner.h"
#include "image/memory_image.h"

namespace {

constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;
constexpr std::uint64_t k2To31 = std::uint64_t{1} << 31;

// 2^32 line feeds through a pipe, then one line: it stands in file line 2^32 + 1.
TEST(CountsBeyond32Bits, FileLinesOfAListingPast4GiB)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([write_end = ends[1]] {
        const std::string block(std::size_t{1} << 20, '\n');
        for (std::uint64_t written = 0; written < k2To32; written += block.size())
            if (::write(write_end, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                break;
        const std::string_view last = "last line\n";
        (void)::write(write_end, last.data(), last.size());
        ::close(write_end);
    });
    ListingPieces pieces(ends[0]);
    std::string_view text;
    std::uint64_t count = 0;
    while (pieces.next(text) == ListingPieces::Result::kPiece)
        ++count;
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(count, k2To32 + 1);
    EXPECT_EQ(pieces.file_line(), k2To32 + 1);
}

// An instruction with two extension words followed by 2^31 + 2 operand lines: it lacks
// none of them; an int would have wrapped and counted 2^31 + 1 lacking.
TEST(CountsBeyond32Bits, OperandLinesPast2To31)
{
    const auto memory = std::make_unique<MemoryImage>();
    ListingReader reader(*memory, nullptr);
    ListingScanner scanner;
    ScannedLine line;
    const std::string first = "      1\t001000\t016767 \tMOV\tX,Y\n"; // two extension words
    scanner.scan(first, line);
    reader.read(line, 1);
    const std::string operand = "\t\t000100\n";
    scanner.scan(operand, line);
    ASSERT_EQ(line.kind, ScannedLine::Kind::kOperandWord);
    for (std::uint64_t k = 0; k < k2To31 + 2; ++k)
        reader.read(line, 2);
    EXPECT_EQ(reader.lacking_operand_words(), 0u);
    const std::string next = "      2\t001006\t000240 \tNOP\n";
    scanner.scan(next, line);
    reader.read(line, 3);
    EXPECT_EQ(reader.lacking_operand_words(), 0u);
}

} // namespace
