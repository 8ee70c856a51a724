#include "image/papertape_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/report_messages.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"
#include "tests/image/image_compare.h"
#include "tests/image/tape_builder.h"

namespace {

using namespace tape_builder;

using StoredBytes = std::vector<std::pair<long, std::uint8_t>>;

std::string octal(long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0%lo", value);
    return text;
}

struct TapeCase {
    const char* name;
    Bytes tape;
    bool result;
    std::string messages;     // all of standard error
    std::optional<int> entry; // "entry" in the table, or none
    StoredBytes stored;       // every byte the image must hold; no other cell is valid
};

const std::string kCutMessage = "ERROR: Papertape ends inside the block at file offset ";

// Feeds the whole tape at once, as a loader feeds what it read, or one byte at a time.
bool feed_tape(PapertapeReader& reader, const Bytes& tape, bool byte_by_byte)
{
    if (!byte_by_byte)
        return reader.feed(tape);
    for (const std::uint8_t byte : tape)
        if (!reader.feed(byte))
            return false;
    return true;
}

void check_case(const TapeCase& tape_case, bool byte_by_byte)
{
    SCOPED_TRACE(std::string(tape_case.name) + (byte_by_byte ? ", byte by byte" : ", at once"));
    auto image = std::make_unique<MemoryImage>();
    auto expected = std::make_unique<MemoryImage>();
    for (const auto& [address, byte] : tape_case.stored)
        expected->store_byte(address, byte);
    SymbolTable symbols;

    // As the program prints them: each mis-sized block as it is read, then the verdict.
    std::string messages;
    PapertapeReader reader(*image, &symbols,
                           [&messages](const MisSizedBlock& block) { messages += mis_sized_block_text(block); });
    TapeReport report;
    if (!feed_tape(reader, tape_case.tape, byte_by_byte)) {
        report.error = TapeReport::Error::kBadChecksum;
        report.checksum_sum = reader.checksum_sum();
    } else {
        report.error = reader.end_of_tape(report);
    }
    const bool result = report.loaded();
    messages += tape_report_text("tape", report);

    EXPECT_EQ(result, tape_case.result);
    EXPECT_EQ(messages, tape_case.messages);
    if (tape_case.entry) {
        EXPECT_EQ(symbols.size(), 1u);
        ASSERT_TRUE(symbols.exists("entry"));
        EXPECT_EQ(symbols.get("entry"), *tape_case.entry);
    } else {
        EXPECT_EQ(symbols.size(), 0u);
    }
    const long difference = image_compare::first_difference(*image, *expected);
    EXPECT_EQ(difference, -1) << "first wrong word at " << octal(difference);
}

// Runs the reader over the whole tape, fed at once and fed byte by byte, and checks the
// image cell for cell, the table and the messages.
void check_case(const TapeCase& tape_case)
{
    for (const bool byte_by_byte : {false, true})
        check_case(tape_case, byte_by_byte);
}

TEST(PapertapeReader, StateMachineCorners)
{
    const Bytes one_byte = block(01000, {0101});
    const TapeCase cases[] = {
        {"empty tape", {}, true, "", std::nullopt, {}},
        {"nulls only", nulls(300), true, "", std::nullopt, {}},
        // The stray 001 takes the block's start byte as its second byte; that byte is
        // dropped, not taken as a start byte, so the block is never found.
        {"stray start byte hides the block", cat({{001}, one_byte}), true, "", std::nullopt, {}},
        // Any other byte after 001 ends the search there, and the block behind it counts.
        {"start byte then nonzero byte", cat({{001, 002}, one_byte}), true, "", std::nullopt, {{01000, 0101}}},
        {"leader, stray bytes and trailer between blocks",
         cat({nulls(5), {0377, 0100, 000, 002}, one_byte, {0101, 0102}, end_block(01000), nulls(5)}),
         true,
         "",
         01000,
         {{01000, 0101}}},
        // Start bytes within data are data.
        {"header bytes inside data",
         block(01000, {001, 000, 006, 000, 000, 004}),
         true,
         "",
         std::nullopt,
         {{01000, 001}, {01001, 000}, {01002, 006}, {01003, 000}, {01004, 000}, {01005, 004}}},
        // The offset is that of the byte after the header; the search goes on right after
        // it, so the next block is found, yet the tape fails at its end.
        {"mis-sized header at the start",
         cat({header(4, 01000), block(02000, {7}), end_block(02000)}),
         false,
         "ERROR: Skipping mis-sized block with addr = 001000, size=4, file offset=6\n",
         02000,
         {{02000, 7}}},
        {"mis-sized blocks, one message per line",
         cat({nulls(3), header(0, 0), header(5, 0177777)}),
         false,
         "ERROR: Skipping mis-sized block with addr = 000000, size=0, file offset=9\n"
         "ERROR: Skipping mis-sized block with addr = 177777, size=5, file offset=15\n",
         std::nullopt,
         {}},
        {"mis-sized block, then a tape cut short",
         cat({header(3, 0), first(one_byte, 7)}),
         false,
         "ERROR: Skipping mis-sized block with addr = 000000, size=3, file offset=6\n" + kCutMessage + "6",
         std::nullopt,
         {{01000, 0101}}},
        {"mis-sized block, then a wrong checksum",
         cat({header(3, 0), block(01000, {5}, 2), one_byte}),
         false,
         "ERROR: Skipping mis-sized block with addr = 000000, size=3, file offset=6\n"
         "ERROR: Papertape Checksum error chksum = 02",
         std::nullopt,
         {{01000, 5}}},
        // The end block's checksum byte for 000370 is 001; read as a checksum, it is no
        // start byte for the five nulls behind it.
        {"end block checksum 001 then five nulls",
         cat({end_block(0370), nulls(5), one_byte}),
         true,
         "",
         0370,
         {{01000, 0101}}},
        {"odd load address",
         block(01001, {0101, 0102, 0103}),
         true,
         "",
         std::nullopt,
         {{01001, 0101}, {01002, 0102}, {01003, 0103}}},
        {"block runs past 0177777 without wrapping",
         block(0177776, {1, 2, 3, 4}),
         true,
         "",
         std::nullopt,
         {{0177776, 1}, {0177777, 2}, {0200000, 3}, {0200001, 4}}},
        {"reading goes on after end blocks; the last one wins",
         cat({block(01000, {1}), end_block(02000), block(03000, {2}), end_block(04000), nulls(4)}),
         true,
         "",
         04000,
         {{01000, 1}, {03000, 2}}},
        {"a later block overwrites an earlier one",
         cat({block(01000, {1, 2}), block(01001, {3})}),
         true,
         "",
         std::nullopt,
         {{01000, 1}, {01001, 3}}},
        // 1 is recorded as is; that it means "no entry" is the driver's business.
        {"end block with transfer address 1", end_block(1), true, "", 1, {}},
        {"odd transfer address", end_block(0177777), true, "", 0177777, {}},
        // The transfer address is taken at the end of the header, before the checksum
        // byte rejects the tape and stops the reading.
        {"wrong end block checksum",
         cat({first(end_block(01000), 6), {0125}, one_byte}),
         false,
         "ERROR: Papertape Checksum error chksum = 5E",
         01000,
         {}},
        {"end block checksum off by one",
         cat({block(01000, {1}), block(02000, {}, 1)}),
         false,
         "ERROR: Papertape Checksum error chksum = 01",
         02000,
         {{01000, 1}}},
        // A start byte alone may be a stray byte between blocks; from the byte after it on,
        // a cut is a cut. The offset is that of the cut block's start byte.
        {"tape ends after a start byte", cat({one_byte, {001}}), true, "", std::nullopt, {{01000, 0101}}},
        {"tape ends inside a header", cat({nulls(3), first(one_byte, 2)}), false, kCutMessage + "3", std::nullopt, {}},
        {"tape cut after a stray start byte",
         cat({{001, 002}, first(one_byte, 3)}),
         false,
         kCutMessage + "2",
         std::nullopt,
         {}},
        {"end block cut short records nothing", first(end_block(01000), 5), false, kCutMessage + "0", std::nullopt, {}},
        {"tape ends before an end block checksum",
         cat({one_byte, first(end_block(01000), 6)}),
         false,
         kCutMessage + "8",
         01000,
         {{01000, 0101}}},
        {"tape ends right after a data header",
         first(block(01000, {1, 2}), 6),
         false,
         kCutMessage + "0",
         std::nullopt,
         {}},
        {"tape ends inside data",
         first(block(01000, {1, 2, 3}), 8),
         false,
         kCutMessage + "0",
         std::nullopt,
         {{01000, 1}, {01001, 2}}},
        {"tape ends before a data checksum",
         cat({end_block(0200), first(block(01000, {1, 2}), 8)}),
         false,
         kCutMessage + "7",
         0200,
         {{01000, 1}, {01001, 2}}},
        // The failing block's data stay, an earlier entry stays, and nothing after the
        // failing block is read.
        {"wrong checksum after an end block",
         cat({end_block(01000), block(02000, {5, 6}, 1), block(03000, {7}), end_block(04000)}),
         false,
         "ERROR: Papertape Checksum error chksum = 01",
         01000,
         {{02000, 5}, {02001, 6}}},
        {"checksum shown as two upper-case hex digits",
         block(01000, {5}, 0xAB),
         false,
         "ERROR: Papertape Checksum error chksum = AB",
         std::nullopt,
         {{01000, 5}}},
        {"checksum off by 0x10",
         block(01000, {5}, 0x10),
         false,
         "ERROR: Papertape Checksum error chksum = 10",
         std::nullopt,
         {{01000, 5}}},
    };
    for (const TapeCase& tape_case : cases)
        check_case(tape_case);
}

// Load address 0177777 with the largest byte count reaches the highest address a tape
// can reach, 0377767.
TEST(PapertapeReader, LargestBlockReachesHighestAddress)
{
    Bytes data(65535 - 6);
    StoredBytes stored;
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
        stored.emplace_back(0177777 + static_cast<long>(i), data[i]);
    }
    ASSERT_EQ(stored.back().first, 0377767);
    check_case({"largest block", cat({block(0177777, data), end_block(0200)}), true, "", 0200, stored});
}

