/*
 * Fills small memory images and checks the C source text made from them. generate() takes the full
 * way through write_c_source and a file, with the time fixed by SOURCE_DATE_EPOCH, and evens out
 * the path and contact address; format_c_source() collects the text directly from
 * write_c_source_text. The tests compare the whole text with a golden file, look for pieces in the
 * records, or check the header. Warnings about words that are left out come from plan_c_source and
 * write_plan_text, not from the writing itself.
 */
#include "codegen/c_source_text.h"
#include "codegen/code_image.h"
#include "common/conversion_error.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string_view>
#include <vector>

#include "app/report_messages.h"
#include "build_config.h"
#include "codegen/c_source_writer.h"
#include "test_util.h"

namespace {

using test_util::make_image;
using test_util::read_file;

// Appears in the header's "Generated by" line, so the golden file depends on this exact text.
const std::string kEcho = "recmint -ml serial.lst -cs pdp11data.inc -cid basicCode -ea start";

// Golden files carry the default contact address; a build with another one still passes.
std::string with_default_contact(std::string text)
{
    const std::string configured = RECMINT_CONTACT;
    const std::string fallback = "recmint@example.org";
    // The label is 14 characters long, so at + 14 is where the address begins. Searching with the
    // label keeps the same address elsewhere in the file unchanged.
    if (const auto at = text.find("Contact     : " + configured); at != std::string::npos)
        text.replace(at + 14, configured.size(), fallback);
    return text;
}

// Writes the image with the header time fixed and returns the file's text.
std::string generate(const CodeImage& image, const std::string& name = "pdp11data.inc")
{
    test_util::TempDir dir;
    // Stays set until the function returns, which covers the write. The value is 2025-12-21
    // 10:00:00 UTC, the time the golden file has to show.
    test_util::ScopedEnv epoch("SOURCE_DATE_EPOCH", "1766311200");
    const auto path = dir / name;
    image.write_c_source(path.string(), kEcho);
    std::string text = read_file(path);
    // The header's first line names the path; keep only the file name for comparisons.
    const std::string full = path.string();
    if (const auto at = text.find(full); at != std::string::npos)
        text.replace(at, full.size(), name);
    return with_default_contact(text);
}

// The generated text as one string.
std::string format_c_source(const CodeImage& image, const std::string& output_path,
                            const std::string& command_line_echo, const std::tm& generated_at)
{
    std::string text;
    write_c_source_text(image, output_path, command_line_echo, generated_at,
                        [&text](std::string_view piece) { text.append(piece); });
    return text;
}

// Stores consecutive words from a byte address. A word takes two bytes, so three words from 01000
// lie at 01000, 01002 and 01004.
void store_words(CodeImage& image, long start, std::initializer_list<std::uint16_t> words)
{
    for (std::uint16_t word : words) {
        image.memory.store_word(start, word);
        start += 2;
    }
}

TEST(CSourceWriter, WorkedExampleMatchesGoldenFile)
{
    auto image = make_image();
    image->record_list_identifier = "basicCode";
    image->entry_address = 01000;
    // Nothing is stored from 01006 up to 02000, so the two calls make two separate blocks of three
    // and two words.
    store_words(*image, 01000, {012700, 000101, 000000});
    store_words(*image, 02000, {000137, 001000});

    EXPECT_EQ(generate(*image), read_file(RECMINT_GOLDEN_DIR "/writer/worked_example.c"));
}

// With no words stored the list is still written, with count 0 and no record pointers. The entry
// address 1 of a new image stands for none, which the text marks as odd.
TEST(CSourceWriter, EmptyImageWritesAnEmptyList)
{
    auto image = make_image();
    EXPECT_EQ(test_util::records_of(generate(*image)), "/* define non-contiguous blocks */\n"
                                                       "/* Link all records into one list */\n"
                                                       "const PROGMEM Pdp11DataRecordList pdp11DataRecords = {\n"
                                                       "    0000001,    // odd = no execution entry address specified\n"
                                                       "    0      ,    // record count\n"
                                                       "};\n"
                                                       "\n");
}

struct BlockCase {
    const char* name;
    std::function<void(CodeImage&)> fill;
    const char* expected_piece; // must occur in the generated body
};

TEST(CSourceWriter, BlockScanAndRecordLayout)
{
    // A line holds eight words, 020 bytes, so the ninth word from 0500 starts a line labelled
    // 0520; a comma ends a line only if another word follows. An unset word closes a record: with
    // 01004 missing, 01006 opens the next one. The scan stops below 0160000, so of three words
    // from 0157774 only two count. Of the entry addresses only 1 means none, so 3 is written as an
    // entry.
    const BlockCase cases[] = {
        {"a word at address zero starts the first record", [](CodeImage& image) { store_words(image, 0, {0177777}); },
         "Pdp11DataRecord pdp11DataRecordsRecord00 = {\n"
         "    0000000,     // start address\n"
         "    1      ,     // word count\n"
         "    /* 0000000: */ 0177777\n"
         "};\n"},
        {"eight words fill one line without a trailing separator",
         [](CodeImage& image) {
             store_words(image, 0500, {0, 1, 2, 3, 4, 5, 6, 7});
         },
         "    /* 0000500: */ 0000000, 0000001, 0000002, 0000003, 0000004, 0000005, 0000006, 0000007\n"
         "};\n"},
        {"the ninth word starts a new line with its own address",
         [](CodeImage& image) {
             store_words(image, 0500, {0, 1, 2, 3, 4, 5, 6, 7, 010, 011});
         },
         "    /* 0000500: */ 0000000, 0000001, 0000002, 0000003, 0000004, 0000005, 0000006, 0000007, \n"
         "    /* 0000520: */ 0000010, 0000011\n"
         "};\n"},
        {"one invalid word splits a block in two",
         [](CodeImage& image) {
             store_words(image, 01000, {1, 2});
             store_words(image, 01006, {3});
         },
         "    2      ,     // word count\n"
         "    /* 0001000: */ 0000001, 0000002\n"
         "};\n\n"
         "static const PROGMEM Pdp11DataRecord pdp11DataRecordsRecord01 = {\n"
         "    0001006,     // start address\n"
         "    1      ,     // word count\n"
         "    /* 0001006: */ 0000003\n"},
        {"the last words below 0160000 end the scan",
         [](CodeImage& image) {
             store_words(image, 0157774, {1, 2, 3});
         },
         "    0157774,     // start address\n"
         "    2      ,     // word count\n"
         "    /* 0157774: */ 0000001, 0000002\n"
         "};\n\n"
         "/* Link all records into one list */\n"},
        {"an entry address other than 1 is an entry even when odd", [](CodeImage& image) { image.entry_address = 3; },
         "    0000003,    // execution entry address\n"
         "    0      ,    // record count\n};\n"},
        {"a large entry address is written in full", [](CodeImage& image) { image.entry_address = 2147483647; },
         "    017777777777,    // execution entry address\n"},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = make_image();
        c.fill(*image);
        const std::string body = test_util::records_of(generate(*image));
        EXPECT_NE(body.find(c.expected_piece), std::string::npos) << body;
    }
}

TEST(CSourceWriter, RecordNamesGrowPastTwoDigits)
{
    auto image = make_image();
    image->record_list_identifier = "basicCode";
    // Words four bytes apart leave every other word unset, so each becomes a record of its own.
    // Record 99 starts at 4 * 99 = 396, octal 0614, and record 100 at 0620; two digits are the
    // least width of the number, not a limit.
    for (long k = 0; k < 101; ++k)
        store_words(*image, 4 * k, {static_cast<std::uint16_t>(k)});
    const std::string body = test_util::records_of(generate(*image));
    EXPECT_NE(body.find("basicCodeRecord99 = {\n    0000614,"), std::string::npos);
    EXPECT_NE(body.find("basicCodeRecord100 = {\n    0000620,"), std::string::npos);
    EXPECT_NE(body.find("    101    ,    // record count\n    &basicCodeRecord00,\n"), std::string::npos);
    EXPECT_NE(body.find("    &basicCodeRecord99,\n    &basicCodeRecord100\n};\n\n"), std::string::npos);
}

TEST(CSourceWriter, LongBlocksAreSplitIntoRecordsTheTargetCanHold)
{
    auto image = make_image();
    // Each word holds its own address, so the data printed in a record also shows where it was
    // read.
    for (long address = 0; address < kWriterLimit; address += 2)
        image->memory.store_word(address, static_cast<std::uint16_t>(address));
    const std::string body = test_util::records_of(generate(*image));
    // 28672 words: three records of 8192 words and one of the remaining 4096.
    EXPECT_NE(body.find("Record00 = {\n    0000000,     // start address\n    8192   ,"), std::string::npos);
    EXPECT_NE(body.find("Record01 = {\n    0040000,     // start address\n    8192   ,"), std::string::npos);
    EXPECT_NE(body.find("Record02 = {\n    0100000,     // start address\n    8192   ,"), std::string::npos);
    EXPECT_NE(body.find("Record03 = {\n    0140000,     // start address\n    4096   ,"), std::string::npos);
    EXPECT_NE(body.find("    /* 0040000: */ 0040000, 0040002,"), std::string::npos);
    EXPECT_NE(body.find("    4      ,    // record count"), std::string::npos);
    EXPECT_EQ(body.find("Record04"), std::string::npos);
}

TEST(CSourceWriter, TheFileIsTheTextHandedOnInFullPieces)
{
    // Far more than one piece: every word below the limit, and a long identifier in each
    // of the many record names.
    auto image = make_image();
    image->record_list_identifier = std::string(1000, 'r');
    // Leaves out one word in every 256 bytes, which cuts the 57344 bytes below the limit into 224
    // records of 127 words. The cast keeps the low 16 bits of the product.
    for (long address = 0; address < kWriterLimit; address += 2)
        if (address % 0400 != 0)
            image->memory.store_word(address, static_cast<std::uint16_t>(address * 5));

    std::vector<std::string> pieces;
    // The same moment that generate() sets through the environment, so that both ways give the
    // same header.
    const std::time_t epoch = 1766311200;
    std::tm at{};
    gmtime_r(&epoch, &at);
    write_c_source_text(*image, "out.c", kEcho, at, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    ASSERT_GT(pieces.size(), 10u);
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k + 1 < pieces.size()) {
            EXPECT_EQ(pieces[k].size(), TextPieceWriter::kPieceBytes) << "piece " << k;
        }
        joined += pieces[k];
    }
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print both very long texts on a
    // failure.
    EXPECT_TRUE(joined == format_c_source(*image, "out.c", kEcho, at));
    EXPECT_TRUE(with_default_contact(joined) == generate(*image, "out.c"));
}

