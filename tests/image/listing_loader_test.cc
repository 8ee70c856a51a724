/*
 * Runs the MACRO-11 listing loader on fixture listings and on files written during the test, then
 * compares the words in the image, the labels and the report text with expected ones. A load
 * starts from an empty image and symbol table, fills both, and turns the returned report into text
 * that holds either the error or the warnings. Two tests call the loader directly instead of
 * through load(), because one needs a symbol filled in beforehand and the other passes no table at
 * all. Addresses and words are written as octal literals, as they stand in a listing, so a leading
 * 0 matters.
 */
#include "image/memory_image.h"
#include "image/symbol_table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "../test_util.h"
#include "app/report_messages.h"
#include "tests/image/image_compare.h"

namespace {

using image_compare::ImageWords;
using image_compare::loaded_words;
using test_util::relative;

// The closing slash is needed because the tests append bare file names to this.
const std::string kListings = std::string(RECMINT_TEST_DATA_DIR) + "/listings/";

// Owns everything one load produces. The image is held by pointer, so returning a result by value
// moves the pointer and leaves the image where it is.
struct LoadResult {
    bool ok = false;
    std::unique_ptr<MemoryImage> memory = std::make_unique<MemoryImage>();
    SymbolTable symbols;
    // Carries warnings as well as errors: a successful load can leave text here, so success has to
    // be read from ok. Warnings each end in a line feed, while the error texts expected below have
    // none.
    std::string errors;
};

// Loads into a fresh image and table, so nothing carries over from one case to the next. The path
// goes into the report text exactly as passed in, so expected texts must be built from the same
// string.
LoadResult load(const std::string& path)
{
    LoadResult result;
    const ListingReport report = result.memory->load_macro11_listing(path, &result.symbols);
    result.ok = report.loaded();
    result.errors = listing_report_text(path, report);
    return result;
}

// Looks up just the expected names and leaves out those the table lacks, so a missing label shows
// up as a difference between the maps and get() is not called for an unknown name. Labels nobody
// expected are not noticed here; callers compare the table's size as well.
std::map<std::string, std::int32_t> labels_of(const SymbolTable& symbols,
                                              const std::map<std::string, std::int32_t>& expected)
{
    std::map<std::string, std::int32_t> found;
    for (const auto& [name, value] : expected)
        if (symbols.exists(name))
            found[name] = symbols.get(name);
    return found;
}

// The warnings text with every %s replaced by the path.
std::string with_path(std::string warnings, const std::string& path)
{
    // The search resumes behind the inserted path. A path that itself contains %s is therefore not
    // expanded again, which would otherwise keep the loop from ending.
    for (auto at = warnings.find("%s"); at != std::string::npos; at = warnings.find("%s", at + path.size()))
        warnings.replace(at, 2, path);
    return warnings;
}

// The rows below fill this by position, so the order of the fields must match theirs.
struct FixtureCase {
    const char* file;
    // Shown in the trace when a check fails; it has no influence on the outcome.
    const char* why;
    // Holds every word the image should contain, not a selection, since it is compared for
    // equality with all loaded words.
    ImageWords words;
    std::map<std::string, std::int32_t> labels;
    const char* warnings; // %s stands for the path
};

// Loads one fixture per layout or peculiarity and demands an exact match of words, labels and
// warnings, so an extra word or an extra warning fails as surely as a missing one.
TEST(ListingLoader, ReadsEachLayout)
{
    // Bytes pair up with the lower address in the low half: 0110 and 0151 make 064510. A
    // PC-relative operand is kept as its distance from the address behind it: in relocatable.lst
    // the word at 6 is 0177554, and 010 + 0177554 gives the target 0177564. Operand words that are
    // not listed leave holes: in lacking_ttm.lst 012700 at 01000 is followed by 01004, so 01002 is
    // missing; with two words behind 01004 and one each behind 01012 and 01022, that makes the 5
    // of the warning.
    const FixtureCase cases[] = {
        {"worked_example.lst",
         "the example every layout must keep reading as it is",
         {{01000, 012700}, {01002, 0101}, {01004, 0105767}, {01006, 0176550}, {01010, 041101}},
         {{"START", 01000}, {"LOOP", 01004}, {"TEXT", 01010}},
         "WARNING: Listing %s holds 1 relocatable word (marked '), whose value is right only if its section is "
         "linked at 0\n"},
        {"dec_wide.lst",
         "DEC's wide layout: CR LF, a table of contents, form-feed page headers, continuation lines with "
         "their location in column 8, a line flagged Q, values in the word column",
         {{01000, 012706},
          {01002, 001000},
          {01004, 0105767},
          {01006, 0176550},
          {01010, 0100375},
          {01012, 1},
          {01014, 2},
          {01016, 3},
          {01020, 4},
          {01022, 5},
          {01024, 064510},
          {01026, 041},
          {01030, 010102}},
         {{"START", 01000}, {"WAIT", 01004}, {"TAB", 01012}, {"MSG", 01024}},
         "WARNING: Listing %s shows 1 line with an assembler error, at file line 23; its words may not be what the "
         "source means\n"},
        {"dec_ttm.lst",
         "DEC's teletype layout: operand words on lines of their own, one after a page break; relative, "
         "immediate and global operands in a relocatable section",
         {{0, 016702},
          {02, relative(0100, 02)},
          {04, 012703},
          {06, 0100},
          {010, 016767},
          {012, relative(0100, 012)},
          {014, relative(0102, 014)},
          {016, 004767},
          {020, 0},
          {022, 1},
          {024, 0100}},
         {{"START", 0}, {"WORDS", 022}},
         "WARNING: Listing %s holds 1 word marked G or C, whose value only the linker knows\n"
         "WARNING: Listing %s holds 5 relocatable words (marked '), whose values are right only if their section "
         "is linked at 0\n"},
        {"cross_spaces.lst",
         "the cross-assembler's layout of blanks: an 8-column line number, error lines in column 1, "
         "relocatable immediates and absolutes marked ', globals G, complex values C",
         {{01000, 012706},
          {01002, 001000},
          {01004, 0105767},
          {01006, 0176550},
          {01010, 0100375},
          {01012, 1},
          {01014, 2},
          {01016, 3},
          {01020, 4},
          {01022, 064510},
          {01024, 041},
          {01026, 004767},
          {01030, 0},
          {01032, 000137},
          {01034, 001000},
          {01036, 012767},
          {01040, 0},
          {01042, relative(2, 01042)}},
         {{"START", 01000}, {"WAIT", 01004}, {"TAB", 01012}, {"MSG", 01022}, {"LOOP", 01032}},
         "WARNING: Listing %s holds 2 words marked G or C, whose values only the linker knows\n"
         "WARNING: Listing %s holds 4 relocatable words (marked '), whose values are right only if their section "
         "is linked at 0\n"
         "WARNING: Listing %s shows 1 line with an assembler error, at file line 5; its words may not be what the "
         "source means\n"},
        {"local_labels.lst",
         "local labels right behind the words store no byte: none for the next line to rewrite, none left at "
         "the end of a block",
         {{01000, 005001}, {01002, 012700}, {01004, 001000}, {01006, 064510}, {01010, 000776}, {01020, 0}},
         {},
         "WARNING: Listing %s is of a relocatable program: its addresses are right only if it is linked at 0\n"},
        {"overwrites.lst",
         "rewrites with other values count, each word once; rewrites with the same value do not",
         {{0, 1}, {2, 5}, {4, 0103}, {01000, 041104}},
         {},
         "WARNING: Listing %s stores 3 words over earlier values, the first at 000002 (several program sections "
         "or a location set back)\n"
         "WARNING: Listing %s is of a relocatable program: its addresses are right only if it is linked at 0\n"},
        {"relocatable.lst",
         "a relocatable section: words and bytes marked ' are stored as listed and counted, the PC-relative "
         "reference becomes a displacement",
         {{0, 012700},
          {2, 016},
          {4, 005067},
          {6, 0177554},
          {010, 005037},
          {012, 016},
          {014, 0777},
          {016, 016},
          {020, 016}},
         {{"START", 0}, {"TABLE", 016}},
         "WARNING: Listing %s holds 5 relocatable words (marked '), whose values are right only if their section "
         "is linked at 0\n"},
        {"lacking_ttm.lst",
         "DEC's teletype layout with binary extensions not listed: the operand words are missing, also across a "
         "line without location",
         {{01000, 012700}, {01004, 012737}, {01012, 016701}, {01020, 005001}, {01022, 012702}},
         {{"START", 01000}, {"BUF", 01016}},
         "WARNING: Listing %s is of a relocatable program: its addresses are right only if it is linked at 0\n"
         "WARNING: Listing %s lacks 5 operand words of its instructions; list it with binary extensions (.LIST "
         "BEX)\n"},
        {"lacking_wide.lst",
         "DEC's wide layout: an instruction without its operand word, and MOV (PC)+,R2 whose operand is the "
         ".WORD line behind it",
         {{01000, 012700}, {01004, 012702}, {01006, 0100}, {01010, 0}},
         {},
         "WARNING: Listing %s is of a relocatable program: its addresses are right only if it is linked at 0\n"
         "WARNING: Listing %s lacks 1 operand word of its instructions; list it with binary extensions (.LIST "
         "BEX)\n"},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.why);
        const std::string path = kListings + c.file;
        const LoadResult r = load(path);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(loaded_words(*r.memory), c.words);
        // Catches labels beyond the expected ones, which labels_of() passes over. For
        // local_labels.lst, with no labels expected, it demands that local labels stay out of the
        // table.
        EXPECT_EQ(r.symbols.size(), c.labels.size());
        EXPECT_EQ(labels_of(r.symbols, c.labels), c.labels);
        // Compares the whole text, so the order of the warnings counts too.
        EXPECT_EQ(r.errors, with_path(c.warnings, path));
    }
}

