/*
 * Checks a memory image that keeps 16-bit words in cells, each with a valid flag, and that is
 * written by byte address. Stores set a cell's value and flag, clear drops the flags, and the
 * tests read the result back by cell index or by address, the index being the address divided by
 * two. The faster paths, storing a run of bytes and searching or counting flags, are held against
 * plain loops over single bytes and cells. Each test builds its own images, so no state passes
 * between tests.
 */
#include "image/memory_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/image/image_compare.h"

namespace {

TEST(MemoryImage, StartsEmptyAndKeepsValuesAcrossClear)
{
    auto image = std::make_unique<MemoryImage>();
    for (std::size_t index = 0; index < MemoryImage::kImageCells; ++index) {
        ASSERT_FALSE(image->cell(index).valid);
        ASSERT_EQ(image->cell(index).value, 0);
    }
    image->store_word(01000, 0177400);
    // Clearing resets the flag but leaves the value in place, so a cell's value means loaded data
    // only while its flag is set.
    image->clear();
    EXPECT_FALSE(image->cell_at(01000).valid);
    EXPECT_EQ(image->cell_at(01000).value, 0177400);

    // A byte stored after the clear keeps the other byte of the old value.
    image->store_byte(01000, 012);
    // One byte is enough to make the whole word valid. Address 01000 is even, so 012 replaces the
    // low half of 0177400 and gives 0177412.
    EXPECT_TRUE(image->cell_at(01000).valid);
    EXPECT_EQ(image->cell_at(01000).value, 0177412);
}

TEST(MemoryImage, BytesGoLowByteFirst)
{
    auto image = std::make_unique<MemoryImage>();
    image->store_byte(01001, 0102);
    EXPECT_TRUE(image->cell(0400).valid);
    // The odd address selects the high half: 0102 shifted left by eight bits is 041000, in cell
    // 01001 / 2 = 0400.
    EXPECT_EQ(image->cell(0400).value, 041000);
    image->store_byte(01000, 0101);
    EXPECT_EQ(image->cell(0400).value, 041101);
}

TEST(MemoryImage, OddWordAddressWritesTheWordBelow)
{
    auto image = std::make_unique<MemoryImage>();
    // The lowest address bit is ignored for words, so 01003 stores to 01002 instead of straddling
    // two cells.
    image->store_word(01003, 0123456);
    EXPECT_EQ(image->cell_at(01002).value, 0123456);
    EXPECT_TRUE(image->cell_at(01002).valid);
}

TEST(MemoryImage, HighestAddressesShareTheLastCellAndOutsideStoresAreDropped)
{
    auto image = std::make_unique<MemoryImage>();
    image->store_byte(0777776, 0x34);
    image->store_byte(0777777, 0x12);
    EXPECT_EQ(image->cell(MemoryImage::kImageCells - 1).value, 0x1234);

    // Addresses just past either end would land on the first or last cell if they were wrapped to
    // 18 bits; 01000000 would become 0. The checks below look at exactly those two cells.
    for (long outside : {-2L, -1L, 01000000L, 01000001L, 0x7FFFFFFFL}) {
        image->store_word(outside, 0xFFFF);
        image->store_byte(outside, 0xFF);
    }
    EXPECT_EQ(image->cell(0).value, 0);
    EXPECT_FALSE(image->cell(0).valid);
    EXPECT_EQ(image->cell(MemoryImage::kImageCells - 1).value, 0x1234);
}

TEST(MemoryImage, StoringBytesAtOnceIsStoringThemOneByOne)
{
    const long kTop = MemoryImage::kHighestAddress;
    // The starts cover even and odd addresses, the last bytes of the image and places outside it.
    // From -4 with length 17, the first four bytes are dropped and the fifth goes to address 0.
    const long starts[] = {0, 1, 01000, 01001, 0177777, kTop - 7, kTop - 6, kTop, kTop + 1, -1, -4, -5};
    const std::size_t lengths[] = {0, 1, 2, 3, 4, 17, 200};
    for (const long start : starts) {
        for (const std::size_t length : lengths) {
            SCOPED_TRACE("start " + std::to_string(start) + ", length " + std::to_string(length));
            std::vector<std::uint8_t> bytes(length);
            for (std::size_t k = 0; k < length; ++k)
                bytes[k] = static_cast<std::uint8_t>(0201 + k);
            auto at_once = std::make_unique<MemoryImage>();
            auto one_by_one = std::make_unique<MemoryImage>();
            // Old values around the stores: a lone byte must keep its word's other half.
            for (long address = 0; address <= kTop; address += 0200000)
                for (long k = -8; k < 8; k += 2)
                    for (MemoryImage* image : {at_once.get(), one_by_one.get()})
                        image->store_word(address + k, 0x5A5A);
            // Dropping the flags here keeps 0x5A5A as the old value, so the comparison also covers
            // cells made valid by one byte. Storing only 0201 at 0177777 must leave 0x815A in that
            // word.
            at_once->clear();
            one_by_one->clear();

            at_once->store_bytes(start, bytes);
            for (std::size_t k = 0; k < length; ++k)
                one_by_one->store_byte(start + static_cast<long>(k), bytes[k]);
            EXPECT_EQ(image_compare::first_difference(*at_once, *one_by_one), -1);
        }
    }
}

TEST(MemoryImage, QueriesOverManyCellsAgreeWithTheCells)
{
    // Cells at the ends of the 64-cell groups the flags are kept in, and scattered ones.
    std::vector<std::size_t> loaded = {0,
                                       62,
                                       63,
                                       64,
                                       127,
                                       128,
                                       129,
                                       4000,
                                       4001,
                                       4002,
                                       4003,
                                       MemoryImage::kImageCells - 65,
                                       MemoryImage::kImageCells - 1};
    // The fixed seed gives the same cells and probes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int k = 0; k < 300; ++k)
        loaded.push_back(random() % MemoryImage::kImageCells);
    auto image = std::make_unique<MemoryImage>();
    EXPECT_FALSE(image->holds_any_cell());
    for (const std::size_t index : loaded)
        image->store_word(static_cast<long>(index) * 2, 1);
    // A run across several 64-cell groups, stored at once.
    image->store_bytes(2 * 9000 + 1, std::vector<std::uint8_t>(301, 7));
    // The run covers bytes 18001 to 18301, which are cells 9000 to 9150 in three groups. Cell 9000
    // receives only its high byte.
    EXPECT_TRUE(image->holds_any_cell());

    // Reference search, one cell at a time. It returns end when nothing matches, which the image's
    // own searches must do too.
    const auto first = [&](std::size_t from, std::size_t end, bool valid) {
        while (from < end && image->cell(from).valid != valid)
            ++from;
        return from;
    };
    std::vector<std::size_t> probes = {0,
                                       1,
                                       63,
                                       64,
                                       65,
                                       126,
                                       127,
                                       128,
                                       3999,
                                       4002,
                                       4004,
                                       MemoryImage::kImageCells - 66,
                                       MemoryImage::kImageCells - 64,
                                       MemoryImage::kImageCells - 1,
                                       MemoryImage::kImageCells};
    for (int k = 0; k < 100; ++k)
        probes.push_back(random() % MemoryImage::kImageCells);
    for (const std::size_t from : probes) {
        SCOPED_TRACE("from " + std::to_string(from));
        std::size_t count = 0;
        for (std::size_t index = from; index < MemoryImage::kImageCells; ++index)
            count += image->cell(index).valid ? 1 : 0;
        EXPECT_EQ(image->count_valid_from(from), count);
        for (const std::size_t end : {from, from + 1, from + 64, from + 1000, MemoryImage::kImageCells}) {
            // Probes near the top would otherwise reach past the last cell. When end equals from,
            // the range is empty and both searches must return from.
            const std::size_t bounded_end = std::min(end, MemoryImage::kImageCells);
            EXPECT_EQ(image->find_valid(from, bounded_end), first(from, bounded_end, true)) << "end " << end;
            EXPECT_EQ(image->find_invalid(from, bounded_end), first(from, bounded_end, false)) << "end " << end;
        }
    }

    image->clear();
    EXPECT_FALSE(image->holds_any_cell());
    EXPECT_EQ(image->count_valid_from(0), 0u);
    // A single byte in the last cell must be found by a search across all the groups that clear
    // has just emptied.
    image->store_byte(MemoryImage::kHighestAddress, 1);
    EXPECT_TRUE(image->holds_any_cell());
    EXPECT_EQ(image->find_valid(0, MemoryImage::kImageCells), MemoryImage::kImageCells - 1);
}

} // namespace