TEST(CSourceWriter, WordsAtTheTopOfTheSpaceAreCountedInAWarning)
{
    auto image = make_image();
    // The first word is the last one below the limit; the other two, at 0160000 and 0160002, are
    // beyond it. The single byte at the odd address 0777777 adds the word that holds it, which
    // makes three.
    store_words(*image, 0157776, {1, 2, 3});
    image->memory.store_byte(0777777, 1);
    EXPECT_EQ(write_plan_text(plan_c_source(*image)),
              "WARNING: 3 words at 0160000 and above are not written, only the first 56k are loaded\n");
    testing::internal::CaptureStderr();
    const std::string body = test_util::records_of(generate(*image));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the writer itself prints nothing";
    EXPECT_NE(body.find("    1      ,     // word count\n    /* 0157776: */ 0000001\n"), std::string::npos);

    auto one = make_image();
    one->memory.store_byte(0160001, 1);
    EXPECT_EQ(write_plan_text(plan_c_source(*one)),
              "WARNING: 1 word at 0160000 and above is not written, only the first 56k are loaded\n");

    auto quiet = make_image();
    store_words(*quiet, 0157776, {1});
    EXPECT_EQ(write_plan_text(plan_c_source(*quiet)), "");
}

// Puts each text into the header twice, as output path and as command line, and expects it changed
// so that it cannot close the comment. A backslash goes between the two characters of a comment
// end or start, and line ends and other control characters become escapes. A backslash in the text
// stays single; it is the escaped line feed after it that prevents a line splice from joining a
// star and a slash.
TEST(CSourceWriter, CommandLineTextsCannotEndTheHeaderComment)
{
    // Some literals are cut in two: the question marks so that this source contains no trigraph,
    // and the bytes before "b" because a hex escape would take that letter as a further digit.
    const struct {
        const char* why;
        std::string text;
        std::string shown;
    } cases[] = {
        {"a comment end", "-cid a*/b */", "-cid a*\\/b *\\/"},
        {"a comment start, which the compiler warns about", "/* nested", "/\\* nested"},
        {"a comment end split by a line splice", "1000*\\\n/ int injected", "1000*\\\\n/ int injected"},
        {"the same with a carriage return", "x*\\\r\n/", "x*\\\\r\\n/"},
        {"a trigraph for the backslash",
         "x*?"
         "?/\n/",
         "x*?\\?/\\n/"},
        {"three question marks",
         "?"
         "?"
         "?",
         "?\\?\\?"},
        {"a comment end and start run together", "*//*", "*\\//\\*"},
        {"a tab and the other control characters", "a\tb\001\037\177", "a\\tb\\001\\037\\177"},
        {"bytes above ASCII stay as they are", "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
        {"the first and last bidirectional embedding controls, U+202A and U+202E",
         "a\xe2\x80\xaa"
         "b\xe2\x80\xae",
         "a\\342\\200\\252b\\342\\200\\256"},
        {"the first and last bidirectional isolates, U+2066 and U+2069", "\xe2\x81\xa6x\xe2\x81\xa9",
         "\\342\\201\\246x\\342\\201\\251"},
        {"their neighbours stay: U+2029, U+202F, U+2065, U+206A", "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"a control cut short at the end stays", "x\xe2\x80", "x\xe2\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto image = make_image();
        const std::tm at{};
        const std::string text = format_c_source(*image, c.text, "recmint " + c.text, at);
        EXPECT_TRUE(text.starts_with("/* " + c.shown + " - format records")) << text;
        EXPECT_NE(text.find("\n   Generated by: recmint " + c.shown + "\n"), std::string::npos) << text;
        // The header is one comment: the only comment end is the one that closes it.
        EXPECT_EQ(text.find("*/"), text.find("*/\n#include")) << text;
    }
}

// The zone is set to New York to show that it has no effect: 1766311200 would be 05:00:00 there,
// not 10:00:00. Leading zeros are accepted, and 86399 is the last second of the first day. The
// last value needs a year one past the greatest 32-bit int; tm_year holds it minus 1900, which
// still fits, so 1900 must be added in a wider type.
TEST(CSourceWriter, SourceDateEpochFixesTheTimeInUtc)
{
    auto image = make_image();
    const struct {
        const char* value;
        const char* shown;
    } times[] = {
        {"0", "1970-01-01 00:00:00"},
        {"1766311200", "2025-12-21 10:00:00"},
        {"0000000086399", "1970-01-01 23:59:59"},
        {"67767976233532800", "2147483648-01-01 00:00:00"},
    };
    for (const auto& t : times) {
        SCOPED_TRACE(t.value);
        test_util::TempDir dir;
        test_util::ScopedEnv epoch("SOURCE_DATE_EPOCH", t.value);
        test_util::ScopedEnv zone("TZ", "America/New_York");
        image->write_c_source((dir / "out.c").string(), "recmint");
        EXPECT_NE(read_file(dir / "out.c").find(std::string("   Generated at: ") + t.shown + "\n"), std::string::npos);
    }
}

// The value must be digits only and in range, so a letter, a sign, a blank, a point and an
// overflowing number are refused. The empty listing shows that the check comes before the output
// file is created.
TEST(CSourceWriter, InvalidSourceDateEpochIsRefusedBeforeAnyFileExists)
{
    auto image = make_image();
    for (const char* value : {"12a", "-5", " 5", "1.5", "99999999999999999999999"}) {
        SCOPED_TRACE(value);
        test_util::TempDir dir;
        test_util::ScopedEnv epoch("SOURCE_DATE_EPOCH", value);
        try {
            image->write_c_source((dir / "out.c").string(), "recmint");
            ADD_FAILURE() << "no error raised";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), std::string("Invalid SOURCE_DATE_EPOCH \"") + value + "\"");
        }
        EXPECT_EQ(dir.listing(), "");
    }

    // Empty counts as unset: the local time is shown.
    test_util::TempDir dir;
    test_util::ScopedEnv epoch("SOURCE_DATE_EPOCH", "");
    // The local time cannot be known here, so the check is only that nothing is thrown.
    EXPECT_NO_THROW(image->write_c_source((dir / "out.c").string(), "recmint"));
}

} // namespace