TEST(ListingLoader, MissingFileFailsAndTouchesNothing)
{
    test_util::TempDir dir;
    const std::string path = (dir / "absent.lst").string();
    LoadResult r;
    // Put in before the load to show that a failed open leaves the caller's table as it was. This
    // is why load(), which makes its own empty table, cannot serve here.
    r.symbols.insert("KEPT", 1);
    const ListingReport report = r.memory->load_macro11_listing(path, &r.symbols);
    r.ok = report.loaded();
    EXPECT_EQ(listing_report_text(path, report), "ERROR: Error opening file " + path + ": No such file or directory");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.symbols.exists("KEPT"));
}

// A directory can be opened for reading, and only the read itself fails. The message therefore
// says "reading" where the one for an absent file says "opening".
TEST(ListingLoader, DirectoryIsAReadError)
{
    test_util::TempDir dir;
    const LoadResult r = load(dir.path().string());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, "ERROR: Error reading file " + dir.path().string() + ": Is a directory");
}

// Every layout numbers its lines: a file without a numbered line (before the symbol table
// section) is no listing. One whose numbered lines hold no code is one.
TEST(ListingLoader, FilesWithoutANumberedLineAreNoListings)
{
    // The near misses matter most: in "12a" the digits run into a letter and make no line number,
    // and the numbered line behind "Symbol table" comes too late to count. On the other side, a
    // number may follow a tab, and may end the file without a line feed.
    const struct {
        const char* content;
        bool listing;
    } cases[] = {
        {"", false},
        {"int main(void) { return 0; }\n", false},
        {"\tMOV\t#1,R0\n  12a\n", false},
        {"Symbol table\n      1 001000 000001\n", false},
        {"      1", true},
        {"\t12\t; a comment\n", true},
        {"     12 ;\n", true},
    };
    test_util::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        test_util::write_file(dir / "file.lst", c.content);
        const LoadResult r = load((dir / "file.lst").string());
        EXPECT_EQ(r.ok, c.listing);
        if (!c.listing) {
            EXPECT_EQ(r.errors, "ERROR: File " + (dir / "file.lst").string() + " holds no line of a MACRO-11 listing");
        }
        // Holds for the accepted files too, as their numbered lines carry no code. It also shows
        // that the word listed behind the symbol table title is not stored.
        EXPECT_TRUE(loaded_words(*r.memory).empty());
    }
}

