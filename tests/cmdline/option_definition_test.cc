/*
 * Checks how OptionParser stores option definitions and compares names. The tests call reset() and
 * then define_option(), and read the counts and name lists from the returned entry or from the
 * parser's own fields. Comma-separated lists become names, and the number of names gives the least
 * and greatest argument counts. An entry with both names empty goes to non_option_group instead of
 * options, and reset() brings the parser back to a known state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/option_parser.h"

namespace {

using Names = std::vector<std::string_view>;

// Splits the same list twice, as the mandatory list and as the optional one. For "a,,b" the three
// names give 3 and 3 as mandatory counts; behind the one mandatory "x" they give 1 and 4.
TEST(OptionDefinitionTest, ArgumentListsSplitAtEveryComma)
{
    struct Case {
        const char* list;
        Names names;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}}, // a trailing comma adds nothing
        {",", {""}},   // but a comma always ends a piece
        {",a", {"", "a"}},
        {"a, b", {"a", " b"}}, // white space stays part of the name
        {"a,b,,", {"a", "b", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("list \"") + c.list + "\"");
        OptionParser parser;
        parser.reset();
        // The checks on this reference come before the next define_option call, so they do not
        // depend on where that call puts or moves entries.
        const OptionDefinition& mandatory = parser.define_option("m", "", c.list, "", "", "", "", "", "", "");
        EXPECT_EQ(mandatory.argument_names, c.names);
        EXPECT_EQ(mandatory.min_arguments, static_cast<std::int32_t>(c.names.size()));
        EXPECT_EQ(mandatory.max_arguments, mandatory.min_arguments);

        const OptionDefinition& optional = parser.define_option("o", "", "x", c.list, "", "", "", "", "", "");
        EXPECT_EQ(optional.optional_argument_names, c.names);
        EXPECT_EQ(optional.min_arguments, 1);
        EXPECT_EQ(optional.max_arguments, 1 + static_cast<std::int32_t>(c.names.size()));
    }
}

TEST(OptionDefinitionTest, BothNamesEmptyDefinesTheNonOptionGroup)
{
    OptionParser parser;
    parser.reset();
    // Leaves counts of 2 and 3 and an old info text behind, so a second definition that added to
    // the group instead of replacing it would show.
    parser.define_option("", "", "first,second", "third", "", "old info", "", "", "", "");
    OptionDefinition& group = parser.define_option("", "", "file", "", "", "new info", "", "", "", "");

    EXPECT_EQ(&group, &parser.non_option_group);
    EXPECT_TRUE(parser.options.empty());
    EXPECT_TRUE(group.defined);
    EXPECT_EQ(group.argument_names, (Names{"file"}));
    EXPECT_TRUE(group.optional_argument_names.empty());
    EXPECT_EQ(group.min_arguments, 1);
    EXPECT_EQ(group.max_arguments, 1);
    EXPECT_EQ(group.info, "new info");
}

TEST(OptionDefinitionTest, ResetDropsTheDefinitionsAndSwitchesCaseOff)
{
    OptionParser parser;
    EXPECT_FALSE(parser.ignore_case);
    EXPECT_EQ(parser.last_result, 0);

    parser.reset();
    parser.define_option("", "", "file", "", "", "", "", "", "", "");
    parser.define_option("x", "", "", "", "", "", "", "", "", "");
    // Gives the fields values that differ from the reset state, so a reset that skipped one of
    // them would fail below.
    parser.last_result = -3;
    parser.error_text = "old error";
    parser.argument_values = {"v"};
    parser.ignore_case = false;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first reset" : "second reset");
        parser.reset();
        EXPECT_TRUE(parser.ignore_case);
        EXPECT_TRUE(parser.options.empty());
        EXPECT_TRUE(parser.argument_values.empty());
        EXPECT_EQ(parser.last_result, 1);
        EXPECT_EQ(parser.error_text, "");
        // The group is only marked undefined; its names stay for a later redefinition.
        EXPECT_FALSE(parser.non_option_group.defined);
        EXPECT_EQ(parser.non_option_group.argument_names, (Names{"file"}));
        EXPECT_EQ(parser.non_option_group.min_arguments, 1);
    }
}

TEST(OptionDefinitionTest, NamesEqualFoldsOnlyAsciiLettersAndStopsAtZeroByte)
{
    struct Case {
        std::string a;
        std::string b;
        bool folded;
        bool exact;
    };
    const Case cases[] = {
        {"ml", "ml", true, true},
        {"ml", "ML", true, false},
        {"Macro11Listing", "mACRO11lISTING", true, false},
        {"ml", "m", false, false},
        {"", "", true, true},
        {"[", "{", false, false}, // differ by the letter-case bit but are no letters
        {"@", "`", false, false},
        {"\xC4", "\xE4", false, false}, // bytes beyond ASCII are never folded
        {std::string("ab\0x", 4), "ab", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
        OptionParser parser;
        // A parser that was not reset has ignore_case off, so this first comparison is exact;
        // reset() turns folding on for the next two.
        EXPECT_EQ(parser.names_equal(c.a, c.b), c.exact);
        parser.reset();
        EXPECT_EQ(parser.names_equal(c.a, c.b), c.folded);
        EXPECT_EQ(parser.names_equal(c.b, c.a), c.folded);
    }
}

} // namespace
