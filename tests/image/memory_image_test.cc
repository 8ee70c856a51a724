#include "image/memory_image.h"
#include "image/symbol_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

TEST(SymbolTable, FirstValueStaysAndKeysAreExact)
{
    SymbolTable symbols;
    symbols.insert("START", 01000);
    symbols.insert("START", 02000);
    EXPECT_EQ(symbols.get("START"), 01000);
    EXPECT_FALSE(symbols.exists("start"));
    EXPECT_FALSE(symbols.exists("START "));
    EXPECT_THROW(symbols.get("start"), std::out_of_range);

    symbols.insert("", 7);
    EXPECT_TRUE(symbols.exists(""));

    symbols.clear();
    EXPECT_FALSE(symbols.exists("START"));
    symbols.insert("entry", 0200);
    EXPECT_EQ(symbols.get("entry"), 0200);
}

TEST(SymbolTable, FindsALabelInAnyCaseOnlyWhenOneMatches)
{
    SymbolTable symbols;
    symbols.insert("START", 01000);
    symbols.insert("Loop", 02000);
    symbols.insert("LOOP", 02002);
    symbols.insert("a.b$", 03000);
    symbols.insert("\xC9T\xC9", 04000); // Latin-1 capital E acute: not an ASCII letter

    const struct {
        const char* name;
        const char* label;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"exact", "START", 01000},
        {"source spelling of a folded label", "start", 01000},
        {"mixed case", "StArT", 01000},
        {"exact wins over a label in other case", "Loop", 02000},
        {"the other exact one", "LOOP", 02002},
        {"two labels equal ignoring case: no pick", "loop", std::nullopt},
        {"signs other than letters stay as they are", "A.B$", 03000},
        {"only ASCII letters fold", "\xE9t\xE9", std::nullopt},
        {"no trimming", "START ", std::nullopt},
        {"no prefix match", "STAR", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(symbols.find_in_any_case(c.label), c.value);
    }
}

} // namespace
