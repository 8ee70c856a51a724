#include "image/listing_pipeline.h"
#include "image/listing_reader.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/image/image_compare.h"
#include "tests/image/listing_read.h"
#include "../test_util.h"

namespace {

constexpr std::size_t kMaxPiece = ListingScanner::kPieceLimit;

// What a whole read leaves behind.
struct ReadResult : listing_read::Outcome {
    bool read = false;
};

// The plain road: every piece of the text, cut as a line buffer receives it, read on its own.
ReadResult read_piece_by_piece(const std::string& text)
{
    ReadResult result;
    ListingReader reader(*result.memory, &result.symbols);
    for (const std::string& piece : listing_read::pieces_of(text, kMaxPiece)) {
        if (!reader.read_piece(piece))
            break;
    }
    result.take_counts(reader);
    result.read = true;
    return result;
}

// Reads the open file (and closes it) through the pipeline.
ReadResult read_file(std::FILE* file, unsigned workers)
{
    ReadResult result;
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return result;
    ListingReader reader(*result.memory, &result.symbols);
    {
        ListingPipeline pipeline(file, reader, workers);
        result.read = pipeline.run();
    }
    std::fclose(file);
    result.take_counts(reader);
    return result;
}

ReadResult read_through_pipeline(const std::string& text, unsigned workers)
{
    test_util::TempDir dir;
    test_util::write_file(dir / "listing", text);
    return read_file(std::fopen((dir / "listing").string().c_str(), "rb"), workers);
}

// Random listings of the shapes the reader tells apart, with the damage real files show:
// code lines of words and bytes, marks, labels (also on lines without location), operand
// lines, page headers, error letters, contents entries, tabs, carriage returns, NULs,
// lines longer than a piece, and runs of very short lines and of lines full of fields.
class ListingMaker {
public:
    explicit ListingMaker(unsigned seed) : random_(seed) {}

    std::string make(std::size_t size)
    {
        std::string text;
        for (long number = 1; text.size() < size; ++number)
            text += line(number);
        return text;
    }

