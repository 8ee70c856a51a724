// The one-pass scanner against the scanner it replaced, kept frozen in tests/image/reference:
// both read thousands of random listings of the three layouts, with noise, and must tell
// every line apart alike and read the same from it.

#include "image/listing_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/image/reference/listing_scanner.h"

namespace {

// The numeric value counts too: the test adds it to the generator's seed, so the three layouts
// draw different listings for the same seed.
enum class Layout { kDecWide, kTeletype, kCross };

// What the reader takes from a scanned line, the same for both scanners' types.
template <typename Line>
std::string summary(const Line& line)
{
    // Kind and marks go in as numbers because the two scanners have types of their own, so the
    // enumerators must keep the same order in both. Were a kind inserted in the middle of one
    // enumeration, equal lines would give different texts.
    std::string text = std::to_string(static_cast<int>(line.kind));
    const auto add = [&text](const auto& value) { text += ' ' + std::to_string(value); };
    using Kind = decltype(line.kind);
    // Each kind adds only the members that are compared for it. A difference in the remaining
    // members, such as a label beside an operand word, does not fail the test.
    switch (line.kind) {
    case Kind::kNothing:
    case Kind::kSymbolTable:
        return text;
    case Kind::kOperandWord:
        add(line.value);
        add(static_cast<int>(line.mark));
        return text;
    default:
        break;
    }
    if (line.kind == Kind::kValue || line.kind == Kind::kCodeLine) {
        add(line.value);
        add(static_cast<int>(line.mark));
    }
    add(line.lists_value);
    add(line.moves_location);
    add(line.ends_program);
    // The brackets keep an empty label, "label[]", apart from no label at all.
    text += line.label ? " label[" + std::string(*line.label) + "]" : " nolabel";
    if (line.kind == Kind::kValue)
        return text;
    add(line.field_count);
    if (line.kind == Kind::kCodeLine) {
        add(line.instruction);
        add(line.operands.count);
        add(line.operands.pc_relative);
    }
    for (std::size_t i = 0; i < line.field_count; ++i) {
        add(line.fields[i].value);
        add(line.fields[i].width);
        add(static_cast<int>(line.fields[i].mark));
    }
    return text;
}

// Makes a listing from a layout and a seed. Every choice draws from the one generator, so adding
// or removing a draw changes all that follows it for that seed. The distributions and the order in
// which the operands of + are evaluated are left to the implementation, so a seed may give another
// listing with another compiler.
class ListingMaker {
public:
    ListingMaker(Layout layout, unsigned seed) : layout_(layout), random_(seed) {}