TEST(PapertapeReader, WithoutTableStoresDataAndIgnoresEndBlocks)
{
    auto image = std::make_unique<MemoryImage>();
    PapertapeReader reader(*image, nullptr);
    EXPECT_TRUE(reader.feed(cat({block(01000, {0101, 0102}), end_block(01000), block(02000, {3})})));
    TapeReport report;
    EXPECT_EQ(reader.end_of_tape(report), TapeReport::Error::kNone);
    EXPECT_EQ(image->cell_at(01000).value, 041101);
    EXPECT_TRUE(image->cell_at(02000).valid);
    // The end block is seen all the same; the loader's warning depends on it.
    EXPECT_TRUE(reader.blocks().saw_end_block());
}

TEST(PapertapeReader, StatesFollowTheBlockLayout)
{
    auto image = std::make_unique<MemoryImage>();
    PapertapeReader reader(*image, nullptr);
    // A data block, then an end block, whose checksum byte follows its header. A block
    // counts once its checksum byte is read.
    const TapeState expected[] = {
        TapeState::ExpectZero,  TapeState::CountLow,    TapeState::CountHigh, TapeState::AddressLow,
        TapeState::AddressHigh, TapeState::Data,        TapeState::Data,      TapeState::Checksum,
        TapeState::SeekStart,   TapeState::ExpectZero,  TapeState::CountLow,  TapeState::CountHigh,
        TapeState::AddressLow,  TapeState::AddressHigh, TapeState::Checksum,  TapeState::SeekStart};
    const Bytes tape = cat({block(01000, {1, 2}), end_block(01000)});
    ASSERT_EQ(tape.size(), std::size(expected));
    for (std::size_t i = 0; i < tape.size(); ++i) {
        EXPECT_TRUE(reader.feed(tape[i]));
        EXPECT_EQ(reader.state(), expected[i]) << "after byte " << i;
        EXPECT_EQ(reader.blocks().holds_any(), i >= 8) << "after byte " << i;
        EXPECT_EQ(reader.blocks().saw_end_block(), i >= 15) << "after byte " << i;
    }
}

} // namespace
