#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "app/report_messages.h"
#include "image/memory_image.h"
#include "image/papertape_reader.h"
#include "image/symbol_table.h"
#include "tests/image/image_compare.h"
#include "tests/image/tape_builder.h"
#include "tests/test_util.h"

namespace {

using namespace tape_builder;

struct LoadResult {
    bool result;
    std::string messages;
};

LoadResult load(MemoryImage& image, const std::string& path, SymbolTable* symbols)
{
    // As the program prints them: each mis-sized block as it is read, then the verdict.
    std::string messages;
    const TapeReport report = image.load_papertape(
        path, symbols, [&messages](const MisSizedBlock& block) { messages += mis_sized_block_text(block); });
    return {report.loaded(), messages + tape_report_text(path, report)};
}

// Leader, a data block of two bytes at 01000, an end block to 01000, trailer.
const Bytes kExampleTape = {000,  000, 001, 000, 010, 000, 000, 002,  0101, 0102,
                            0162, 001, 000, 006, 000, 000, 002, 0367, 000,  000};

TEST(PapertapeLoader, LoadsTheExampleTape)
{
    test_util::TempDir dir;
    write_tape(dir / "example.bin", kExampleTape);
    auto image = std::make_unique<MemoryImage>();
    SymbolTable symbols;

    const LoadResult loaded = load(*image, (dir / "example.bin").string(), &symbols);
    EXPECT_TRUE(loaded.result);
    EXPECT_EQ(loaded.messages, "");
    EXPECT_TRUE(image->cell_at(01000).valid);
    EXPECT_EQ(image->cell_at(01000).value, 041101);
    EXPECT_EQ(image->count_valid_from(0), 1u);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols.get("entry"), 512);
}

TEST(PapertapeLoader, WrongChecksumFailsAfterStoringTheBlock)
{
    Bytes tape = kExampleTape;
    tape[10] = 0163;
    test_util::TempDir dir;
    write_tape(dir / "bad.bin", tape);
    auto image = std::make_unique<MemoryImage>();
    SymbolTable symbols;

    const LoadResult loaded = load(*image, (dir / "bad.bin").string(), &symbols);
    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.messages, "ERROR: Papertape Checksum error chksum = 01");
    EXPECT_EQ(image->cell_at(01000).value, 041101);
    EXPECT_FALSE(symbols.exists("entry"));
}

TEST(PapertapeLoader, FileErrorsFailWithTheirMessage)
{
    test_util::TempDir dir;
    auto image = std::make_unique<MemoryImage>();
    SymbolTable symbols;
    symbols.insert("kept", 7);

    // Nothing is touched when the file cannot be opened.
    const std::string missing = (dir / "missing.bin").string();
    LoadResult loaded = load(*image, missing, &symbols);
    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.messages, "ERROR: Error opening file " + missing + " for read: No such file or directory");
    EXPECT_TRUE(symbols.exists("kept"));

    // A directory opens but cannot be read; that is no empty tape.
    const std::string directory = dir.path().string();
    loaded = load(*image, directory, &symbols);
    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.messages, "ERROR: Error reading file " + directory + ": Is a directory");
}

// The records of an object module, in the framing of tape blocks with the record type
// where the load address stands: a GSD record, the end of the GSD, a text record with its
// load address and words, a relocation record and the end of the module.
const Bytes kObjectModule = cat({block(1, {0101, 0102, 0103, 0104, 0, 0, 0, 0}), end_block(2),
                                 block(3, {0, 0, 0, 1, 0127, 0}), block(4, {0, 0}), end_block(6)});