    // The argument counts calls of add_line, not lines: a call can add a line and its continuation
    // lines. Noise comes last so that it can also strike the headings and the symbol table title.
    std::vector<std::string> listing(int lines)
    {
        std::vector<std::string> made;
        if (layout_ != Layout::kCross) {
            made.push_back("\rECHO\tMACRO V05.05  Monday 21-Dec-26 10:00");
            if (chance(2))
                made.insert(made.end(), {"Table of contents", "", "    1-   1\tDefinitions"});
        }
        for (int n = 1; n <= lines; ++n)
            add_line(n, made);
        if (chance(2))
            made.push_back(pick({"Symbol table", "SYMBOL TABLE", " Symbol table"}));
        for (std::string& line : made)
            if (chance(6))
                add_noise(line);
        return made;
    }

private:
    // True once in one_in draws on average; chance(1) is always true, and one_in must be at least
    // 1.
    bool chance(int one_in) { return std::uniform_int_distribution<int>(0, one_in - 1)(random_) == 0; }
    // The upper bound is included: number(3) gives 0, 1, 2 or 3.
    int number(int most) { return std::uniform_int_distribution<int>(0, most)(random_); }
    std::string pick(std::initializer_list<const char*> texts)
    {
        return *(texts.begin() + number(static_cast<int>(texts.size()) - 1));
    }
    static std::string octal(unsigned value, int digits)
    {
        char text[16];
        // Six digits keep 16 bits of the value and any other width keeps 8, so octal(0200006, 6)
        // is "000006" and octal(5, 3) is "005".
        std::snprintf(text, sizeof text, "%0*o", digits, value & (digits == 6 ? 0177777u : 0377u));
        return text;
    }
    std::string mark() { return chance(3) ? pick({"'", "G", "C"}) : ""; }
    std::string word()
    {
        // Half the words come from this list, so that instructions with extension words turn up
        // often. In 016767 both operands have mode 6 with register 7, which makes two PC-relative
        // words. The bound 15 below must stay one less than the number of entries.
        static const unsigned kWords[] = {012706, 016767, 105767, 000167, 004767, 010102, 100375, 012767,
                                          016702, 000207, 005067, 070067, 172467, 0,      001000, 0177560};
        return octal(chance(2) ? kWords[number(15)] : static_cast<unsigned>(number(0177777)), 6);
    }
    std::string label()
    {
        return chance(3) ? pick({"START:", "LOOP:\t", "10$:", "A:: B:", "x_1:", "8A:", "MSG:", "$:", ":"}) + "\t"
                         : "";
    }
    std::string statement()
    {
        // The statement is drawn without regard to the words listed before it, so the two seldom
        // fit together. That is enough here, as the scanners need only agree with each other.
        return pick({"MOV\t#START,SP", "TSTB\tRCSR", "BPL\tWAIT", "MOV\tX,Y", "JSR\tPC,SUB", ".WORD\t1,2,3",
                     ".BYTE\t1,2", ".ASCII\t/Hi!/", ".BLKW\t2", ".EVEN", ".ODD", ".END\tSTART", ".END", ".REPT\t3",
                     ".IF\tEQ X", ".IIF\tNE X, MOV R0,R1", "X = 5", "X\t=\t177560", ". = 1000", ".=.+4", "X == 3",
                     ".ASECT", ".CSECT\tFOO", ".PSECT\tDATA", ".SAVE", ".RESTORE", "; comment", "377", "-12",
                     "RTS\tPC", ".narg\tcnt", ".TITLE\tECHO", "y = 5", ".ENDM", "CLR\t@#177776"});
    }

    // The fields behind a location: words, or bytes, as a layout writes them.
    std::string fields(bool tabs, int count)
    {
        std::string text;
        // Drawn once for the line, so all its fields have the same width. Three blanks before a
        // byte bring its three digits to the six columns of a word; with its mark and blanks a
        // field of the cross layout then takes eight columns.
        const bool bytes = chance(4);
        for (int i = 0; i < count; ++i) {
            std::string field = bytes ? octal(static_cast<unsigned>(number(0377)), 3) : word();
            std::string flag = mark();
            if (tabs)
                text += (bytes ? "   " : "") + field + (flag.empty() ? " " : flag) + "\t";
            else
                text += (bytes ? "   " : "") + field + flag + (flag.empty() ? "  " : " ");
        }
        return text;
    }

