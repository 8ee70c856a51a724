/*
 * Drives WrappedTextWriter through a table of calls and compares the whole output. Each step is
 * one call, the loop in the test plays the steps in order, and finish() then ends the last line.
 * The expected texts show a width of 96 columns and an indent of ten that starts the lines after
 * the first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cmdline/wrapped_text_writer.h"

namespace {

// The indent that the writer starts with; the cases without an Indent step rely on it.
const std::string kIndent(10, ' ');

// One call on the writer: append a piece (with or without a forced break before it),
// append_lines, or a change of the indent.
struct Step {
    enum class Kind { Piece, ForcedPiece, Lines, Indent } kind;
    std::string text;
    std::uint32_t indent = 0;
};

Step piece(std::string text) { return {Step::Kind::Piece, std::move(text)}; }
Step forced(std::string text) { return {Step::Kind::ForcedPiece, std::move(text)}; }
Step lines(std::string text) { return {Step::Kind::Lines, std::move(text)}; }
Step indent(std::uint32_t columns) { return {Step::Kind::Indent, "", columns}; }

struct WriterCase {
    const char* name;
    std::vector<Step> steps;
    std::string expected; // everything written once finish() has run
};

// Wider than the 96 columns of a line, so no break can make it fit.
const std::string kOverlong(100, 'x');

// A piece moves to a new line only if the current one holds more than the indent. Thus 95 + 2
// columns break before "bb", while 10 + 87, just as wide, stay on one line.
const WriterCase kCases[] = {
    // 90 + 6 and 10 + 1 + 85 columns fill a line exactly; one more breaks before the piece.
    {"breaks only when the piece would pass the width",
     {piece(std::string(90, 'a')), piece("bbbbbb"), piece("c"), piece(std::string(85, 'd')), piece("e")},
     std::string(90, 'a') + "bbbbbb\n" + kIndent + "c" + std::string(85, 'd') + "\n" + kIndent + "e\n"},
    {"an overlong piece overflows instead of leaving an empty line",
     {piece(kOverlong), piece("y"), piece(kOverlong), piece(kOverlong)},
     kOverlong + "\n" + kIndent + "y\n" + kIndent + kOverlong + "\n" + kIndent + kOverlong + "\n"},
    {"a line of only the indent takes any piece",
     {forced(""), piece(std::string(87, 'x'))},
     "\n" + kIndent + std::string(87, 'x') + "\n"},
    // Forced breaks.
    {"a forced break writes even an empty or blank line",
     {forced(""), forced(""), indent(14), forced("z")},
     "\n" + kIndent + "\n" + kIndent + "\n" + std::string(14, ' ') + "z\n"},
    // append_lines continues the line, then starts new ones.
    {"empty text adds nothing", {piece("start "), lines("")}, "start \n"},
    {"one line continues", {piece("start "), lines("one")}, "start one\n"},
    {"final line feed adds no line", {piece("start "), lines("one\n")}, "start one\n"},
    {"lone line feed is one empty piece", {piece("start "), lines("\n")}, "start \n"},
    {"two lines", {piece("start "), lines("one\ntwo")}, "start one\n" + kIndent + "two\n"},
    {"double line feed gives an empty line",
     {piece("start "), lines("one\n\ntwo\n")},
     "start one\n" + kIndent + "\n" + kIndent + "two\n"},
    {"lines still break at the width",
     {piece(std::string(95, 'a')), lines("bb\ncc")},
     std::string(95, 'a') + "\n" + kIndent + "bb\n" + kIndent + "cc\n"},
};

TEST(WrappedTextWriterTest, WritesEachSequenceOfCalls)
{
    for (const WriterCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        WrappedTextWriter writer(out);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Kind::Piece:
                writer.append(step.text);
                break;
            case Step::Kind::ForcedPiece:
                writer.append(step.text, true);
                break;
            case Step::Kind::Lines:
                writer.append_lines(step.text);
                break;
            case Step::Kind::Indent:
                // Changes only lines begun later: in the forced-break case the two lines already
                // started keep ten blanks and "z" gets 14.
                writer.indent = step.indent;
                break;
            }
        }
        // Ends the line still held in writer.line, so the output is complete only after this call.
        writer.finish();
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(writer.line, "");
    }
}

} // namespace
