#include "image/listing_chunks.h"
#include "image/listing_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "../test_util.h"
#include "tests/image/listing_read.h"

namespace {

constexpr std::size_t kReadBlock = ChunkBuffer::kBlockSize;
constexpr std::size_t kMaxPiece = ListingScanner::kPieceLimit;

using listing_read::pieces_of;

// Each piece as a C string in the line buffer reads it: up to its first NUL.
std::vector<std::string> up_to_nul(std::vector<std::string> pieces)
{
    for (std::string& piece : pieces)
        piece = piece.substr(0, piece.find('\0'));
    return pieces;
}

// The texts of the pieces of the file's chunks, read into buffers in turn (one buffer used
// again and again, or several, as the pipeline uses them). Also checks that the chunks,
// one after another, are the whole file.
std::vector<std::string> texts_of(const std::string& text, std::size_t buffers)
{
    test_util::TempDir dir;
    test_util::write_file(dir / "lines", text);
    std::FILE* file = std::fopen((dir / "lines").string().c_str(), "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    std::vector<ChunkBuffer> storage(buffers);
    ChunkReader reader(file, kMaxPiece);
    std::vector<std::string> found;
    std::string chunks;
    std::string_view chunk;
    ChunkReader::Result result{};
    for (std::size_t n = 0; (result = reader.read(storage[n % buffers], chunk)) == ChunkReader::Result::kChunk; ++n) {
        chunks += chunk;
        ChunkTexts texts(chunk, kMaxPiece);
        std::string_view piece;
        while (texts.next(piece))
            found.emplace_back(piece);
    }
    EXPECT_EQ(result, ChunkReader::Result::kEnd);
    EXPECT_EQ(chunks, text);
    std::fclose(file);
    return found;
}

// Lines of 100 bytes and a shorter last one, n bytes in all.
std::string filler(std::size_t n)
{
    std::string text;
    while (text.size() + 100 <= n)
        text += std::string(99, 'x') + "\n";
    if (text.size() < n)
        text += std::string(n - text.size() - 1, 'y') + "\n";
    return text;
}

TEST(ListingChunks, LinesAcrossTheReadBoundaryArriveAsIfReadWhole)
{
    const std::string code_line = "       9 001000 000001                  START:  .WORD 1\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a code line across the boundary", filler(kReadBlock - 20) + code_line + code_line},
        {"a line ends with the first block", filler(kReadBlock - code_line.size()) + code_line + code_line},
        {"the line feed is the first byte of the second block",
         filler(kReadBlock - code_line.size() + 1) + code_line + code_line},
        {"a line longer than a piece across the boundary",
         filler(kReadBlock - 1500) + std::string(3000, 'z') + "\n" + code_line},
        {"a full piece ends with the first block", filler(kReadBlock - kMaxPiece) + std::string(2 * kMaxPiece, 'z')},
        {"the last line has no line feed and ends in the second block", filler(kReadBlock - 5) + "       9 001000"},
        {"several blocks of one line", std::string(3 * kReadBlock + 7, 'w')},
    };
    for (const auto& c : cases) {
        for (const std::size_t buffers : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", buffers: " + std::to_string(buffers));
            EXPECT_EQ(texts_of(c.text, buffers), pieces_of(c.text, kMaxPiece));
        }
    }

    // The line across the boundary is one piece, as the listing reader needs it.
    const std::vector<std::string> pieces = texts_of(filler(kReadBlock - 20) + code_line, 2);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.back(), code_line);
}

// A piece's text ends at its first NUL, wherever the NULs stand: in a piece, in several
// pieces of a chunk, in the start of a piece carried to the next chunk, only in a later
// chunk, or nowhere.
TEST(ListingChunks, TextsEndAtTheirFirstNul)
{
    using namespace std::string_literals;
    const std::string nul_cases[] = {
        "       1 001000\0 000001\n       2 001002 000002\n\0\n\0\0x\nno NUL\n"s,
        filler(kReadBlock - 10) + "  9 00\0 1000 000001\n  10 001002\n"s,
        filler(kReadBlock - 10) + "  9 001000 0\0\n"s + "x\0y"s,
        filler(kReadBlock + 500) + "\0\n"s + filler(kReadBlock) + "A\0B\n"s,
        std::string(3 * kReadBlock + 7, 'w'),
        std::string(kReadBlock - 1, 'v') + "\0"s + std::string(2 * kMaxPiece, 'u'),
    };
    for (const std::string& text : nul_cases) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(texts_of(text, 2), up_to_nul(pieces_of(text, kMaxPiece)));
    }
}

} // namespace
