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

// The verdict on a file read whole without a damaged block. A file with no block of the
// format (text, a listing, an empty file) or one that is an object module fails, with no
// warning about it as a tape. A tape that loads is warned about when it lacks its end
// block or goes on after it.
bool accept_whole_tape(const std::string& path, const PapertapeBlocks& blocks)
{
    const char* const name = path.c_str();
    if (!blocks.holds_any()) {
        std::fprintf(stderr, "ERROR: Papertape %s holds no block of the absolute-loader format", name);
        return false;
    }
    if (blocks.look_like_object_module()) {
        std::fprintf(stderr, "ERROR: Papertape %s is an object module, not an absolute-loader tape; link it with "
                             "LINK /LDA first", name);
        return false;
    }
    if (!blocks.saw_end_block()) {
        // Every complete tape ends with an end block; a tape cut between two blocks has
        // none and would otherwise pass for a good one.
        std::fprintf(stderr, "WARNING: Papertape %s has no end block; it may be cut short\n", name);
    } else if (const auto offset = blocks.first_after_end_block()) {
        // Loaded all the same: a tape may begin with a stub that its own end block
        // starts, which returns to the loader for the rest of the tape.
        std::fprintf(stderr,
                     "WARNING: Papertape %s holds more blocks after its end block, the first at file offset %lld; "
                     "they are loaded too, and the last end block gives the entry address\n",
                     name, *offset);
    }
    return true;
}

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
    return reader.end_of_tape() && accept_whole_tape(path, reader.blocks());
}
