/*
 * Checks how TextPieceWriter cuts a stream of appended texts and numbers into pieces of
 * kPieceBytes. Each test gives the writer a sink that collects the pieces, builds the expected
 * text alongside, and compares the two after finish, which hands on the last piece. A random mix,
 * chosen lengths around the piece size and one number split across a boundary cover the cutting.
 */
#include "codegen/text_piece_writer.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = TextPieceWriter::kPieceBytes;

// The pieces a writer hands on, and the text they make together.
struct Pieces {
    std::vector<std::string> pieces;

    TextPieceWriter::Sink sink()
    {
        // Copies the bytes, so a collected piece does not depend on what the view points to later.
        // The lambda holds this, so the Pieces object must stay in place and outlive the writer;
        // the tests declare it first for that.
        return [this](std::string_view piece) { pieces.emplace_back(piece); };
    }
    std::string joined() const
    {
        std::string text;
        for (const std::string& piece : pieces)
            text += piece;
        return text;
    }
};

void expect_full_pieces(const Pieces& got)
{
    // Written as k + 1 < size because size() - 1 would wrap around for an empty list. The last
    // piece is left out, as it alone may be short.
    for (std::size_t k = 0; k + 1 < got.pieces.size(); ++k)
        EXPECT_EQ(got.pieces[k].size(), kPiece) << "piece " << k;
    if (!got.pieces.empty()) {
        EXPECT_GT(got.pieces.back().size(), 0u);
        EXPECT_LE(got.pieces.back().size(), kPiece);
    }
}

TEST(TextPieceWriter, MixedTextAcrossManyPiecesIsHandedOnUnchanged)
{
    // Texts and numbers of every length, so that each kind of append meets the end of a
    // piece at every offset it can: the pieces are full and join to what printf makes.
    std::mt19937 random(20240611);
    Pieces got;
    TextPieceWriter out(got.sink());
    std::string expected;
    char number[64];
    while (expected.size() < 5 * kPiece) {
        // Two 32-bit draws make 64 bits, and the shift by 0 to 63 spreads the values over all bit
        // lengths; unshifted, nearly all would have close to the maximum number of digits.
        const auto value = (std::uint64_t{random()} << 32 | random()) >> (random() % 64);
        const unsigned width = random() % (kNumberTextMax + 1);
        switch (random() % 5) {
        case 0: {
            const std::string text(random() % 40, static_cast<char>('a' + random() % 26));
            out.append(text);
            expected += text;
            break;
        }
        case 1:
            out.append_octal(value, width);
            std::snprintf(number, sizeof number, "%0*" PRIo64, static_cast<int>(width), value);
            expected += number;
            break;
        case 2:
            out.append_decimal(value, width);
            std::snprintf(number, sizeof number, "%0*" PRIu64, static_cast<int>(width), value);
            expected += number;
            break;
        case 3: {
            // Taking off 2^40 makes the smaller values negative, so signs are written too: 5
            // becomes -1099511627771.
            const std::int64_t signed_value = static_cast<std::int64_t>(value) - (std::int64_t{1} << 40);
            out.append_signed_decimal(signed_value, width);
            std::snprintf(number, sizeof number, "%0*" PRId64, static_cast<int>(width), signed_value);
            expected += number;
            break;
        }
        default:
            out.append_decimal_left_aligned(value, width);
            std::snprintf(number, sizeof number, "%-*" PRIu64, static_cast<int>(width), value);
            expected += number;
            break;
        }
    }
    out.finish();
    expect_full_pieces(got);
    // Rounds up: 5 * kPiece + 1 bytes need six pieces, 5 * kPiece bytes only five.
    EXPECT_EQ(got.pieces.size(), (expected.size() + kPiece - 1) / kPiece);
    EXPECT_TRUE(got.joined() == expected);
}

TEST(TextPieceWriter, TextsOfAndAroundAPieceLength)
{
    const struct {
        const char* name;
        std::vector<std::size_t> lengths;
        // The count after finish. Before it, (size - 1) / kPiece pieces are out: for 3 * kPiece +
        // 5 bytes that is 3, then 4; for exactly kPiece bytes 0, then 1.
        std::size_t pieces;
    } cases[] = {
        {"nothing appended hands on nothing", {}, 0},
        {"empty texts hand on nothing", {0, 0}, 0},
        {"exactly one piece", {kPiece}, 1},
        {"one byte more", {kPiece, 1}, 2},
        {"a text longer than three pieces", {3 * kPiece + 5}, 4},
        {"one byte short, then a text across the end", {kPiece - 1, 10}, 2},
        {"a piece filled by small texts", {kPiece / 2, kPiece / 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pieces got;
        TextPieceWriter out(got.sink());
        std::string expected;
        for (std::size_t k = 0; k < c.lengths.size(); ++k) {
            // Each text has its own letter, so texts lost or swapped show up in the joined result.
            const std::string text(c.lengths[k], static_cast<char>('A' + k));
            out.append(text);
            expected += text;
        }
        // A full piece waits for the next byte: the last one goes out only with finish.
        EXPECT_EQ(got.pieces.size(), expected.empty() ? 0 : (expected.size() - 1) / kPiece);
        out.finish();
        EXPECT_EQ(got.pieces.size(), c.pieces);
        expect_full_pieces(got);
        EXPECT_TRUE(got.joined() == expected);
    }
}

TEST(TextPieceWriter, APieceGoesOutAsSoonAsTheNextByteDoesNotFit)
{
    Pieces got;
    TextPieceWriter out(got.sink());
    out.append(std::string(kPiece - 2, 'x'));
    // Width 0 adds no padding, so this appends the digits 123. Two bytes are free: 1 and 2 fill
    // the piece, and 3 forces it out and starts the next, which shows that a number may be split
    // between pieces.
    out.append_octal(0123, 0);
    ASSERT_EQ(got.pieces.size(), 1u);
    EXPECT_TRUE(got.pieces[0].ends_with("x12"));
    out.finish();
    ASSERT_EQ(got.pieces.size(), 2u);
    EXPECT_EQ(got.pieces[1], "3");
}

} // namespace
