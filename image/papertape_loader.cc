#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "image/memory_image.h"
#include "image/papertape_reader.h"
#include "image/symbol_table.h"

namespace {

// On the stack, and small enough to stay within the pages that the rest of a run uses
// there anyway: a larger one costs a small tape a page fault more, which takes longer
// than the few more reads of a large tape.
constexpr std::size_t kReadChunkBytes = 8 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The verdict on a file read whole without a damaged block. A file with no block of the
// format (text, a listing, an empty file) or one that is an object module fails, with no
// warning about it as a tape. A tape that loads is warned about when it lacks its end
// block or goes on after it.
void judge_whole_tape(const PapertapeBlocks& blocks, TapeReport& report)
{
    if (!blocks.holds_any()) {
        report.error = TapeReport::Error::kNoBlock;
        return;
    }
    if (blocks.look_like_object_module()) {
        report.error = TapeReport::Error::kObjectModule;
        return;
    }
    // Every complete tape ends with an end block; a tape cut between two blocks has none
    // and would otherwise pass for a good one. Blocks after an end block are loaded all
    // the same: a tape may begin with a stub that its own end block starts, which returns
    // to the loader for the rest of the tape.
    report.lacks_end_block = !blocks.saw_end_block();
    if (!report.lacks_end_block)
        report.first_block_after_end = blocks.first_after_end_block();
}

InputLook look_at_tape_start(std::span<const std::uint8_t> start, bool whole_file)
{
    // A scratch image: the bytes are read as a tape would be, and nothing of them is kept.
    MemoryImage scratch;
    PapertapeReader reader(scratch, nullptr);
    if (!reader.feed(start))
        return InputLook::kNothing;
    const PapertapeBlocks& blocks = reader.blocks();
    if (!blocks.holds_any())
        return InputLook::kNothing;
    if (blocks.look_like_object_module())
        return InputLook::kObjectModule;
    // Read whole, the file must end as a tape does; read in part, it may be cut anywhere.
    TapeReport verdict;
    if (whole_file && reader.end_of_tape(verdict) != TapeReport::Error::kNone)
        return InputLook::kNothing;
    return InputLook::kTape;
}

} // namespace

InputLook look_as_tape(int fd)
{
    std::uint8_t start[kInputLookBytes];
    const ssize_t got = ::pread(fd, start, sizeof start, 0);
    if (got <= 0)
        return InputLook::kNothing;
    const auto size = static_cast<std::size_t>(got);
    try {
        return look_at_tape_start(std::span<const std::uint8_t>(start, size), size < sizeof start);
    } catch (const std::bad_alloc&) {
        return InputLook::kNothing; // the error it would add to is said all the same
    }
}

TapeReport MemoryImage::load_papertape(const std::string& path, SymbolTable* symbols,
                                       const MisSizedBlockSink& mis_sized)
{
    TapeReport report;
    // Binary mode: a tape is raw bytes, and no line end may be translated.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        report.error = TapeReport::Error::kCannotOpen;
        report.system_error = errno;
        return report;
    }
    if (symbols != nullptr)
        symbols->clear();

    // The chunks are read straight into a buffer of our own: stdio's would be one more
    // allocation, and asking the file for its block size one more system call.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    PapertapeReader reader(*this, symbols, mis_sized);
    // On the stack, and not zeroed first: only what fread fills is read, and a tape of a
    // few bytes touches one page of it.
    std::uint8_t chunk[kReadChunkBytes];
    int read_error = 0;
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(chunk, 1, kReadChunkBytes, file.get());
        read_error = errno; // before the reader's work can change it
        if (!reader.feed(std::span<const std::uint8_t>(chunk, got))) {
            report.error = TapeReport::Error::kBadChecksum;
            report.checksum_sum = reader.checksum_sum();
            return report;
        }
        if (got < kReadChunkBytes)
            break;
    }
    // A short read is either the end of the file or a failure (a directory, an I/O
    // error); a failure must not pass for a short tape.
    if (std::ferror(file.get())) {
        report.error = TapeReport::Error::kCannotRead;
        report.system_error = read_error != 0 ? read_error : EIO;
        return report;
    }
    report.error = reader.end_of_tape(report);
    if (report.loaded())
        judge_whole_tape(reader.blocks(), report);
    if (report.error == TapeReport::Error::kNoBlock)
        report.looks_like = look_as_listing(fileno(file.get()));
    return report;
}
