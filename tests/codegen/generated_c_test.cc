// The generated file must be real C for both the desktop and the AVR target: compiled
// against the bundled pdp11data.h, a walker over the record list must see exactly the
// words and addresses of the image.

#include "codegen/c_identifier.h"
#include "codegen/code_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "test_util.h"

namespace {

using test_util::run_shell;
using test_util::TempDir;

const char* const kWalker = R"(#include <stdio.h>
#include "generated.c"

int main(void)
{
    printf("entry %lo\n", (unsigned long)recordList.entry_address);
    for (unsigned r = 0; r < recordList.record_count; ++r) {
        const Pdp11DataRecord* record = recordList.records[r];
        for (unsigned k = 0; k < record->word_count; ++k)
            printf("%06o %06o\n", (unsigned)(record->start_address + 2 * k), (unsigned)record->words[k]);
    }
    return 0;
}
)";

// What the walker must print: the entry address and every loaded word below 0160000.
std::string expected_walk(const CodeImage& image)
{
    char line[64];
    std::snprintf(line, sizeof line, "entry %lo\n", static_cast<unsigned long>(image.entry_address));
    std::string walk = line;
    for (long address = 0; address < 0160000; address += 2) {
        const MemoryCell cell = image.memory.cell_at(address);
        if (!cell.valid)
            continue;
        std::snprintf(line, sizeof line, "%06lo %06o\n", static_cast<unsigned long>(address),
                      static_cast<unsigned>(cell.value));
        walk += line;
    }
    return walk;
}

struct ImageCase {
    const char* name;
    std::function<void(CodeImage&)> fill;
};

const ImageCase kImages[] = {
    {"empty", [](CodeImage&) {}},
    {"one word at zero", [](CodeImage& image) { image.memory.store_word(0, 0177777); }},
    {"the whole range below 0160000",
     [](CodeImage& image) {
         for (long address = 0; address < 0160000; address += 2)
             image.memory.store_word(address, static_cast<std::uint16_t>(address * 3));
         image.entry_address = 0157776;
     }},
    {"many small blocks",
     [](CodeImage& image) {
         for (long address = 0100; address < 040000; address += 6 + (address % 10)) {
             image.memory.store_word(address, static_cast<std::uint16_t>(address ^ 0125252));
             image.memory.store_byte(address + 3, 0377);
         }
         image.entry_address = 1;
     }},
    {"101 records",
     [](CodeImage& image) {
         for (long k = 0; k < 101; ++k)
             image.memory.store_word(01000 + 4 * k, static_cast<std::uint16_t>(k));
         image.entry_address = 01000;
     }},
};

// Fills an image as the case says and writes it to generated.c in dir.
std::unique_ptr<CodeImage> generate(const ImageCase& c, const TempDir& dir)
{
    auto image = test_util::make_image();
    image->record_list_identifier = "recordList";
    c.fill(*image);
    test_util::ScopedEnv epoch("SOURCE_DATE_EPOCH", "0");
    image->write_c_source((dir / "generated.c").string(), "recmint -cid recordList");
    return image;
}

const std::string kFlags = " -Wall -Wextra -Wno-missing-braces -Werror -I" RECMINT_SOURCE_DIR "/examples ";

TEST(GeneratedC, CompilesOnTheHostAndWalksBackToTheImage)
{
    RECMINT_REQUIRE_TOOL("cc");
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto image = generate(c, dir);
        test_util::write_file(dir / "walker.c", kWalker);
        const std::string d = dir.path().string();
        ASSERT_EQ(run_shell("cc -std=c11" + kFlags + "-o " + d + "/walker " + d + "/walker.c"), 0);
        ASSERT_EQ(run_shell(d + "/walker > " + d + "/walk.txt"), 0);
        EXPECT_EQ(test_util::read_file(dir / "walk.txt"), expected_walk(*image));
    }
}

TEST(GeneratedC, CompilesForTheArduinoMega)
{
    RECMINT_REQUIRE_TOOL("avr-gcc");
    for (const ImageCase& c : kImages) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        generate(c, dir);
        const std::string d = dir.path().string();
        EXPECT_EQ(
            run_shell("avr-gcc -mmcu=atmega2560 -Os" + kFlags + "-c -o " + d + "/generated.o " + d + "/generated.c"),
            0);
    }
}

// Names that the identifier check lets through although they lie beside refused ones: the
// file compiles as C, and the firmware's C++ declares the list through extern "C".
TEST(GeneratedC, IdentifiersBesideTheRefusedOnesCompileInCAndCxx)
{
    RECMINT_REQUIRE_TOOL("cc");
    RECMINT_REQUIRE_TOOL("c++");
    for (const char* name :
         {"Int", "int_", "_int", "_", "final", "override", "module", "uint16", "progmem", "pdp11DataRecord"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(is_usable_c_identifier(name));
        TempDir dir;
        auto image = test_util::make_image();
        image->record_list_identifier = name;
        image->memory.store_word(01000, 012706);
        image->write_c_source((dir / "generated.c").string(), "recmint");
        test_util::write_file(dir / "sketch.cc", std::string("#include \"pdp11data.h\"\nextern \"C\" const "
                                                             "Pdp11DataRecordList ") +
                                                     name + ";\nconst void* list = &" + name + ";\n");
        const std::string d = dir.path().string();
        EXPECT_EQ(run_shell("cc -std=c11" + kFlags + "-c -o " + d + "/generated.o " + d + "/generated.c"), 0);
        EXPECT_EQ(run_shell("c++ -std=c++20" + kFlags + "-c -o " + d + "/sketch.o " + d + "/sketch.cc"), 0);
    }
}

// Arguments that would end the header comment early and define a variable of their own:
// the file must compile warning-free, and the test's own definition of that variable must
// be the only one.
TEST(GeneratedC, CommandLineTextsStayInTheHeaderComment)
{
    RECMINT_REQUIRE_TOOL("cc");
    const struct {
        const char* why;
        std::string directory; // made below the test's directory; part of the path in line 1
        std::string echo_argument;
    } cases[] = {
        {"a line splice between star and slash", "plain", "1000*\\\n/ int injected = 42; /*"},
        {"a line splice with a carriage return", "plain", "1000*\\\r\n/ int injected = 42; /*"},
        {"a trigraph line splice", "plain",
         "1000*?"
         "?/\n/ int injected = 42; /*"},
        {"a comment end in the output path", "x*/ int injected = 42; /", "x"},
        {"a line splice in the output path", "x*\\\n/ int injected = 42; /", "x"},
        // gcc warns about bidirectional controls that are not closed, as here.
        {"bidirectional controls in the output path and the arguments", "x\xe2\x80\xae c.tuo", "\xe2\x81\xa7x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        std::filesystem::create_directories(dir / c.directory);
        const std::string path = (dir / c.directory / "generated.c").string();
        auto image = test_util::make_image();
        image->record_list_identifier = "recordList";
        image->memory.store_word(01000, 012345);
        test_util::ScopedEnv epoch("SOURCE_DATE_EPOCH", "0");
        image->write_c_source(path, "recmint -ea " + c.echo_argument + " -ea 1000");
        std::filesystem::rename(path, dir / "generated.c");
        test_util::write_file(dir / "check.c", "#include \"generated.c\"\nint injected = 1;\n");
        const std::string d = dir.path().string();
        for (const char* standard : {"c11", "gnu11"}) {
            SCOPED_TRACE(standard);
            EXPECT_EQ(
                run_shell(std::string("cc -std=") + standard + kFlags + "-c -o " + d + "/check.o " + d + "/check.c"),
                0);
        }
    }
}

} // namespace
