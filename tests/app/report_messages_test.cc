// The texts the program prints of what the loaders and the writer found: counts are
// taken whole, however large, the form for one only for exactly one, and the warnings
// come in their order.

#include "app/report_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>

namespace {

// Beyond 32 bits; kept in 32 bits it would read as 1.
constexpr std::uint64_t kLargeCount = (std::uint64_t{1} << 32) + 1;

// A value of one in each count field makes every warning appear together in its singular form ("1
// word", "it may be"), so a single string comparison checks wording and order. A new warning in
// the listing report has to be added here at its place in the sequence.
TEST(ReportMessages, ListingWarningsInOrderWithTheirFormsForOne)
{
    ListingReport report;
    report.overwritten_words = 1;
    // The literal is octal and the text shows it as six octal digits without a prefix, 777776.
    report.first_overwritten_address = 0777776;
    report.linker_marked_words = 1;
    report.relocatable_words = 1;
    report.lacking_operand_words = 1;
    report.unlocated_words = 1;
    report.hidden_bytes = 1;
    // 01005 has fewer than six octal digits and comes out padded, as 001005. The file line in the
    // same warning is a plain decimal number.
    report.first_hidden_address = 01005;
    report.first_hidden_line = 5;
    EXPECT_EQ(listing_report_text("p.lst", report),
              "WARNING: Listing p.lst stores 1 word over earlier values, the first at 777776 (several program "
              "sections or a location set back)\n"
              "WARNING: Listing p.lst holds 1 word marked G or C, whose value only the linker knows\n"
              "WARNING: Listing p.lst holds 1 relocatable word (marked '), whose value is right only if its section "
              "is linked at 0\n"
              "WARNING: Listing p.lst lacks 1 operand word of its instructions; list it with binary extensions "
              "(.LIST BEX)\n"
              "WARNING: Listing p.lst shows 1 word without its location (.NLIST LOC), which is not loaded\n"
              "WARNING: Listing p.lst does not show 1 byte within its program, the first at 001005 (file line 5); "
              "it may be code (list it with /LIST:ME and .LIST BIN, BEX) or padding\n");
    // A default report gives an empty text, so a clean listing prints nothing, not even a line
    // end.
    EXPECT_EQ(listing_report_text("p.lst", ListingReport{}), "");
}

TEST(ReportMessages, CountsBeyond32BitsArePrintedWhole)
{
    ListingReport listing;
    // The count is 4294967297. Cut to 32 bits it would be 1, which would change the number and
    // also pick the singular form, so the plural wording here guards the choice as well as the
    // printing.
    listing.unlocated_words = kLargeCount;
    listing.hidden_bytes = kLargeCount;
    listing.first_hidden_address = 01000;
    // One more than the count, so the expected text, 4294967298, also shows that the file line is
    // not mixed up with the number of hidden bytes.
    listing.first_hidden_line = kLargeCount + 1;
    EXPECT_EQ(listing_report_text("p.lst", listing),
              "WARNING: Listing p.lst shows 4294967297 words without their locations (.NLIST LOC), which are not "
              "loaded\n"
              "WARNING: Listing p.lst does not show 4294967297 bytes within its program, the first at 001000 (file "
              "line 4294967298); they may be code (list it with /LIST:ME and .LIST BIN, BEX) or padding\n");

    // The first member, left empty, does not suppress the warning: the count alone brings it out.
    // The limit in the text is 56k because 0160000 is 57344, or 56 * 1024.
    EXPECT_EQ(write_plan_text(WritePlan{{}, kLargeCount}),
              "WARNING: 4294967297 words at 0160000 and above are not written, only the first 56k are loaded\n");

    // No error is set here, so the report counts as a loaded tape and the text is a warning with a
    // line end. A non-zero offset is what marks a block behind the end block.
    TapeReport tape;
    tape.first_block_after_end = kLargeCount;
    EXPECT_EQ(tape_report_text("t.ptap", tape),
              "WARNING: Papertape t.ptap holds more blocks after its end block, the first at file offset "
              "4294967297; they are loaded too, and the last end block gives the entry address\n");
    // With an error set, the same function returns one ERROR text without a line end, and the
    // offset comes from the field that belongs to this error.
    TapeReport cut;
    cut.error = TapeReport::Error::kEndsInsideBlock;
    cut.cut_block_offset = kLargeCount;
    EXPECT_EQ(tape_report_text("t.ptap", cut), "ERROR: Papertape ends inside the block at file offset 4294967297");
    // Unlike the text of a failed tape, this one carries its own line end. The address is printed
    // in octal, 0177777 as 177777, and the file offset in decimal and whole.
    EXPECT_EQ(mis_sized_block_text({0177777, 5, kLargeCount}),
              "ERROR: Skipping mis-sized block with addr = 177777, size=5, file offset=4294967297\n");
}

// A loader's reason has no line end: the driver's block behind it begins with one.
TEST(ReportMessages, ReasonsForFailingHaveNoLineEnd)
{
    const struct {
        ListingReport::Error error;
        const char* text;
    } listings[] = {
        {ListingReport::Error::kCannotOpen, "ERROR: Error opening file p: Permission denied"},
        {ListingReport::Error::kCannotRead, "ERROR: Error reading file p: Permission denied"},
        {ListingReport::Error::kNoNumberedLine, "ERROR: File p holds no line of a MACRO-11 listing"},
    };
    for (const auto& c : listings) {
        ListingReport report;
        report.error = c.error;
        // The system error is set in every case, but only the open and read failures show it, as
        // "Permission denied". The case without a numbered line proves that the other reason
        // ignores it.
        report.system_error = EACCES;
        report.unlocated_words = 3; // not said for a listing that failed
        EXPECT_EQ(listing_report_text("p", report), c.text);
    }

    const struct {
        TapeReport::Error error;
        const char* text;
    } tapes[] = {
        {TapeReport::Error::kCannotOpen, "ERROR: Error opening file p for read: Permission denied"},
        {TapeReport::Error::kCannotRead, "ERROR: Error reading file p: Permission denied"},
        {TapeReport::Error::kBadChecksum, "ERROR: Papertape Checksum error chksum = 0A"},
        {TapeReport::Error::kMisSizedBlock, ""}, // each block had its line as it was read
        {TapeReport::Error::kNoBlock, "ERROR: Papertape p holds no block of the absolute-loader format"},
        {TapeReport::Error::kObjectModule,
         "ERROR: Papertape p is an object module, not an absolute-loader tape; link it with LINK /LDA first"},
    };
    // Every case gets the same filled report and differs only in its error, so a text that picked
    // up a field belonging to another error would fail the comparison.
    for (const auto& c : tapes) {
        TapeReport report;
        report.error = c.error;
        report.system_error = EACCES;
        // Octal 012 is 10, which the checksum text shows as two upper-case hexadecimal digits, 0A.
        // The literal's base differs from the printed one.
        report.checksum_sum = 012;
        report.lacks_end_block = true; // not said for a tape that failed
        EXPECT_EQ(tape_report_text("p", report), c.text);
    }
}

} // namespace