    void add_line(int n, std::vector<std::string>& made)
    {
        const unsigned location = static_cast<unsigned>(number(0777) * 2 + (chance(8) ? 1 : 0));
        char numbered[32];
        const bool cross = layout_ == Layout::kCross;
        std::snprintf(numbered, sizeof numbered, cross ? "%8d" : "%7d", n);
        std::string head = numbered;
        // The letters replace two leading blanks, which are there as long as the line number has
        // at most five digits: "Q" shortens the head to six characters, "AQ" keeps seven and
        // "ABDE" makes it nine.
        if (!cross && chance(12))
            head = pick({"Q", "U", "AQ", "ABDE"}) + head.substr(2);
        if (chance(20)) {
            made.push_back(cross ? pick({"echo.mac:4: ***ERROR Invalid addressing mode", "", "\f"})
                                 : pick({"\fECHO\tMACRO V05.05  Page 2", "Main loop", "", "DATA 2 AREAS"}));
            return;
        }
        if (cross) {
            const int kind = number(5);
            if (kind == 0) {
                // The value starts after 16 characters, just where the first field of a code line
                // does: 8 for the number, a blank, 6 for the location and a blank.
                made.push_back(head + "        " + (chance(2) ? octal(static_cast<unsigned>(number(0177777)), 6) + mark()
                                                              : std::string(6, ' ')) +
                               "                 " + label() + statement());
                return;
            }
            std::string line = head + " " + octal(location, 6) + " " + fields(false, number(3));
            // Three fields end exactly at column 40 (16 + 3 * 8), so this only pads shorter lines
            // and cuts nothing off.
            line.resize(std::max<std::size_t>(line.size(), 40), ' ');
            made.push_back(line + label() + statement());
            if (chance(5))
                made.push_back("         " + octal(location + 6, 6) + " " + fields(false, 1 + number(2)));
            return;
        }
        const bool teletype = layout_ == Layout::kTeletype;
        switch (number(6)) {
        case 0: // a value
            made.push_back(head + "\t\t" + octal(static_cast<unsigned>(number(0177777)), 6) + (chance(2) ? mark() : " ") +
                           "\t" + label() + statement());
            return;
        case 1: // a line without code
            made.push_back(head + "\t\t\t\t" + label() + statement());
            return;
        // When the mark comes out empty, the line has the same form as a location without fields,
        // so both scanners meet the ambiguous case too.
        case 2: // a word without its location (.NLIST LOC)
            made.push_back(head + "\t" + word() + (chance(2) ? mark() : " ") + "\t" + label() + statement());
            return;
        default:
            break;
        }
        const int count = teletype ? 1 : number(3);
        made.push_back(head + "\t" + octal(location, 6) + "\t" + fields(true, count) + label() + statement());
        if (teletype) {
            // Up to two words follow on lines of their own, without a location. Their number is
            // not fitted to the instruction, so there may be too few or too many.
            for (int k = number(2); k > 0; --k)
                made.push_back("\t\t" + word() + mark());
        } else if (chance(5)) {
            made.push_back(pick({"       \t", "\t", "        "}) + octal(location + 6, 6) + "\t" +
                           fields(true, 1 + number(2)));
        }
    }

    void add_noise(std::string& line)
    {
        // No line feed is among these, so a damaged text is still one line. The tab stands twice
        // and is drawn twice as often.
        static const std::string kNoise = " \t\t0123456789'GC:.=$;-+AZaz_\f\v\r\xB5";
        for (int k = number(3); k >= 0; --k) {
            // The position may be one past the last character. Inserting there appends, while
            // erasing and replacing must check for it, as they must for an empty line.
            const auto at = static_cast<std::size_t>(number(static_cast<int>(line.size())));
            const char c = kNoise[static_cast<std::size_t>(number(static_cast<int>(kNoise.size()) - 1))];
            switch (number(2)) {
            case 0:
                line.insert(at, 1, c);
                break;
            case 1:
                if (at < line.size())
                    line.erase(at, 1);
                break;
            default:
                if (at < line.size())
                    line[at] = c;
                break;
            }
        }
    }

    Layout layout_;
    std::mt19937 random_;
};

TEST(ScannerReference, OnePassScannerReadsEveryLineAsTheOldOneDid)
{
    int lines = 0;
    for (const Layout layout : {Layout::kDecWide, Layout::kTeletype, Layout::kCross}) {
        for (unsigned seed = 1; seed <= 2000; ++seed) {
            // Each pair of layout and seed gets a seed of its own: seed 5 gives 15, 16 and 17. The
            // failure message shows the 5.
            ListingMaker maker(layout, seed * 3 + static_cast<unsigned>(layout));
            // Both scanners start anew with each listing and see the same lines, so whatever they
            // keep from line to line comes from this listing alone.
            ListingScanner scanner;
            reference::ListingScanner old_scanner;
            for (const std::string& text : maker.listing(40)) {
                const std::string piece = text + "\n";
                ScannedLine line;
                reference::ScannedLine old_line;
                scanner.scan(piece, line);
                old_scanner.scan(piece, old_line);
                ASSERT_EQ(summary(line), summary(old_line)) << "seed " << seed << " line \"" << text << "\"";
                ++lines;
            }
        }
    }
    // 3 layouts * 2000 seeds * 40 calls of add_line give at least 240000 lines; far fewer would
    // mean that the loops compared next to nothing.
    EXPECT_GT(lines, 200000);
}

} // namespace