// What the loader says once the whole file is read: a file that is no tape fails, after
// any failure of its blocks and instead of any warning; a tape that loads is warned about
// when it has no end block, or goes on after one.
TEST(PapertapeLoader, JudgesTheWholeFile)
{
    const struct {
        const char* name;
        Bytes tape;
        bool result;
        std::string messages; // with P for the path
    } cases[] = {
        {"whole tape", kExampleTape, true, ""},
        {"just an end block", end_block(01000), true, ""},
        {"trailer of nulls and punched patterns after the end block",
         cat({kExampleTape, nulls(40), Bytes(8, 0377), {0252, 0125, 0200, 0100, 002}}), true, ""},
        {"data blocks only", cat({block(01000, {1}), block(02000, {2}), nulls(4)}), true,
         "WARNING: Papertape P has no end block; it may be cut short\n"},
        {"cut between blocks", first(kExampleTape, 11), true,
         "WARNING: Papertape P has no end block; it may be cut short\n"},
        {"cut after the end block's start byte", first(kExampleTape, 12), true,
         "WARNING: Papertape P has no end block; it may be cut short\n"},
        // A stub whose end block starts it; the stub returns to the loader, which reads
        // the program behind it.
        {"a stub, its end block, and a program behind it",
         cat({nulls(4), block(037000, {0337, 025, 0, 0}), end_block(037000), nulls(6), block(01000, {1, 2}),
              end_block(01000), nulls(4)}),
         true,
         "WARNING: Papertape P holds more blocks after its end block, the first at file offset 28; they are "
         "loaded too, and the last end block gives the entry address\n"},
        {"a second end block right after the first", cat({kExampleTape, end_block(02000)}), true,
         "WARNING: Papertape P holds more blocks after its end block, the first at file offset 20; they are "
         "loaded too, and the last end block gives the entry address\n"},
        {"an end block before the data", cat({end_block(0200), block(01000, {1})}), true,
         "WARNING: Papertape P holds more blocks after its end block, the first at file offset 7; they are "
         "loaded too, and the last end block gives the entry address\n"},
        // Files that hold no block of the format at all.
        {"empty file", {}, false, "ERROR: Papertape P holds no block of the absolute-loader format"},
        {"nulls only", nulls(100), false, "ERROR: Papertape P holds no block of the absolute-loader format"},
        {"a stray start byte", {001}, false, "ERROR: Papertape P holds no block of the absolute-loader format"},
        {"text",
         {'H', 'E', 'L', 'L', 'O', '\n', '\t', 'M', 'O', 'V', '\r', '\n'},
         false,
         "ERROR: Papertape P holds no block of the absolute-loader format"},
        // The failures of blocks come first, and alone.
        {"a mis-sized block and nothing else", header(4, 0), false,
         "ERROR: Skipping mis-sized block with addr = 000000, size=4, file offset=6\n"},
        {"cut inside the first block", first(kExampleTape, 5), false,
         "ERROR: Papertape ends inside the block at file offset 2"},
        {"cut inside the end block", first(kExampleTape, 17), false,
         "ERROR: Papertape ends inside the block at file offset 11"},
        {"a wrong checksum after the end block", cat({kExampleTape, block(02000, {1}, 1)}), false,
         "ERROR: Papertape Checksum error chksum = 01"},
        {"an object module cut short", first(kObjectModule, kObjectModule.size() - 3), false,
         "ERROR: Papertape ends inside the block at file offset 44"},
        // Object modules, and tapes that only begin like one.
        {"an object module", kObjectModule, false,
         "ERROR: Papertape P is an object module, not an absolute-loader tape; link it with LINK /LDA first"},
        {"an object module behind a leader", cat({nulls(10), kObjectModule, nulls(10)}), false,
         "ERROR: Papertape P is an object module, not an absolute-loader tape; link it with LINK /LDA first"},
        {"the GSD records alone", first(kObjectModule, 22), false,
         "ERROR: Papertape P is an object module, not an absolute-loader tape; link it with LINK /LDA first"},
        {"a block beyond the record types", cat({kObjectModule, block(010, {1})}), true,
         "WARNING: Papertape P holds more blocks after its end block, the first at file offset 22; they are "
         "loaded too, and the last end block gives the entry address\n"},
        {"a first block that is no GSD record", cat({block(3, {1, 2}), kObjectModule}), true,
         "WARNING: Papertape P holds more blocks after its end block, the first at file offset 31; they are "
         "loaded too, and the last end block gives the entry address\n"},
        {"no end of the GSD", cat({block(1, {1, 2}), block(3, {1, 2}), end_block(6)}), true, ""},
    };
    test_util::TempDir dir;
    const std::string path = (dir / "tape.bin").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_tape(path, c.tape);
        auto image = std::make_unique<MemoryImage>();
        const LoadResult loaded = load(*image, path, nullptr);
        EXPECT_EQ(loaded.result, c.result);
        std::string expected = c.messages;
        if (const auto at = expected.find("Papertape P "); at != std::string::npos)
            expected.replace(at + 10, 1, path);
        EXPECT_EQ(loaded.messages, expected);
    }
}