// A refused -cid keeps the text that scripts match and says why behind it, each reason
// its own.
TEST(ReportMessages, RefusedIdentifiersSayWhy)
{
    const std::string kept = "Identifier \"n\" for generated C-struct is not a valid C identifier: ";
    const std::string advice = "; choose another identifier";
    // The set drops equal texts. Since the beginning and the end are the same for all of them, two
    // texts can differ only in the reason between.
    std::set<std::string> reasons;
    for (const IdentifierVerdict verdict :
         {IdentifierVerdict::kNotAnIdentifier, IdentifierVerdict::kReserved, IdentifierVerdict::kInterruptHandler,
          IdentifierVerdict::kKeyword, IdentifierVerdict::kHeaderName, IdentifierVerdict::kCoreFunction}) {
        const std::string text = refused_identifier_text("n", verdict);
        EXPECT_TRUE(text.starts_with(kept)) << text;
        EXPECT_TRUE(text.ends_with(advice)) << text;
        reasons.insert(text);
    }
    // Six verdicts go in, so six texts must remain; two verdicts sharing a reason would leave
    // five. A verdict added to the loop raises this number too.
    EXPECT_EQ(reasons.size(), 6U);
}

// A file given the wrong option is named for what it looks like, behind today's text.
TEST(ReportMessages, TheWrongKindOfInputSaysWhatItLooksLike)
{
    // This is the whole text when nothing was recognized. The other cases only append to it, so
    // the first part stays the same whatever the file looks like.
    const std::string no_line = "ERROR: File p holds no line of a MACRO-11 listing";
    const struct {
        InputLook look;
        std::string text;
    } listings[] = {
        {InputLook::kNothing, no_line},
        {InputLook::kTape, no_line + "; it looks like a paper tape: give it with -pt"},
        {InputLook::kObjectModule,
         no_line + "; it looks like an object module: link it with LINK /LDA, then give the tape with -pt"},
    };
    for (const auto& c : listings) {
        ListingReport report;
        report.error = ListingReport::Error::kNoNumberedLine;
        // The guess is a field of its own beside the error: the error chooses the sentence, the
        // guess chooses the advice behind it.
        report.looks_like = c.look;
        EXPECT_EQ(listing_report_text("p", report), c.text);
    }

    // The opposite mistake, a listing given as a tape: the advice names the other option, -ml
    // instead of -pt.
    TapeReport tape;
    tape.error = TapeReport::Error::kNoBlock;
    tape.looks_like = InputLook::kListing;
    EXPECT_EQ(tape_report_text("p", tape),
              "ERROR: Papertape p holds no block of the absolute-loader format; it looks like a listing: give it "
              "with -ml");
}