// The symbol table is optional: with a null pointer the same five words must arrive as in the
// first case of ReadsEachLayout.
TEST(ListingLoader, WithoutATableTheImageIsStillLoaded)
{
    auto memory = std::make_unique<MemoryImage>();
    EXPECT_TRUE(memory->load_macro11_listing(kListings + "worked_example.lst", nullptr).loaded());
    EXPECT_EQ(loaded_words(*memory).size(), 5u);
}

TEST(ListingLoader, LongLinesArriveInPiecesOf1023Bytes)
{
    const std::string first = "       1                                        .TITLE T\n";
    // The text must not be longer than length, since the unsigned subtraction would wrap to a huge
    // count. The blank that ends each text below keeps the filling x's apart from the last digit
    // of the word.
    auto padded = [](const std::string& text, std::size_t length) {
        return text + std::string(length - text.size(), 'x');
    };
    const std::string content = first +
                                // 1022 bytes and the line feed: one piece.
                                padded("       2 001000 000001 ", 1022) + "\n" +
                                // 1023 bytes: the line feed comes alone as an empty second piece.
                                padded("       3 001002 000002 ", 1023) + "\n" +
                                // The second piece begins with a blank and is read as a line of its own.
                                padded("       4 001004 000003 ", 1023) + "       5 001006 000004\n" +
                                // This second piece begins with a letter and is skipped.
                                padded("       6 001010 000005 ", 1023) + "X      7 001012 000006\n" +
                                // Pieces are cut from the bytes as read, whatever comes in them.
                                padded("       8 001014 000007 ", 1023) + "\r\n" + "       9 001016 000010";
    test_util::TempDir dir;
    test_util::write_file(dir / "long.lst", content);
    const LoadResult r = load((dir / "long.lst").string());
    EXPECT_TRUE(r.ok);
    // 01012 is absent because its line arrived as the skipped piece starting with X. 01006 is
    // present although no line feed precedes its line in the file: the cut after 1023 bytes made
    // it a line of its own.
    EXPECT_EQ(loaded_words(*r.memory),
              (ImageWords{{01000, 1}, {01002, 2}, {01004, 3}, {01006, 4}, {01010, 5}, {01014, 7}, {01016, 010}}));
}