// A stub at the top of memory, started by its end block, and the program that the loader
// reads after it: both are loaded, and the program's end block gives the entry address.
TEST(PapertapeLoader, LoadsTheProgramBehindAStub)
{
    test_util::TempDir dir;
    write_tape(dir / "stub.bin",
               cat({block(037000, {0, 0}), end_block(037000), block(01000, {0101, 0102}), end_block(01002), nulls(8)}));
    auto image = std::make_unique<MemoryImage>();
    SymbolTable symbols;

    const LoadResult loaded = load(*image, (dir / "stub.bin").string(), &symbols);
    EXPECT_TRUE(loaded.result);
    EXPECT_TRUE(loaded.messages.starts_with("WARNING: Papertape ")) << loaded.messages;
    EXPECT_TRUE(image->cell_at(037000).valid);
    EXPECT_EQ(image->cell_at(01000).value, 041101);
    EXPECT_EQ(image->count_valid_from(0), 2u);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols.get("entry"), 01002);
}

TEST(PapertapeLoader, EmptiesTheTableEvenWithoutAnEndBlock)
{
    test_util::TempDir dir;
    write_tape(dir / "data.bin", block(01000, {1}));
    auto image = std::make_unique<MemoryImage>();
    SymbolTable symbols;
    symbols.insert("entry", 0200);
    symbols.insert("other", 0300);

    EXPECT_TRUE(load(*image, (dir / "data.bin").string(), &symbols).result);
    EXPECT_EQ(symbols.size(), 0u);
    EXPECT_TRUE(load(*image, (dir / "data.bin").string(), nullptr).result);
}

// Line-end and end-of-file characters in data must arrive untranslated.
TEST(PapertapeLoader, ReadsRawBytes)
{
    test_util::TempDir dir;
    write_tape(dir / "raw.bin", block(01000, {015, 012, 032, 0377, 012, 015}));
    auto image = std::make_unique<MemoryImage>();

    EXPECT_TRUE(load(*image, (dir / "raw.bin").string(), nullptr).result);
    EXPECT_EQ(image->cell_at(01000).value, 012 << 8 | 015);
    EXPECT_EQ(image->cell_at(01002).value, 0377 << 8 | 032);
    EXPECT_EQ(image->cell_at(01004).value, 015 << 8 | 012);
}

// A long tape of random blocks, read from a file in chunks, gives what the reader gives
// when fed from memory one byte at a time, including blocks, mis-sized headers and
// offsets that straddle the chunks. It ends in a block cut short that began chunks
// before.
TEST(PapertapeLoader, LongTapeMatchesTheByteReader)
{
    std::mt19937 random(4711);
    Bytes tape;
    while (tape.size() < 4u * 1024 * 1024) {
        const unsigned address = random() & 0xFFFF;
        Bytes data((random() % 8 == 0) ? random() % 65530 : random() % 600);
        for (std::uint8_t& byte : data)
            byte = static_cast<std::uint8_t>(random());
        const Bytes next = random() % 16 == 0   ? header(random() % 6, address)
                           : random() % 16 == 0 ? end_block(address)
                                                : block(address, data);
        tape.insert(tape.end(), next.begin(), next.end());
        tape.resize(tape.size() + random() % 4);
    }
    const std::size_t cut_block = tape.size();
    tape = cat({tape, first(block(0, Bytes(65000, 0377)), 65000)});
    test_util::TempDir dir;
    write_tape(dir / "long.bin", tape);

    auto from_file = std::make_unique<MemoryImage>();
    SymbolTable file_symbols;
    const LoadResult loaded = load(*from_file, (dir / "long.bin").string(), &file_symbols);

    auto from_memory = std::make_unique<MemoryImage>();
    SymbolTable memory_symbols;
    std::string memory_messages;
    PapertapeReader reader(*from_memory, &memory_symbols, [&memory_messages](const MisSizedBlock& block) {
        memory_messages += mis_sized_block_text(block);
    });
    EXPECT_TRUE(std::ranges::all_of(tape, [&reader](std::uint8_t byte) { return reader.feed(byte); }));
    TapeReport report;
    report.error = reader.end_of_tape(report);
    EXPECT_FALSE(report.loaded());
    memory_messages += tape_report_text("long.bin", report);

    EXPECT_FALSE(loaded.result);
    EXPECT_EQ(loaded.messages, memory_messages);
    EXPECT_TRUE(memory_messages.starts_with("ERROR: Skipping mis-sized block"));
    EXPECT_TRUE(memory_messages.ends_with("\nERROR: Papertape ends inside the block at file offset " +
                                          std::to_string(cut_block)));
    ASSERT_TRUE(file_symbols.exists("entry"));
    EXPECT_EQ(file_symbols.get("entry"), memory_symbols.get("entry"));
    EXPECT_EQ(image_compare::first_difference(*from_file, *from_memory), -1);
}

} // namespace
