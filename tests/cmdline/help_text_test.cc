/*
 * Checks the exact help text that an OptionParser builds from its option definitions: usage lines,
 * syntax lines, indented option blocks and the closing sentence. The tests define options on a
 * parser, render them into an empty string, partly through two small helpers, and compare the
 * result with the expected text. The parser carries the state: a reset empties the list of options
 * and makes names case insensitive, and the latest parse decides which option print_option_help
 * describes. The order of reset, define, parse and print therefore matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "cmdline/option_parser.h"
#include "tests/cmdline/option_test_helpers.h"

namespace {

// Ten blanks start the lines of an option block and the continued usage lines; fourteen start the
// further lines of an example. Expected texts that spell the blanks out must change together with
// these.
const std::string kIndent(10, ' ');
const std::string kExampleIndent(14, ' ');

std::string full_help(const OptionParser& parser, const std::string& program_name)
{
    std::string out;
    parser.print_help(out, program_name);
    return out;
}

// Renders the block of one definition alone, without usage lines or closing sentence. The
// definition is the one define_option returned for this parser.
std::string option_help(const OptionParser& parser, const OptionDefinition& definition)
{
    std::string out;
    parser.write_option_help(definition, out);
    return out;
}

// The whole help for a realistic set of options. The usage breaks before --crecordlistidentifier:
// the first line already holds 95 characters with its closing blank, and that piece would add 36
// more.
TEST(HelpTextTest, ConverterHelpText)
{
    OptionParser parser;
    cmdline_test::define_converter_options(parser);
    // Both usage lines end with a blank.
    const std::string expected =
        "recmint --help --macro11listing <inputfile> --papertape <inputfile> --csourcefile <outputfile> \n"
        "          --crecordlistidentifier <identifier> --entryaddress <address> \n"
        "\n"
        "-? | --help\n"
        "          Print help.\n"
        "-ml | --macro11listing <inputfile>\n"
        "          MACRO11 listing input\n"
        "          Simple example:  -ml serial.lst\n"
        "              generates C structs for serial.lst\n"
        "-pt | --papertape <inputfile>\n"
        "          \"DEC Standard Absolute Paper Tape\" file format input\n"
        "          Simple example:  -pt DEC-11-AJPB-PB.ptap\n"
        "              generates C structs for the Papertape BASIC\n"
        "-cs | --csourcefile <outputfile>\n"
        "          Name of the resulting C-source file\n"
        "          Simple example:  -cs pdp11data.inc\n"
        "              generates C structs in stub, to be #included by application\n"
        "-cid | --crecordlistidentifier <identifier>\n"
        "          Name for the main record list of produced C-structs\n"
        "          Simple example:  -cid basicCode\n"
        "              generates Pdp11DataRecordList basicCode = {  0001000,  3, &record1, &records,...}\n"
        "-ea | --entryaddress <address>\n"
        "          MACRO11-label or octal address to mark as execution start address\n"
        "          Simple example:  -ea start\n"
        "              Specify this label in MACRO11 file, must be numerical for papertape\n"
        "\n"
        "Option names are case insensitive.\n";
    EXPECT_EQ(full_help(parser, "recmint"), expected);
}

// The flag asks for both names. Without it the long name stands alone, but an option having only a
// short name still shows that one, as "-s [ <o>]" does in both columns. Argument names are split
// at commas: mandatory ones get their own angle brackets, optional ones share one pair of square
// brackets.
TEST(HelpTextTest, SyntaxWithBothNamesOrOne)
{
    OptionParser parser;
    parser.reset();
    const struct {
        const char* short_name;
        const char* long_name;
        const char* mandatory;
        const char* optional;
        const char* both;
        const char* long_only;
    } cases[] = {
        {"ml", "macro11listing", "inputfile", "", "-ml | --macro11listing <inputfile>", "--macro11listing <inputfile>"},
        {"a", "bb", "x", "y,z", "-a | --bb <x> [ <y>  <z>]", "--bb <x> [ <y>  <z>]"},
        {"s", "", "", "o", "-s [ <o>]", "-s [ <o>]"},
        {"", "long", "p,q", "", "--long <p> <q>", "--long <p> <q>"},
        {"", "", "file", "", " <file>", " <file>"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.both);
        // One parser takes all the definitions, two of them nameless, and each returned reference
        // is used before the next definition is made.
        const OptionDefinition& definition =
            parser.define_option(c.short_name, c.long_name, c.mandatory, c.optional, "", "", "", "", "", "");
        EXPECT_EQ(parser.syntax_text(definition, true), c.both);
        EXPECT_EQ(parser.syntax_text(definition, false), c.long_only);
    }
}

TEST(HelpTextTest, OptionBlocks)
{
    // With the indent, 85 characters fill 95 columns. The 12 characters of the default text would
    // make 107, so they move to a new line, while a short info keeps the default right behind it.
    const std::string info85(85, 'i');
    const struct {
        const char* name;
        std::string short_name, long_name, default_value, info;
        // The simple example is shown with the short name and the complex one with the long name.
        // If that name is missing, the arguments stand alone; if the arguments are missing, the
        // example is dropped along with its info.
        std::string simple_arguments, simple_info, complex_arguments, complex_info;
        std::string expected;
    } cases[] = {
        {"bare option: syntax and a line of the indent", "x", "", "", "", "", "", "", "", "-x\n" + kIndent + "\n"},
        {"info of two lines", "x", "", "", "first\nsecond", "", "", "", "",
         "-x\n" + kIndent + "first\n" + kIndent + "second\n"},
        {"default follows the info directly", "x", "", "v w", "Info.", "", "", "", "",
         "-x\n" + kIndent + "Info.Default: \"v w\"\n"},
        {"default without info", "x", "", "v", "", "", "", "", "", "-x\n" + kIndent + "Default: \"v\"\n"},
        {"default broken onto the next line by the width", "x", "", "v", info85, "", "", "", "",
         "-x\n" + kIndent + info85 + "\n" + kIndent + "Default: \"v\"\n"},
        // Without info the line after the syntax holds only the indent and is written as it is.
        {"examples of several lines", "s", "long", "", "", "a1\na2", "e1\ne2", "b1\nb2", "f1",
         "-s | --long\n" + kIndent + "\n" + kIndent + "Simple example:  -s a1\n" + kExampleIndent + "a2\n" + kIndent +
             "    e1\n" + kExampleIndent + "e2\n" + kIndent + "Complex example:  --long b1\n" + kExampleIndent +
             "b2\n" + kIndent + "    f1\n"},
        {"examples without the name they show", "", "long", "", "", "a", "", "", "",
         "--long\n" + kIndent + "\n" + kIndent + "Simple example:  a\n" + kIndent + "    \n"},
        {"example without arguments is left out", "s", "long", "", "Info", "", "lost", "", "lost too",
         "-s | --long\n" + kIndent + "Info\n"},
        {"complex example without long name", "s", "", "", "", "", "", "c", "d",
         "-s\n" + kIndent + "\n" + kIndent + "Complex example:  c\n" + kIndent + "    d\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parser for each case, because the cases reuse names such as "x" and "long".
        OptionParser parser;
        parser.reset();
        const OptionDefinition& definition =
            parser.define_option(c.short_name, c.long_name, "", "", c.default_value, c.info, c.simple_arguments,
                                 c.simple_info, c.complex_arguments, c.complex_info);
        EXPECT_EQ(option_help(parser, definition), c.expected);
    }
}

TEST(HelpTextTest, GroupIsLastInUsageAndFirstAmongBlocks)
{
    OptionParser parser;
    parser.reset();
    parser.define_option("v", "verbose", "", "", "", "More output.", "", "", "", "");
    parser.define_option("", "", "file", "", "", "Files to read.", "", "", "", "");
    EXPECT_EQ(full_help(parser, "prog"), "prog --verbose  <file> \n"
                                         "\n"
                                         " <file>\n" +
                                             kIndent +
                                             "Files to read.\n"
                                             "-v | --verbose\n" +
                                             kIndent +
                                             "More output.\n"
                                             "\n"
                                             "Option names are case insensitive.\n");

    // After a reset the group is no longer listed, although its names are kept.
    parser.reset();
    // With no options left, the empty lines before and after the blocks meet, which gives three
    // line ends in a row.
    EXPECT_EQ(full_help(parser, "prog"), "prog \n\n\nOption names are case insensitive.\n");
}

// The first piece fits behind the program name. The second goes to a new line and, at 108
// characters with indent and closing blank, is longer than the break allows, but it stays whole.
// The short third piece then needs a line of its own.
TEST(HelpTextTest, UsagePiecesAreNeverSplit)
{
    OptionParser parser;
    parser.reset();
    const std::string a(80, 'a');
    const std::string b(95, 'b');
    parser.define_option("", a, "", "", "", "", "", "", "", "");
    parser.define_option("", b, "", "", "", "", "", "", "", "");
    parser.define_option("", "c", "", "", "", "", "", "", "", "");
    const std::string help = full_help(parser, "prog");
    const std::string usage = "prog --" + a + " \n" + kIndent + "--" + b + " \n" + kIndent + "--c \n\n";
    // Only the beginning is compared; the option blocks behind the usage are not the subject here.
    EXPECT_EQ(help.substr(0, usage.size()), usage);
}

TEST(HelpTextTest, ClosingSentenceFollowsTheCaseRule)
{
    OptionParser parser; // never reset: names are compared exactly
    EXPECT_EQ(full_help(parser, "prog"), "prog \n\n\nOption names are case sensitive.\n");
}

TEST(HelpTextTest, OptionHelpOfTheCurrentStep)
{
    OptionParser parser;
    cmdline_test::define_converter_options(parser);
    // Before any parse there is no current option, so nothing is written.
    std::string before;
    parser.print_option_help(before);
    EXPECT_EQ(before, "");

    // -cs lacks its file name, so the parse stops with -2 and the parser stays at that option. The
    // help then is the same block that the full help holds for it.
    ASSERT_EQ(cmdline_test::parse_words(parser, {"-cs"}), -2);
    std::string after;
    parser.print_option_help(after);
    EXPECT_EQ(after, "-cs | --csourcefile <outputfile>\n"
                     "          Name of the resulting C-source file\n"
                     "          Simple example:  -cs pdp11data.inc\n"
                     "              generates C structs in stub, to be #included by application\n");

    // An unknown name gives -1 and leaves no current option: the -cs of the parse before must not
    // show up again.
    ASSERT_EQ(cmdline_test::parse_words(parser, {"-nope"}), -1);
    std::string undefined;
    parser.print_option_help(undefined);
    EXPECT_EQ(undefined, "");
}

} // namespace
