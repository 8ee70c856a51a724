/*
 * Cuts a file into lines, or into pieces of max_piece bytes where a line is longer, as views into
 * one buffer. Blocks are read at one aligned place, and the unfinished rest of the previous block
 * moves just in front of it, so a line across two blocks is contiguous. A view holds only until
 * the next call, which may move or overwrite its bytes.
 */
#include "image/line_pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

LinePieces::LinePieces(std::FILE* file, std::size_t max_piece)
    : file_(file), max_piece_(max_piece), buffer_(max_piece + kBlockAlignment + kBlockSize)
{
    const auto base = reinterpret_cast<std::uintptr_t>(buffer_.data());
    // Rounding up after adding max_piece keeps room for the carried bytes: base 8000, max_piece
    // 100 and alignment 4096 give 8192, so the block starts at offset 192.
    const std::uintptr_t aligned = (base + max_piece + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    block_ = static_cast<std::size_t>(aligned - base);
    begin_ = end_ = nul_ = block_;
}

std::size_t LinePieces::first_nul(std::size_t from) const
{
    const void* nul = std::memchr(buffer_.data() + from, '\0', end_ - from);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.data()) : end_;
}

// Reads the next block behind the bytes not yet taken, which are fewer than a piece and
// move to just in front of the block first.
bool LinePieces::refill()
{
    if (at_end_)
        return false;
    const std::size_t carried = end_ - begin_;
    const std::size_t carried_begin = block_ - carried;
    std::memmove(buffer_.data() + carried_begin, buffer_.data() + begin_, carried);
    // Without a NUL, nul_ equalled end_ and now lands on block_, the new end_.
    nul_ = nul_ - begin_ + carried_begin;
    begin_ = carried_begin;
    end_ = block_;
    const std::size_t read = std::fread(buffer_.data() + block_, 1, kBlockSize, file_);
    if (read == 0) {
        at_end_ = true;
        failed_ = std::ferror(file_) != 0;
        return false;
    }
    // Tested before end_ grows, or that "none" position would pass for a NUL found.
    const bool carried_nul = nul_ < end_;
    end_ += read;
    if (!carried_nul)
        nul_ = first_nul(block_);
    return true;
}

void LinePieces::take(std::size_t size, std::string_view& piece)
{
    piece = std::string_view(buffer_.data() + begin_, size);
    // "AB", NUL, "C" and a line feed make a piece of five with two characters of text.
    text_size_ = std::min(size, nul_ - begin_);
    begin_ += size;
    if (nul_ < begin_)
        nul_ = first_nul(begin_);
}

bool LinePieces::next(std::string_view& piece)
{
    for (;;) {
        const std::size_t available = end_ - begin_;
        const char* start = buffer_.data() + begin_;
        if (const void* newline = std::memchr(start, '\n', std::min(available, max_piece_))) {
            take(static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1, piece);
            return true;
        }
        if (available >= max_piece_) {
            take(max_piece_, piece);
            return true;
        }
        if (!refill()) {
            // After a read error the carried rest is dropped, not returned as a last line.
            if (failed_ || available == 0)
                return false;
            take(available, piece); // the last line, without a line feed
            return true;
        }
    }
}

bool LinePieces::next_text(std::string_view& text)
{
    if (!next(text))
        return false;
    text = text.substr(0, text_size_);
    return true;
}
