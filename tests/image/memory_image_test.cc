#include "image/memory_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MemoryImage, StartsEmptyAndKeepsValuesAcrossClear)
{
    auto image = std::make_unique<MemoryImage>();
    for (const MemoryCell& cell : image->cells) {
        ASSERT_FALSE(cell.valid);
        ASSERT_EQ(cell.value, 0);
    }
    image->store_word(01000, 0177400);
    image->clear();
    EXPECT_FALSE(image->cell_at(01000).valid);
    EXPECT_EQ(image->cell_at(01000).value, 0177400);

    // A byte stored after the clear keeps the other byte of the old value.
    image->store_byte(01000, 012);
    EXPECT_TRUE(image->cell_at(01000).valid);
    EXPECT_EQ(image->cell_at(01000).value, 0177412);
}

TEST(MemoryImage, BytesGoLowByteFirst)
{
    auto image = std::make_unique<MemoryImage>();
    image->store_byte(01001, 0102);
    EXPECT_TRUE(image->cell(0400).valid);
    EXPECT_EQ(image->cell(0400).value, 041000);
    image->store_byte(01000, 0101);
    EXPECT_EQ(image->cell(0400).value, 041101);
}

TEST(MemoryImage, OddWordAddressWritesTheWordBelow)
{
    auto image = std::make_unique<MemoryImage>();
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

    for (long outside : {-2L, -1L, 01000000L, 01000001L, 0x7FFFFFFFL}) {
        image->store_word(outside, 0xFFFF);
        image->store_byte(outside, 0xFF);
    }
    EXPECT_EQ(image->cell(0).value, 0);
    EXPECT_FALSE(image->cell(0).valid);
    EXPECT_EQ(image->cell(MemoryImage::kImageCells - 1).value, 0x1234);
}

} // namespace
