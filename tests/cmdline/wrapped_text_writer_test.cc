#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cmdline/wrapped_text_writer.h"

namespace {

const std::string kIndent(10, ' ');

class WrappedTextWriterTest : public ::testing::Test {
protected:
    std::ostringstream out;
    WrappedTextWriter writer{out};
};

TEST_F(WrappedTextWriterTest, BreaksOnlyWhenThePieceWouldPassTheWidth)
{
    writer.append(std::string(90, 'a'));
    writer.append("bbbbbb"); // exactly 96 columns: still fits
    writer.append("c");
    writer.append(std::string(85, 'd')); // 10 + 1 + 85 = 96
    writer.append("e");
    writer.finish();
    EXPECT_EQ(out.str(), std::string(90, 'a') + "bbbbbb\n" + kIndent + "c" + std::string(85, 'd') + "\n"
                             + kIndent + "e\n");
    EXPECT_EQ(writer.line, "");
}

TEST_F(WrappedTextWriterTest, OverlongPieceOverflowsInsteadOfLeavingAnEmptyLine)
{
    const std::string overlong(100, 'x');
    writer.append(overlong); // empty line: taken whole
    writer.append("y");
    writer.append(overlong); // line holds only its indent and "y": breaks first
    writer.append(overlong);
    writer.finish();
    EXPECT_EQ(out.str(), overlong + "\n" + kIndent + "y\n" + kIndent + overlong + "\n" + kIndent + overlong
                             + "\n");
}

TEST_F(WrappedTextWriterTest, LineOfOnlyTheIndentTakesAnyPiece)
{
    writer.append("", true);
    writer.append(std::string(87, 'x'));
    writer.finish();
    EXPECT_EQ(out.str(), "\n" + kIndent + std::string(87, 'x') + "\n");
}

TEST_F(WrappedTextWriterTest, ForcedBreakWritesEvenAnEmptyOrBlankLine)
{
    writer.append("", true);
    writer.append("", true);
    writer.indent = 14;
    writer.append("z", true);
    writer.finish();
    EXPECT_EQ(out.str(), "\n" + kIndent + "\n" + kIndent + "\n" + std::string(14, ' ') + "z\n");
}

TEST_F(WrappedTextWriterTest, AppendLinesContinuesTheLineThenStartsNewOnes)
{
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"empty text adds nothing", "", "start \n"},
        {"one line continues", "one", "start one\n"},
        {"final line feed adds no line", "one\n", "start one\n"},
        {"lone line feed is one empty piece", "\n", "start \n"},
        {"two lines", "one\ntwo", "start one\n" + kIndent + "two\n"},
        {"double line feed gives an empty line", "one\n\ntwo\n",
         "start one\n" + kIndent + "\n" + kIndent + "two\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream stream;
        WrappedTextWriter lines(stream);
        lines.append("start ");
        lines.append_lines(c.text);
        lines.finish();
        EXPECT_EQ(stream.str(), c.expected);
    }
}

TEST_F(WrappedTextWriterTest, AppendLinesStillBreaksAtTheWidth)
{
    writer.append(std::string(95, 'a'));
    writer.append_lines("bb\ncc");
    writer.finish();
    EXPECT_EQ(out.str(), std::string(95, 'a') + "\n" + kIndent + "bb\n" + kIndent + "cc\n");
}

} // namespace
