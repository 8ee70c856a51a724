#include <cstdio>
#include <memory>

#include "image/memory_image.h"
#include "image/papertape_reader.h"
#include "image/symbol_table.h"

namespace {

// Large enough that a 16 MB tape takes a few hundred reads.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool MemoryImage::load_papertape(const std::string& path, SymbolTable* symbols)
{
    // Binary mode: a tape is raw bytes, and no line end may be translated.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        std::fprintf(stderr, "ERROR: Error opening file %s for read", path.c_str());
        return false;
    }
    if (symbols != nullptr)
        symbols->clear();

    PapertapeReader reader(*this, symbols);
    // Not zeroed first: only what fread fills is read.
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunkBytes);
    for (;;) {
        const std::size_t got = std::fread(chunk.get(), 1, kReadChunkBytes, file.get());
        if (!reader.feed(std::span<const std::uint8_t>(chunk.get(), got)))
            return false;
        if (got < kReadChunkBytes)
            break;
    }
    // A short read is either the end of the file or a failure (a directory, an I/O
    // error); a failure must not pass for a short tape.
    if (std::ferror(file.get())) {
        std::fprintf(stderr, "ERROR: Error reading file %s", path.c_str());
        return false;
    }
    if (!reader.end_of_tape())
        return false;
    // Every complete tape ends with an end block; a tape cut between two blocks has none
    // and would otherwise pass for a good one.
    if (!reader.saw_end_block())
        std::fprintf(stderr, "WARNING: Papertape %s has no end block; it may be cut short\n", path.c_str());
    return true;
}
