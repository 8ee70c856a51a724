#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "image/listing_line.h"
#include "image/listing_pieces.h"
#include "image/listing_reader.h"
#include "image/listing_scanner.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"
#include "output/unique_fd.h"

namespace {

// The load succeeds, but what the listing cannot tell for sure is not kept quiet. Each
// warning has its text for one word and for several.
void print_warnings(const std::string& path, const ListingReader& reader)
{
    const char* const name = path.c_str();
    if (const auto words = static_cast<unsigned>(reader.overwritten_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s stores %u word over earlier values, the first at %06lo "
                                  "(several program sections or a location set back)\n"
                                : "WARNING: Listing %s stores %u words over earlier values, the first at %06lo "
                                  "(several program sections or a location set back)\n",
                     name, words, static_cast<unsigned long>(reader.first_overwritten_address()));
    if (const auto words = static_cast<unsigned>(reader.linker_marked_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s holds %u word marked G or C, whose value only the linker knows\n"
                                : "WARNING: Listing %s holds %u words marked G or C, whose values only the linker "
                                  "knows\n",
                     name, words);
    if (const auto words = static_cast<unsigned>(reader.relocatable_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s holds %u relocatable word (marked '), whose value is right "
                                  "only if its section is linked at 0\n"
                                : "WARNING: Listing %s holds %u relocatable words (marked '), whose values are right "
                                  "only if their section is linked at 0\n",
                     name, words);
    if (const auto words = static_cast<unsigned>(reader.lacking_operand_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s lacks %u operand word of its instructions; list it with "
                                  "binary extensions (.LIST BEX)\n"
                                : "WARNING: Listing %s lacks %u operand words of its instructions; list it with "
                                  "binary extensions (.LIST BEX)\n",
                     name, words);
    if (const auto words = static_cast<unsigned>(reader.unlocated_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s shows %u word without their locations (.NLIST LOC), which are "
                                  "not loaded\n"
                                : "WARNING: Listing %s shows %u words without their locations (.NLIST LOC), which "
                                  "are not loaded\n",
                     name, words);
    if (const auto bytes = static_cast<unsigned>(reader.hidden_bytes()); bytes != 0)
        std::fprintf(stderr,
                     bytes == 1 ? "WARNING: Listing %s does not show %u byte within its program, the first at %06lo "
                                  "(file line %u); they may be code (list it with /LIST:ME and .LIST BIN, BEX) or "
                                  "padding\n"
                                : "WARNING: Listing %s does not show %u bytes within its program, the first at %06lo "
                                  "(file line %u); they may be code (list it with /LIST:ME and .LIST BIN, BEX) or "
                                  "padding\n",
                     name, bytes, static_cast<unsigned long>(reader.first_hidden_address()),
                     static_cast<unsigned>(reader.first_hidden_line()));
}

} // namespace

namespace {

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
        if (line.kind == ScannedLine::Kind::kSymbolTable)
            break;
        numbered = numbered || listing_line::is_numbered_line(listing_line::without_trailing_space(text));
        reader.read(line, pieces.file_line());
    }
    if (result == ListingPieces::Result::kFailed)
        return ReadResult::kFailed;
    return numbered ? ReadResult::kRead : ReadResult::kNoNumberedLine;
}

} // namespace

bool MemoryImage::load_macro11_listing(const std::string& path, SymbolTable* symbols,
                                       std::optional<std::int32_t>* listed_start)
{
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        std::fprintf(stderr, "ERROR: Error opening file %s", path.c_str());
        return false;
    }
    if (symbols != nullptr)
        symbols->clear();

    ListingReader reader(*this, symbols);
    switch (read_listing(file.get(), reader)) {
    case ReadResult::kFailed:
        std::fprintf(stderr, "ERROR: Error reading file %s", path.c_str());
        return false;
    case ReadResult::kNoNumberedLine:
        std::fprintf(stderr, "ERROR: File %s holds no line of a MACRO-11 listing", path.c_str());
        return false;
    case ReadResult::kRead:
        break;
    }

    print_warnings(path, reader);
    if (listed_start != nullptr)
        *listed_start = reader.listed_end();
    return true;
}