    const std::vector<std::string>& labels() const { return labels_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string octal(int digits)
    {
        std::string text;
        for (int i = 0; i < digits; ++i)
            text += static_cast<char>('0' + pick(8));
        return text;
    }
    std::string gap() { return pick(3) == 0 ? "\t" : std::string(1 + pick(2), ' '); }
    std::string mark()
    {
        static const char* const marks[] = {"", "", "", "", "'", "G", "C"};
        return marks[pick(7)];
    }
    std::string label()
    {
        std::string name = "L" + std::to_string(pick(5000));
        if (pick(4) == 0)
            name[0] = 'l';
        labels_.push_back(name);
        return name + (pick(5) == 0 ? "::" : ":");
    }
    std::string source()
    {
        static const char* const statements[] = {"MOV\t#1,R0", "TST\t@#177560", "JMP\tL12", ".WORD\t1,2",
                                                 "; a comment", ".ASCIZ\t/AB/", "BR\t.-2", "MOV\tL1,L2"};
        std::string text = gap();
        if (pick(3) == 0)
            text += label() + gap();
        if (pick(8) == 0)
            text += std::to_string(10 * (1 + pick(30))) + "$:" + gap();
        return text + statements[pick(8)];
    }
    std::string line_number(long number)
    {
        const std::string digits = std::to_string(number % 100000);
        return std::string(digits.size() < 7 ? 7 - digits.size() : 0, ' ') + digits;
    }
    std::string code_line(long number)
    {
        std::string text = (pick(10) == 0 ? std::string(7, ' ') : line_number(number)) + "\t" + octal(6);
        const int fields = pick(4);
        const bool bytes = pick(4) == 0;
        for (int i = 0; i < fields; ++i)
            text += gap() + (bytes ? "   " + octal(3) : octal(6)) + mark();
        return text + (pick(6) == 0 ? "" : "\t" + source());
    }
    std::string line(long number)
    {
        std::string text;
        switch (pick(40)) {
        case 0: text = "\t\t\t" + octal(6) + mark(); break;            // an operand word
        case 1: text = "DEMO   MACRO V05.06  PAGE " + std::to_string(number); break; // a page header
        case 2: text = "A" + code_line(number).substr(1); break;         // an error letter
        case 3: text = "     " + std::to_string(number % 50) + "-    SECTION"; break;
        case 4: text = ""; break;
        case 5: text = code_line(number) + std::string(static_cast<std::size_t>(500 + pick(3000)), 'x'); break;
        case 6: text = std::string(1, '\0') + code_line(number); break;
        case 7: text = code_line(number) + std::string(1, '\0') + "\t" + octal(6); break;
        case 8: text = source(); break; // a label on a line without location
        case 9:
            // Runs of operand lines, and of lines full of byte fields, beyond what a batch
            // of scanned lines holds.
            if (pick(10) == 0) {
                for (int i = 0; i < 30'000; ++i)
                    text += "\tx\n"; // lines without location, three bytes each
            } else if (pick(10) == 0) {
                for (int i = 0; i < 80; ++i) {
                    text += line_number(number) + " " + octal(6);
                    for (int field = 0; field < 250; ++field)
                        text += " " + octal(3);
                    text += "\n";
                }
            }
            break;
        default: text = code_line(number); break;
        }
        return text + (pick(5) == 0 ? "\r\n" : "\n");
    }

    std::mt19937 random_;
    std::vector<std::string> labels_;
};

void expect_same(const ReadResult& actual, const ReadResult& expected, const std::vector<std::string>& labels)
{
    EXPECT_EQ(actual.read, expected.read);
    EXPECT_EQ(image_compare::first_difference(*actual.memory, *expected.memory), -1);
    EXPECT_EQ(actual.overwritten, expected.overwritten);
    EXPECT_EQ(actual.first_overwritten, expected.first_overwritten);
    EXPECT_EQ(actual.marked, expected.marked);
    EXPECT_EQ(actual.relocatable, expected.relocatable);
    EXPECT_EQ(actual.lacking, expected.lacking);
    EXPECT_EQ(actual.symbols.size(), expected.symbols.size());
    for (const std::string& label : labels) {
        ASSERT_EQ(actual.symbols.exists(label), expected.symbols.exists(label)) << label;
        if (expected.symbols.exists(label)) {
            EXPECT_EQ(actual.symbols.get(label), expected.symbols.get(label)) << label;
        }
    }
}

// Whoever scans a chunk, and however many chunks are scanned ahead, the reader stores
// the same as when it reads the listing piece by piece.
TEST(ListingPipeline, StoresWhatThePieceByPieceReadStores)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        ListingMaker maker(seed);
        const std::string text = maker.make(seed % 3 == 0 ? 50'000 : 1'500'000 + seed * 7919);
        const ReadResult expected = read_piece_by_piece(text);
        ASSERT_GT(expected.memory->count_valid_from(0), 0u);
        for (const unsigned workers : {0u, 1u, 3u}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", workers " + std::to_string(workers));
            expect_same(read_through_pipeline(text, workers), expected, maker.labels());
        }
    }
}

TEST(ListingPipeline, StopsAtTheSymbolTableWhereverItStands)
{
    const std::string tail = ListingMaker(100).make(700'000);
    for (const std::size_t head_size : {100u, 700'000u, 1'000'000u}) {
        const std::string head = ListingMaker(99).make(head_size);
        const std::string text = head + (head_size % 2 == 0 ? "Symbol table\n" : "symbol TABLE of the program\r\n") + tail;
        const ReadResult expected = read_piece_by_piece(head);
        for (const unsigned workers : {0u, 2u}) {
            SCOPED_TRACE(std::to_string(head_size) + " bytes ahead, workers " + std::to_string(workers));
            const ReadResult actual = read_through_pipeline(text, workers);
            EXPECT_TRUE(actual.read);
            EXPECT_EQ(image_compare::first_difference(*actual.memory, *expected.memory), -1);
            EXPECT_EQ(actual.lacking, expected.lacking);
        }
    }
}

// A file whose reads fail once the first failing_at bytes are read (and give those in
// pieces of at most 4 KiB, as a device might).
struct FailingSource {
    std::string text;
    std::size_t failing_at = 0;
    std::size_t position = 0;
};

ssize_t read_failing(void* cookie, char* buffer, std::size_t size)
{
    auto& source = *static_cast<FailingSource*>(cookie);
    if (source.position >= source.failing_at) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min({size, std::size_t{4096}, source.failing_at - source.position});
    source.text.copy(buffer, count, source.position);
    source.position += count;
    return static_cast<ssize_t>(count);
}

ReadResult read_failing_file(const std::string& text, std::size_t failing_at, unsigned workers)
{
    FailingSource source{text, failing_at};
    return read_file(fopencookie(&source, "r", cookie_io_functions_t{read_failing, nullptr, nullptr, nullptr}),
                     workers);
}

// A read that fails fails the whole read, whoever reads the chunk; unless the symbol table
// section came before it, where reading ends anyway.
TEST(ListingPipeline, AFailedReadFailsTheReadUnlessTheSymbolTableCameFirst)
{
    const std::string text = ListingMaker(5).make(2'000'000);
    for (const std::size_t failing_at : {std::size_t{0}, std::size_t{100}, std::size_t{1'500'000}}) {
        const ReadResult alone = read_failing_file(text, failing_at, 0);
        EXPECT_FALSE(alone.read);
        for (const unsigned workers : {1u, 3u}) {
            SCOPED_TRACE(std::to_string(failing_at) + " bytes, workers " + std::to_string(workers));
            const ReadResult actual = read_failing_file(text, failing_at, workers);
            EXPECT_FALSE(actual.read);
            EXPECT_EQ(image_compare::first_difference(*actual.memory, *alone.memory), -1);
        }
    }

    const std::string head = ListingMaker(6).make(600'000) + "Symbol table\n";
    const ReadResult expected = read_piece_by_piece(head);
    for (const unsigned workers : {0u, 3u}) {
        SCOPED_TRACE(workers);
        const ReadResult actual = read_failing_file(head + ListingMaker(7).make(1'000'000), head.size() + 300'000, workers);
        EXPECT_TRUE(actual.read);
        EXPECT_EQ(image_compare::first_difference(*actual.memory, *expected.memory), -1);
    }
}

// Only regular files of some size are worth threads; a pipe never gets any, since they
// would read it ahead of what the reader asks for.
TEST(ListingPipeline, WorkersOnlyForLargeRegularFiles)
{
    test_util::TempDir dir;
    test_util::write_file(dir / "small", std::string(1000, '\n'));
    test_util::write_file(dir / "large", std::string(4'000'000, '\n'));
    std::FILE* small = std::fopen((dir / "small").string().c_str(), "rb");
    std::FILE* large = std::fopen((dir / "large").string().c_str(), "rb");
    std::FILE* pipe = popen("cat /dev/null", "r");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(ListingPipeline::workers_for(small), 0u);
    EXPECT_LE(ListingPipeline::workers_for(large), ListingPipeline::kMaxWorkers);
    EXPECT_EQ(ListingPipeline::workers_for(pipe), 0u);
    std::fclose(small);
    std::fclose(large);
    pclose(pipe);
}

} // namespace