// Checks the singular wording and the fixed order of five warnings in one report: overwritten,
// marked G or C, relocatable, lacking operands, bytes not shown.
TEST(ListingLoader, WarnsInOrderWithTheTextsForOneWord)
{
    const std::string path = kListings + "all_warnings.lst";
    const LoadResult r = load(path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.errors,
              with_path("WARNING: Listing %s stores 1 word over earlier values, the first at 000000 (several program "
                        "sections or a location set back)\n"
                        "WARNING: Listing %s holds 1 word marked G or C, whose value only the linker knows\n"
                        "WARNING: Listing %s holds 1 relocatable word (marked '), whose value is right only if its "
                        "section is linked at 0\n"
                        "WARNING: Listing %s lacks 1 operand word of its instructions; list it with binary "
                        "extensions (.LIST BEX)\n"
                        "WARNING: Listing %s does not show 57334 bytes within its program, the first at 000010 (file "
                        "line 7); they may be code (list it with /LIST:ME and .LIST BIN, BEX) or padding\n",
                        path));
    // The hole from 010 up to 0160000 (57344) is 57336 bytes wide. The warning counts 57334, two
    // fewer, which matches the one operand word reported as lacking: 0137 at 6 is a JMP whose
    // address word would stand at 010.
    EXPECT_EQ(loaded_words(*r.memory), (ImageWords{{0, 2}, {2, 0}, {4, 4}, {6, 0137}, {0160000, 1}}));
}

TEST(ListingLoader, HostileFilesNeitherCrashNorHang)
{
    test_util::TempDir dir;
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string binary(1 << 20, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    // The leading line feed ends the long line before it, so that the code line starts a piece of
    // its own.
    const std::string tail = "\n       9 001000 000001\n";

    // Random bytes; 10 MB lines of blanks, of digits and of NULs, each followed by a code
    // line that must still be read.
    const struct {
        std::string content;
        // False for the random bytes, where neither success nor content can be foretold; there it
        // is enough that load() returns.
        bool tail_read;
    } cases[] = {
        {binary, false},
        {" " + std::string(10 << 20, ' ') + tail, true},
        {"       1 000000 " + std::string(10 << 20, '0') + tail, true},
        {std::string(10 << 20, '\0') + tail, true},
    };
    for (const auto& c : cases) {
        test_util::write_file(dir / "hostile.lst", c.content);
        const LoadResult r = load((dir / "hostile.lst").string());
        if (c.tail_read) {
            EXPECT_TRUE(r.ok);
            // Looks just at the address the tail stores to. What the long lines themselves may
            // have stored is not compared.
            EXPECT_TRUE(r.memory->cell_at(01000).valid);
            EXPECT_EQ(r.memory->cell_at(01000).value, 1);
        }
    }
}

} // namespace
