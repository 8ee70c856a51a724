/*
 * Loads an assembler listing into a memory image, and tells from a file's first pieces whether it
 * looks like a listing. Both paths cut the descriptor's bytes into pieces and scan each into one
 * reused line record. The load also passes each record to a reader, which stores words and labels
 * and keeps the counts that are copied into the report at the end. Pieces must go through in file
 * order, since an instruction's operand words may follow on later lines.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "image/listing_line.h"
#include "image/listing_pieces.h"
#include "image/listing_reader.h"
#include "image/listing_scanner.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"
#include "output/unique_fd.h"

namespace {

// The load succeeds, but what the listing cannot tell for sure is not kept quiet: the
// report carries it to the driver's warnings.
void report_doubts(const ListingReader& reader, ListingReport& report)
{
    report.overwritten_words = reader.overwritten_words();
    report.first_overwritten_address = reader.first_overwritten_address();
    report.linker_marked_words = reader.linker_marked_words();
    report.relocatable_words = reader.relocatable_words();
    report.relocatable_program = reader.relocatable_program();
    report.error_lines = reader.error_lines();
    report.first_error_line = reader.first_error_line();
    // Includes what the last instruction still lacks, so the count is final only once reading has
    // ended.
    report.lacking_operand_words = reader.lacking_operand_words();
    report.unlocated_words = reader.unlocated_words();
    report.hidden_bytes = reader.hidden_bytes();
    report.first_hidden_address = reader.first_hidden_address();
    report.first_hidden_line = reader.first_hidden_line();
    report.listed_start = reader.listed_end();
}

enum class ReadResult { kRead, kFailed, kNoNumberedLine };

// Scans and stores the listing piece by piece, up to its end or its symbol table section.
ReadResult read_listing(int fd, ListingReader& reader)
{
    ListingPieces pieces(fd);
    ListingScanner scanner;
    ScannedLine line;
    std::string_view text;
    // Every layout numbers its lines; a file without a numbered line is no listing.
    bool numbered = false;
    ListingPieces::Result result{};
    while ((result = pieces.next(text)) == ListingPieces::Result::kPiece) {
        scanner.scan(text, line);
        // Leaves result at kPiece, so stopping here counts as a successful read, and the title
        // itself never sets numbered.
        if (line.kind == ScannedLine::Kind::kSymbolTable)
            break;
        numbered = numbered || listing_line::is_numbered_line(listing_line::without_trailing_space(text));
        reader.read(line, pieces.file_line());
    }
    if (result == ListingPieces::Result::kFailed)
        return ReadResult::kFailed; // errno still holds the read's
    return numbered ? ReadResult::kRead : ReadResult::kNoNumberedLine;
}

InputLook look_at_listing_start(int fd)
{
    ListingPieces pieces(fd);
    ListingScanner scanner;
    ScannedLine line;
    std::string_view text;
    // The limit counts pieces, not lines: a line of 3000 bytes takes three of them (1023 + 1023 +
    // 954).
    for (unsigned lines = 0; lines < kInputLookLines && pieces.next(text) == ListingPieces::Result::kPiece; ++lines) {
        scanner.scan(text, line);
        if (line.kind == ScannedLine::Kind::kSymbolTable)
            break;
        // A location alone is not enough; at least one field must be listed behind it.
        if (line.kind == ScannedLine::Kind::kCodeLine && line.field_count != 0)
            return InputLook::kListing;
    }
    return InputLook::kNothing;
}

} // namespace

InputLook look_as_listing(int fd)
{
    // Looking starts from the first byte wherever the offset stood; a pipe cannot seek, so it
    // gives kNothing.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return InputLook::kNothing;
    try {
        return look_at_listing_start(fd);
    } catch (const std::bad_alloc&) {
        return InputLook::kNothing; // the error it would add to is said all the same
    }
}

ListingReport MemoryImage::load_macro11_listing(const std::string& path, SymbolTable* symbols)
{
    ListingReport report;
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        report.error = ListingReport::Error::kCannotOpen;
        report.system_error = errno;
        return report;
    }
    // Cleared only once the file is open: a failed open leaves the caller's symbols as they were.
    if (symbols != nullptr)
        symbols->clear();

    ListingReader reader(*this, symbols);
    switch (read_listing(file.get(), reader)) {
    case ReadResult::kFailed:
        // Words stored before the failure stay in the image, and the report carries no doubts
        // about them.
        report.error = ListingReport::Error::kCannotRead;
        report.system_error = errno != 0 ? errno : EIO;
        return report;
    case ReadResult::kNoNumberedLine:
        report.error = ListingReport::Error::kNoNumberedLine;
        report.looks_like = look_as_tape(file.get());
        return report;
    case ReadResult::kRead:
        break;
    }

    report_doubts(reader, report);
    return report;
}
