// Command lines run through the built program, each with everything it must print and its
// exit status: a mistyped entry address or identifier is refused before anything is read,
// and a label is found in the case the user sees in the listing.

#include <gtest/gtest.h>

#include <sstream>

#include "support/run_program.h"
#include "test_util.h"
#include "tests/app/entry_address_texts.h"

namespace {

using entry_address_texts::entry_line;
using entry_address_texts::no_word;
using entry_address_texts::odd;
using run_program::kBanner;
using test_util::read_file;
using test_util::write_file;
using Words = std::vector<std::string>;

// A listing written in lower case: MACRO-11 prints its symbol table in capitals.
// Absolute programs (.ASECT), so that no run warns of a relocatable one.
const char* const kLowerCaseListing = "       1                                        .title  lower\n"
                                      "       2                                        .asect\n"
                                      "       2        001000                          .=1000\n"
                                      "       3 001000 012706  001000          start:  mov     #start,sp\n"
                                      "       4 001004 000000                          halt\n"
                                      "       5        001000                          .end    start\n"
                                      "\n"
                                      "Symbol table\n"
                                      "\n"
                                      "START   001000\n";

// From an assembler that keeps the case of labels: two that differ only in case.
const char* const kTwinLabelsListing = "       1                                        .ASECT\n"
                                       "       1 002000 000240                  Loop:   nop\n"
                                       "       2 002002 000240                  LOOP:   nop\n";

// The full help text: all that standard error holds in the golden case of --help before a
// conversion.
std::string help_text() { return read_file(RECMINT_GOLDEN_DIR "/convert/help_then_convert/expected.stderr"); }

// What a conversion error prints on standard error.
std::string conversion_error(const std::string& message) { return "\nERROR: " + message + "\n\n" + help_text(); }

// One run and what it must leave behind. A converting case has to start its args with -ml or -pt
// and then the input file, because the test builds the expected success message from args[0] and
// args[1]. It must also set entry: an empty text is found in any output, so the check would prove
// nothing.
struct CommandLineCase {
    const char* name;
    Words args;
    int status;
    std::string err;        // all of standard error
    std::string entry = {}; // the entry line of out.c when the run converts
};

// The option pair for the input stands first, as the test expects of a converting case. Cases that
// add another -cid give the option twice, and the refusal must name the second value.
const std::string kLower = "-ml lower.lst -cs out.c -cid x";

// Splits prefix at white space but takes the words of more as they are, so an argument may hold
// blanks. words(kLower, {"-ea", "1000 "}) gives eight arguments, the last still ending in its
// blank.
Words words(const std::string& prefix, const Words& more)
{
    Words all;
    std::istringstream in(prefix);
    for (std::string word; in >> word;)
        all.push_back(word);
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The error for a text that begins as an octal number and goes on as something else: 1008 stops
// being octal at the 8, 0x400 at the x. A text such as 9, with no octal digit to begin with, is
// looked up as a label instead and gets another error.
std::string not_octal(const std::string& text)
{
    return conversion_error("Entry address \"" + text + "\" is not an octal number");
}

// The error for a text that is octal throughout but does not fit the 16-bit address. 177777
// (65535) is still accepted, 200000 (65536) is the first one refused, and -5 falls below the
// range.
std::string outside(const std::string& text)
{
    return conversion_error("Entry address \"" + text + "\" is outside 0 to 0177777");
}

// The reasons behind a refused identifier.
const std::string kKeyword = "it is a keyword of C or C++";
// Expected for the record types and PROGMEM, and for the integer type names uint16_t and intptr_t
// too.
const std::string kHeaderName = "the generated file's header declares that name";
// The capital letter matters: _Pragma is refused, while _int, with one underscore and a small
// letter, converts.
const std::string kReserved =
    "names that begin with two underscores, or an underscore and a capital letter, are reserved to the compiler";
// In avr-libc these names are macros for vector symbols whose default definitions are weak, so an
// array of that name can take a handler's place without an error from the linker.
const std::string kInterruptHandler =
    "avr-libc names the board's interrupt handlers *_vect, and the interrupt would jump into the data";
// Expected both for functions that the sketch supplies, setup and loop, and for those that belong
// to the core, such as main and yield.
const std::string kCoreFunction = "the Arduino core defines or calls a function of that name";

// The wording is spelled out here and not taken from the program, so a change to a message there
// has to be made here as well.
std::string invalid_identifier(const std::string& text, const std::string& reason)
{
    return conversion_error("Identifier \"" + text + "\" for generated C-struct is not a valid C identifier: " +
                            reason + "; choose another identifier");
}

// The table is filled before main runs, and each expected conversion error reads the help text
// from the golden file at that time. The strings it uses must therefore be defined above it in
// this file. Several cases fix the order of the checks: identifier and output file come before the
// entry address, the entry's form before the input is read, and the form of every -ea before the
// range of any. So -ea 200000 -ea 18 complains of 18, although 200000 comes first.
const CommandLineCase kCases[] = {
    // Entry texts that are a number only in their first part.
    {"a digit that is not octal", words(kLower, {"-ea", "1008"}), 1, not_octal("1008")},
    {"a decimal digit after a one", words(kLower, {"-ea", "18"}), 1, not_octal("18")},
    {"hexadecimal", words(kLower, {"-ea", "0x400"}), 1, not_octal("0x400")},
    {"a sign and a letter after the digits", words(kLower, {"-ea", "+17x"}), 1, not_octal("+17x")},
    {"white space after the digits", words(kLower, {"-ea", "1000 "}), 1, not_octal("1000 ")},
    {"a later good value does not excuse the typo", words(kLower, {"-ea", "1008", "-ea", "1000"}), 1,
     not_octal("1008")},
    {"the first of two typos is named", words(kLower, {"-ea", "18", "-ea", "0x400"}), 1, not_octal("18")},
    {"a partial number never counts as out of range", words(kLower, {"-ea", "7777777x"}), 1, not_octal("7777777x")},
    {"every partial number before any range check", words(kLower, {"-ea", "200000", "-ea", "18"}), 1, not_octal("18")},
    // Entry numbers beyond the 16-bit program counter.
    {"one above the highest address", words(kLower, {"-ea", "200000"}), 1, outside("200000")},
    {"beyond 32 bits", words(kLower, {"-ea", "77777777777"}), 1, outside("77777777777")},
    {"a negative number after a blank", words(kLower, {"-ea", " -5"}), 1, outside(" -5")},
    {"the first of two out of range is named", words(kLower, {"-ea", "20000000000", "-ea", "400000"}), 1,
     outside("20000000000")},
    // Numbers that stay numbers.
    {"the highest address", words(kLower, {"-ea", "177777"}), 0, odd("177777"), entry_line("0177777")},
    {"zero", words(kLower, {"-ea", "0"}), 0, no_word("000000"), entry_line("0000000")},
    {"white space and a sign before the digits", words(kLower, {"-ea", " +1000"}), 0, "", entry_line("0001000")},
    {"not a number at all is a label", words(kLower, {"-ea", "9"}), 1,
     conversion_error("Can not find entry address label \"9\" in listing lower.lst.")},
    // The entry checks come after the identifier check and the others.
    {"identifier first",
     {"-ml", "lower.lst", "-cs", "out.c", "-cid", "int", "-ea", "18"},
     1,
     invalid_identifier("int", kKeyword)},
    {"output file before the entry",
     {"-ml", "lower.lst", "-cid", "x", "-ea", "18"},
     1,
     conversion_error("No output file, need csourcefile")},
    {"checked before the input is read",
     {"-ml", "missing.lst", "-cs", "out.c", "-cid", "x", "-ea", "18"},
     1,
     not_octal("18")},
    // Labels in either case.
    {"the capitals of the symbol table", words(kLower, {"-ea", "START"}), 0, "", entry_line("0001000")},
    {"the spelling of the source", words(kLower, {"-ea", "start"}), 0, "", entry_line("0001000")},
    {"a third spelling", words(kLower, {"-ea", "StArT"}), 0, "", entry_line("0001000")},
    {"exact match among twins",
     {"-ml", "twins.lst", "-cs", "out.c", "-cid", "x", "-ea", "LOOP"},
     0,
     "",
     entry_line("0002002")},
    {"the other twin", {"-ml", "twins.lst", "-cs", "out.c", "-cid", "x", "-ea", "Loop"}, 0, "", entry_line("0002000")},
    {"twins and a third spelling",
     {"-ml", "twins.lst", "-cs", "out.c", "-cid", "x", "-ea", "loop"},
     1,
     conversion_error("Can not find entry address label \"loop\" in listing twins.lst.")},
    {"a label in other case is still no label of a tape",
     {"-pt", "tape.ptap", "-cs", "out.c", "-cid", "x", "-ea", "start"},
     1,
     conversion_error("Symbolic entry address albel not supported for papertape tape.ptap")},
    // Identifiers that the compilers refuse or reserve.
    {"C keyword", words(kLower, {"-cid", "int"}), 1, invalid_identifier("int", kKeyword)},
    {"C23 keyword", words(kLower, {"-cid", "typeof_unqual"}), 1, invalid_identifier("typeof_unqual", kKeyword)},
    {"C++ keyword", words(kLower, {"-cid", "class"}), 1, invalid_identifier("class", kKeyword)},
    {"C++ alternative token", words(kLower, {"-cid", "bitor"}), 1, invalid_identifier("bitor", kKeyword)},
    {"the header's record type", words(kLower, {"-cid", "Pdp11DataRecord"}), 1,
     invalid_identifier("Pdp11DataRecord", kHeaderName)},
    {"the header's list type", words(kLower, {"-cid", "Pdp11DataRecordList"}), 1,
     invalid_identifier("Pdp11DataRecordList", kHeaderName)},
    {"the data attribute", words(kLower, {"-cid", "PROGMEM"}), 1, invalid_identifier("PROGMEM", kHeaderName)},
    {"underscore and capital", words(kLower, {"-cid", "_Pragma"}), 1, invalid_identifier("_Pragma", kReserved)},
    {"two underscores", words(kLower, {"-cid", "__attribute__"}), 1, invalid_identifier("__attribute__", kReserved)},
    {"exact-width type", words(kLower, {"-cid", "uint16_t"}), 1, invalid_identifier("uint16_t", kHeaderName)},
    {"pointer-sized type", words(kLower, {"-cid", "intptr_t"}), 1, invalid_identifier("intptr_t", kHeaderName)},
    // Names that link on the board and make it call into the data.
    {"an interrupt handler of avr-libc", words(kLower, {"-cid", "WDT_vect"}), 1,
     invalid_identifier("WDT_vect", kInterruptHandler)},
    {"what every delay() calls", words(kLower, {"-cid", "yield"}), 1, invalid_identifier("yield", kCoreFunction)},
    {"what the core's main calls after loop", words(kLower, {"-cid", "serialEventRun"}), 1,
     invalid_identifier("serialEventRun", kCoreFunction)},
    {"what the core's main calls first", words(kLower, {"-cid", "initVariant"}), 1,
     invalid_identifier("initVariant", kCoreFunction)},
    {"the sketch's setup", words(kLower, {"-cid", "setup"}), 1, invalid_identifier("setup", kCoreFunction)},
    {"the sketch's loop", words(kLower, {"-cid", "loop"}), 1, invalid_identifier("loop", kCoreFunction)},
    {"the program's entry", words(kLower, {"-cid", "main"}), 1, invalid_identifier("main", kCoreFunction)},
    {"a name beside the refused ones",
     {"-ml", "lower.lst", "-cs", "out.c", "-cid", "_int", "-ea", "1"},
     0,
     "",
     "    0000001,    // odd = no execution entry address specified\n"},
};

TEST(CommandLine, EachRunPrintsWhatItMustAndEndsWithItsStatus)
{
    test_util::TempDir dir;
    write_file(dir / "lower.lst", kLowerCaseListing);
    write_file(dir / "twins.lst", kTwinLabelsListing);
    // Copied under a bare name, because the error text repeats the input path as it was given.
    write_file(dir / "tape.ptap", read_file(RECMINT_SOURCE_DIR "/examples/hello.ptap"));
    for (const CommandLineCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto result = run_program::run(c.args, {dir.path(), {}});
        EXPECT_EQ(result.status, c.status);
        // Compared whole, so an unexpected warning fails a case just as a missing one does. A run
        // can warn and still convert: 177777 is odd and 0 lies where this listing loads nothing,
        // yet both end with status 0.
        EXPECT_EQ(result.err, c.err);
        // Read for refused runs too, which must have left no text in it.
        const std::string output = read_file(dir / "out.c");
        if (c.status == 0) {
            const std::string& input = c.args[1];
            // The whole of standard output: for -ml lower.lst the banner is followed by "Converted
            // listing lower.lst to C source file out.c." and a line end.
            EXPECT_EQ(result.out, kBanner + "Converted " + (c.args[0] == "-pt" ? "papertape image " : "listing ") +
                                      input + " to C source file out.c.\n");
            // Only the entry line is looked for; the rest of the generated file is not checked
            // here.
            EXPECT_NE(output.find(c.entry), std::string::npos) << output;
        } else {
            // The banner is printed even when the command line is refused; the error itself goes
            // to standard error.
            EXPECT_EQ(result.out, kBanner);
            EXPECT_EQ(output, "");
        }
        // Without this, a refused run would find the text of the case before it, and a run that
        // wrote nothing could pass on an old entry line. Where there is no out.c, remove just
        // returns false.
        std::filesystem::remove(dir / "out.c");
    }
}

} // namespace
