#include "image/listing_pieces.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../test_util.h"
#include "tests/image/listing_read.h"

namespace {

constexpr std::size_t kMaxPiece = ListingPieces::kPieceLimit;
// Larger than any block the pieces are read in.
constexpr std::size_t kLarge = std::size_t{1} << 17;

using listing_read::pieces_of;

// Each piece as a C string in the line buffer reads it: up to its first NUL.
std::vector<std::string> up_to_nul(std::vector<std::string> pieces)
{
    for (std::string& piece : pieces)
        piece = piece.substr(0, piece.find('\0'));
    return pieces;
}

std::vector<std::string> texts_from(int fd)
{
    ListingPieces pieces(fd);
    std::vector<std::string> found;
    std::string_view text;
    ListingPieces::Result result{};
    while ((result = pieces.next(text)) == ListingPieces::Result::kPiece)
        found.emplace_back(text);
    EXPECT_EQ(result, ListingPieces::Result::kEnd);
    return found;
}

std::vector<std::string> texts_of_file(const std::string& text)
{
    test_util::TempDir dir;
    test_util::write_file(dir / "lines", text);
    const int fd = ::open((dir / "lines").string().c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    std::vector<std::string> found = texts_from(fd);
    ::close(fd);
    return found;
}

// The text sent through a pipe in writes of random sizes from 1 to max_write bytes.
std::vector<std::string> texts_of_pipe(const std::string& text, std::size_t max_write, unsigned seed)
{
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        std::mt19937 random(seed);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t size = std::min(text.size() - at, std::size_t{1} + random() % max_write);
            const ssize_t written = ::write(ends[1], text.data() + at, size);
            if (written <= 0)
                break;
            at += static_cast<std::size_t>(written);
        }
        ::close(ends[1]);
    });
    std::vector<std::string> found = texts_from(ends[0]);
    writer.join();
    ::close(ends[0]);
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

// Lines of every length from 0 to 200 bytes.
std::string lines_of_every_length()
{
    std::string text;
    for (std::size_t length = 0; length <= 200; ++length)
        text += std::string(length, static_cast<char>('a' + length % 26)) + "\n";
    return text;
}

// Where the pieces fall depends on the bytes alone: a file read in blocks and a pipe fed
// one byte at a time, or in random writes, give the pieces of the whole text cut at once,
// each up to its first NUL.
TEST(ListingPieces, PiecesDependOnTheBytesAloneNotOnTheReads)
{
    using namespace std::string_literals;
    const std::string code_line = "       9 001000 000001                  START:  .WORD 1\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"short lines", "       1 001000\0 000001\n       2 001002 000002\n\0\n\0\0x\nno NUL\n"s},
        {"a code line across a block boundary", filler(65536 - 20) + code_line + code_line},
        {"lines longer than a piece", filler(3000) + std::string(3000, 'z') + "\n" + code_line},
        {"a full piece at a block boundary", filler(65536 - kMaxPiece) + std::string(2 * kMaxPiece, 'z')},
        {"no line feed at the end", filler(65536 - 5) + "       9 001000"},
        {"one long line over several blocks", std::string(kLarge + 7, 'w')},
        {"NULs in a carried piece start", filler(65536 - 10) + "  9 00\0 1000 000001\n  10 001002\n"s},
        {"a NUL only in a later block", std::string(65535, 'v') + "\0"s + std::string(2 * kMaxPiece, 'u')},
        {"line feeds at every place", lines_of_every_length()},
        {"a line feed right behind a full piece",
         std::string(kMaxPiece, 'p') + "\n" + std::string(kMaxPiece + 5, 'q') + "\nend\n"},
        {"a NUL in a last line without a line feed", "      1 001000 000240 \tNOP\n \0     001002 005000"s},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> expected = up_to_nul(pieces_of(c.text, kMaxPiece));
        EXPECT_EQ(texts_of_file(c.text), expected);
        EXPECT_EQ(texts_of_pipe(c.text, 1, 1), expected);
        EXPECT_EQ(texts_of_pipe(c.text, 5000, 2), expected);
    }
}

// A writer that keeps the stream open after the symbol table section's title is not waited
// for: the piece with the title is handed out as soon as it has arrived, line end or not.
TEST(ListingPieces, TheSymbolTableTitleIsHandedOutWithoutWaitingForMore)
{
    for (const std::string title : {"Symbol table\r\n", "SYMBOL TABLE"}) {
        SCOPED_TRACE(title);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const std::string head = "       1 001000 000001\n" + title;
        ASSERT_EQ(::write(ends[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
        // A read for more would fail at once instead of waiting.
        ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);

        ListingPieces pieces(ends[0]);
        std::string_view text;
        ASSERT_EQ(pieces.next(text), ListingPieces::Result::kPiece);
        EXPECT_EQ(text, "       1 001000 000001\n");
        ASSERT_EQ(pieces.next(text), ListingPieces::Result::kPiece);
        EXPECT_EQ(text.substr(0, 12), title.substr(0, 12));
        ::close(ends[1]);
        ::close(ends[0]);
    }
}

TEST(ListingPieces, AFailedReadFails)
{
    test_util::TempDir dir;
    const int fd = ::open(dir.path().string().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ListingPieces pieces(fd);
    std::string_view text;
    EXPECT_EQ(pieces.next(text), ListingPieces::Result::kFailed);
    ::close(fd);
}

} // namespace
