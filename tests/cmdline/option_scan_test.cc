/*
 * Scans whole command lines with OptionParser and checks the entry, the values, the position and
 * the error record. parse_words starts a scan through parse_first, parse_next continues it, and
 * scan_transcript collects the steps as text until a result is not positive. A result of 1 reports
 * an entry with its values, 0 the end, and a negative number an error. Default values from the
 * definitions come before the given words. The last tests look up values by argument name, which
 * works on the entry that the latest step made current.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/option_parser.h"
#include "tests/cmdline/option_test_helpers.h"

namespace {

using cmdline_test::parse_words;
using cmdline_test::scan_transcript;
using Words = std::vector<std::string>;
using Views = std::vector<std::string_view>;

// Options covering the argument counts that scanning tells apart: none, one fixed, one
// mandatory plus one optional, and a short name alone.
void define_scan_options(OptionParser& parser, bool with_group)
{
    parser.reset();
    parser.define_option("?", "help", "", "", "", "", "", "", "", "");
    parser.define_option("ml", "macro11listing", "inputfile", "", "", "", "", "", "", "");
    parser.define_option("r", "range", "from", "to", "", "", "", "", "", "");
    parser.define_option("n", "", "count", "", "", "", "", "", "", "");
    // With the group defined, one or two plain words are accepted. Without it the maximum is 0,
    // and a first plain word already ends in -3.
    if (with_group)
        parser.define_option("", "", "file", "extra", "", "", "", "", "", "");
}

// A command line and the transcript it must give, one string for each step. A final 0 step repeats
// the entry and values of the step before it, because reaching the end does not clear them.
struct ScanCase {
    const char* name;
    bool with_group;
    Words words;
    Words steps;
};

// Words up to the next option token go to the option before them: "-ml x y --help" gives -ml two
// values and fails at "y". With no option token following, a fixed count takes only its number and
// leaves the rest to the group, so "-ml x a" splits into two steps, while an open count such as 1
// to 2 takes all that is left. A dash before a name makes an option token, defined or not; a slash
// does so only before a defined name, so "/x" stays a value.
const ScanCase kScanCases[] = {
    {"empty command line", false, {}, {"0 none()"}},
    {"one option and its value", false, {"-ml", "a.lst"}, {"1 macro11listing(a.lst)", "0 macro11listing(a.lst)"}},
    {"value with blanks stays one token",
     false,
     {"-ml", "my file.lst"},
     {"1 macro11listing(my file.lst)", "0 macro11listing(my file.lst)"}},
    {"plain word without a group", false, {"word"}, {"-3 group(word) More than 0 non-option arguments at \"word\""}},
    {"group takes everything after a plain word",
     false,
     {"a", "-ml", "x", "b"},
     {"-3 group(a,-ml,x,b) More than 0 non-option arguments at \"b\""}},
    {"defined group within its counts", true, {"a", "b"}, {"1 group(a,b)", "0 group(a,b)"}},
    {"defined group swallows later options",
     true,
     {"a", "-ml", "x"},
     {"-3 group(a,-ml,x) More than 2 non-option arguments at \"x\""}},
    {"fixed count at the end leaves words for the group",
     true,
     {"-ml", "x", "a"},
     {"1 macro11listing(x)", "1 group(a)", "0 group(a)"}},
    {"second value of a one-value option",
     false,
     {"-ml", "x", "y", "--help"},
     {"-3 macro11listing(x,y) More than 1 arguments for option \"macro11listing\" at \"y\""}},
    {"word between two options",
     false,
     {"--help", "x", "-ml", "y"},
     {"-3 help(x) More than 0 arguments for option \"help\" at \"x\""}},
    {"option without arguments last, then words",
     false,
     {"-ml", "y", "--help", "x", "z"},
     {"1 macro11listing(y)", "1 help()", "-3 group(x,z) More than 0 non-option arguments at \"z\""}},
    {"missing value before the next option",
     false,
     {"-ml", "--help"},
     {"-2 macro11listing() Less than 1 arguments for option \"macro11listing\" at \"-ml\""}},
    {"missing value at the end",
     false,
     {"--help", "-ml"},
     {"1 help()", "-2 macro11listing() Less than 1 arguments for option \"macro11listing\" at \"-ml\""}},
    {"open count at the end takes every word",
     false,
     {"-r", "1", "2", "3"},
     {"-3 range(1,2,3) More than 2 arguments for option \"range\" at \"3\""}},
    {"open count with its optional value", false, {"-r", "1", "2", "--help"}, {"1 range(1,2)", "1 help()", "0 help()"}},
    {"open count without its optional value",
     false,
     {"-r", "1", "-ml", "x"},
     {"1 range(1)", "1 macro11listing(x)", "0 macro11listing(x)"}},
    {"open count with nothing", false, {"-r"}, {"-2 range() Less than 1 arguments for option \"range\" at \"-r\""}},
    {"short name only quotes an empty long name",
     false,
     {"-n"},
     {"-2 -n() Less than 1 arguments for option \"\" at \"-n\""}},
    {"undefined option first", false, {"-x", "a"}, {"-1 none() Undefined option at \"-x\""}},
    {"undefined option keeps the values before it",
     false,
     {"-ml", "x", "--nope"},
     {"1 macro11listing(x)", "-1 none(x) Undefined option at \"--nope\""}},
    {"negative number is an option token", false, {"-5"}, {"-1 none() Undefined option at \"-5\""}},
    {"negative number ends a run of values",
     false,
     {"-ml", "-5"},
     {"-2 macro11listing() Less than 1 arguments for option \"macro11listing\" at \"-ml\""}},
    {"lone prefixes are values",
     false,
     {"-r", "--", "-", "--help", "-ml", "/"},
     {"1 range(--,-)", "1 help()", "1 macro11listing(/)", "0 macro11listing(/)"}},
    {"triple dash names an option called -", false, {"---"}, {"-1 none() Undefined option at \"---\""}},
    {"absolute path as a value",
     false,
     {"-ml", "/home/u/serial.lst", "--help"},
     {"1 macro11listing(/home/u/serial.lst)", "1 help()", "0 help()"}},
    {"absolute path as a plain word",
     false,
     {"/home/u/serial.lst"},
     {"-3 group(/home/u/serial.lst) More than 0 non-option arguments at \"/home/u/serial.lst\""}},
    {"slash before an option name",
     false,
     {"/?", "/ML", "/tmp/a", "/n", "3"},
     {"1 help()", "1 macro11listing(/tmp/a)", "1 -n(3)", "0 -n(3)"}},
    {"slash before an unknown name is a plain word",
     false,
     {"-r", "/x", "//ml", "/ml", "a"},
     {"1 range(/x,//ml)", "1 macro11listing(a)", "0 macro11listing(a)"}},
};

TEST(OptionScanTest, CommandLines)
{
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.name);
        OptionParser parser;
        define_scan_options(parser, c.with_group);
        EXPECT_EQ(scan_transcript(parser, c.words), c.steps);
    }
}

// The nine tokens combine three prefixes with the short and the long name in mixed case, and must
// lead to the same entry, reported by its long name as defined.
TEST(OptionScanTest, EitherNameAfterEveryPrefixInAnyCase)
{
    for (const char* token :
         {"-ml", "--ml", "/ml", "-ML", "--mL", "/Ml", "-macro11listing", "--MACRO11LISTING", "/Macro11Listing"}) {
        SCOPED_TRACE(token);
        OptionParser parser;
        define_scan_options(parser, false);
        EXPECT_EQ(scan_transcript(parser, {token, "a"}), (Words{"1 macro11listing(a)", "0 macro11listing(a)"}));
    }
}

// Both entries share a long name. The result 1 alone would not tell them apart, since the first
// takes no argument and would leave "v" for the group, so the test compares the address of the
// current entry.
TEST(OptionScanTest, LastOfSeveralOptionsWithTheNameWins)
{
    OptionParser parser;
    parser.reset();
    parser.define_option("d", "dup", "", "", "", "", "", "", "", "");
    parser.define_option("", "dup", "value", "", "", "", "", "", "", "");
    EXPECT_EQ(parse_words(parser, {"--DUP", "v"}), 1);
    EXPECT_EQ(parser.current_option, &parser.options[1]);
    // The short name belongs to the first option only.
    EXPECT_EQ(parse_words(parser, {"-d"}), 1);
    EXPECT_EQ(parser.current_option, &parser.options[0]);
}

TEST(OptionScanTest, TokensAndPositionAfterEachKindOfStep)
{
    OptionParser parser;
    define_scan_options(parser, false);

    EXPECT_EQ(parse_words(parser, {"--help", "-ml", "a", "-zz", "b"}), 1);
    EXPECT_EQ(parser.token_count, 5);
    EXPECT_EQ(parser.tokens, (Views{"--help", "-ml", "a", "-zz", "b"}));
    EXPECT_EQ(parser.current_token, "--help"); // no value taken: the option token itself
    // The index counts within tokens, which leaves out the program's path, and points at the next
    // token to read: 1 after "--help", then 3 once "-ml" and "a" are used.
    EXPECT_EQ(parser.next_token_index, 1);

    EXPECT_EQ(parser.parse_next(), 1);
    EXPECT_EQ(parser.current_token, "a");
    EXPECT_EQ(parser.next_token_index, 3);

    // An undefined option is not consumed, so the scan cannot get past it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(parser.parse_next(), -1);
        EXPECT_EQ(parser.next_token_index, 3);
        EXPECT_EQ(parser.current_token, "-zz");
        EXPECT_EQ(parser.current_option, nullptr);
        EXPECT_EQ(parser.last_result, -1);
        EXPECT_EQ(parser.error_text, "Undefined option at \"-zz\"");
    }

    // A new scan starts over with fresh tokens.
    EXPECT_EQ(parse_words(parser, {"-ml", "x"}), 1);
    // The end moves nothing: the index stays at 2, the number of tokens, and the token and entry
    // are still those of the last step.
    EXPECT_EQ(parser.parse_next(), 0);
    EXPECT_EQ(parser.next_token_index, 2);
    EXPECT_EQ(parser.current_token, "x");
    EXPECT_EQ(parser.current_option, &parser.options[1]);
    // Neither 1 nor 0 touch the record of the last error.
    EXPECT_EQ(parser.last_result, -1);
    EXPECT_EQ(parser.error_text, "Undefined option at \"-zz\"");
}

// Default values are scanned as if they stood before the real command line.
void define_default_options(OptionParser& parser)
{
    parser.reset();
    // The tab and the line feed separate values, so this default supplies the tokens "--pair", "x"
    // and "y", exactly the two values that the option needs. An option with an empty default, such
    // as verbose, supplies nothing.
    parser.define_option("p", "pair", "a,b", "", "x\ty\n", "", "", "", "", "");
    parser.define_option("v", "verbose", "", "", "", "", "", "", "", "");
    parser.define_option("", "", "", "", "ignored", "", "", "", "", ""); // a group's default is not used
}

// A word at the start of the command line follows straight after the defaults. With "w" and "-v"
// an option token comes later, so pair is given x, y and w and fails; with "w" alone pair is the
// last option, keeps its two values and leaves "w" to the group.
TEST(OptionScanTest, DefaultWordsComeFirst)
{
    const struct {
        const char* name;
        Words words;
        Words steps;
    } cases[] = {
        {"empty command line", {}, {"1 pair(x,y)", "0 pair(x,y)"}},
        {"command line begins with an option",
         {"-v", "-p", "c", "d"},
         {"1 pair(x,y)", "1 verbose()", "1 pair(c,d)", "0 pair(c,d)"}},
        {"leading word joins the default run",
         {"w", "-v"},
         {"-3 pair(x,y,w) More than 2 arguments for option \"pair\" at \"w\""}},
        {"leading word with no option after it",
         {"w"},
         {"1 pair(x,y)", "-3 group(w) More than 0 non-option arguments at \"w\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptionParser parser;
        define_default_options(parser);
        EXPECT_EQ(scan_transcript(parser, c.words), c.steps);
        EXPECT_EQ(parser.default_command_line, "--pair x\ty\n ");
    }
}

// Defaults follow the order of definition, and the command line comes last, so the value 3 for
// "first" is reported after its default 1. The blanks around that default double up in the text
// but produce no empty tokens.
TEST(OptionScanTest, DefaultsOfSeveralOptionsInDefinitionOrder)
{
    OptionParser parser;
    parser.reset();
    parser.define_option("b", "second", "v", "", "2", "", "", "", "", "");
    parser.define_option("a", "first", "v", "", " 1 ", "", "", "", "", "");
    EXPECT_EQ(scan_transcript(parser, {"-a", "3"}), (Words{"1 second(2)", "1 first(1)", "1 first(3)", "0 first(3)"}));
    EXPECT_EQ(parser.default_command_line, "--second 2 --first  1  ");
    EXPECT_EQ(parser.tokens, (Views{"--second", "2", "--first", "1", "-a", "3"}));
}

// With no long name to put after the prefix, the default becomes the tokens "--" and "z". A lone
// prefix is a value, so the scan starts with a plain word, and the group then takes "-q" and "1"
// as well.
TEST(OptionScanTest, DefaultWithoutLongNameIsALoneDoubleDash)
{
    OptionParser parser;
    parser.reset();
    parser.define_option("q", "", "value", "", "z", "", "", "", "", "");
    EXPECT_EQ(scan_transcript(parser, {"-q", "1"}),
              (Words{"-3 group(--,z,-q,1) More than 0 non-option arguments at \"1\""}));
}

// Gives each test a reset parser with the same four entries. get_argument and is_option look at
// the current entry, so a test scans a command line first, unless it checks the state without an
// entry.
class ArgumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parser.reset();
        parser.define_option("ml", "macro11listing", "inputfile", "", "", "", "", "", "", "");
        parser.define_option("t", "triple", "a,b", "c,d", "", "", "", "", "", "");
        parser.define_option("s", "", "x", "x", "", "", "", "", "", "");
        parser.define_option("", "", "file", "extra", "", "", "", "", "", "");
    }

    // Fetches a value into a text that starts as "unset".
    std::int32_t fetch(const std::string& name)
    {
        // The marker tells a text left alone from one set to an empty value.
        value = "unset";
        return parser.get_argument(name, value);
    }

    OptionParser parser;
    std::string value;
};

// Mandatory names come first, then optional ones: a, b, c and d stand for the values at positions
// 0 to 3. Three values were given, so d has none and yields 0, which is no error.
TEST_F(ArgumentTest, ValuesBelongToNamesByPosition)
{
    ASSERT_EQ(parse_words(parser, {"-t", "1", "2", "3"}), 1);
    EXPECT_EQ(fetch("a"), 1);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(fetch("B"), 1);
    EXPECT_EQ(value, "2");
    EXPECT_EQ(fetch("c"), 1);
    EXPECT_EQ(value, "3");
    // A defined optional argument that was not given leaves the text alone.
    EXPECT_EQ(fetch("d"), 0);
    EXPECT_EQ(value, "unset");
    EXPECT_EQ(parser.last_result, 1);
    EXPECT_EQ(parser.error_text, "");
}

TEST_F(ArgumentTest, MandatoryNameFoundBeforeAnOptionalNameAlike)
{
    ASSERT_EQ(parse_words(parser, {"-s", "first", "second"}), 1);
    EXPECT_EQ(fetch("X"), 1);
    EXPECT_EQ(value, "first");
}

TEST_F(ArgumentTest, UnknownArgumentNameIsErrorFourAndChangesNoScanState)
{
    ASSERT_EQ(parse_words(parser, {"-ml", "a.lst"}), 1);
    EXPECT_EQ(fetch("outputfile"), -4);
    EXPECT_EQ(value, "unset");
    EXPECT_EQ(parser.last_result, -4);
    EXPECT_EQ(parser.error_text, "Option \"macro11listing\" has no argument \"outputfile\"");
    // The failed lookup leaves token, position and values as they were, so the next lookup can
    // still use them.
    EXPECT_EQ(parser.current_token, "a.lst");
    EXPECT_EQ(parser.next_token_index, 2);
    EXPECT_EQ(parser.argument_values, (Views{"a.lst"}));
    // A later success leaves the error on record.
    EXPECT_EQ(fetch("INPUTFILE"), 1);
    EXPECT_EQ(value, "a.lst");
    EXPECT_EQ(parser.last_result, -4);

    ASSERT_EQ(parse_words(parser, {"w1", "w2"}), 1);
    EXPECT_EQ(fetch("extra"), 1);
    EXPECT_EQ(value, "w2");
    EXPECT_EQ(fetch("nothing"), -4);
    EXPECT_EQ(parser.error_text, "Option \"\" has no argument \"nothing\"");
}

TEST_F(ArgumentTest, NoCurrentOptionIsErrorOneQuotingTheLastToken)
{
    EXPECT_EQ(fetch("inputfile"), -1);
    EXPECT_EQ(parser.error_text, "Undefined option at \"\"");

    ASSERT_EQ(parse_words(parser, {"-what"}), -1);
    // Emptied so that the message below can only come from the lookup and not from the failed
    // scan.
    parser.error_text.clear();
    EXPECT_EQ(fetch("inputfile"), -1);
    EXPECT_EQ(value, "unset");
    EXPECT_EQ(parser.error_text, "Undefined option at \"-what\"");
}

// An empty name matches only while the non-option group is current: not before a scan, and not for
// an option whose long name is empty.
TEST_F(ArgumentTest, IsOptionMatchesEitherNameOfTheCurrentEntry)
{
    EXPECT_FALSE(parser.is_option(""));
    EXPECT_FALSE(parser.is_option("ml"));

    ASSERT_EQ(parse_words(parser, {"-ml", "a"}), 1);
    EXPECT_TRUE(parser.is_option("macro11listing"));
    EXPECT_TRUE(parser.is_option("ML"));
    EXPECT_FALSE(parser.is_option("triple"));
    EXPECT_FALSE(parser.is_option(""));

    ASSERT_EQ(parse_words(parser, {"-s", "a"}), 1);
    EXPECT_TRUE(parser.is_option("s"));
    EXPECT_FALSE(parser.is_option("")); // its empty long name does not count

    ASSERT_EQ(parse_words(parser, {"word"}), 1);
    EXPECT_TRUE(parser.is_option(""));
    EXPECT_FALSE(parser.is_option("file"));
}

} // namespace
