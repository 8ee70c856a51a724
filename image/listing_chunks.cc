/*
 * Reads a file block by block and splits it into line pieces in two stages that share one cutting
 * rule. ChunkReader puts the piece start left over from the last block in front of the new one and
 * hands out the whole pieces. ChunkTexts then walks such a chunk piece by piece; both need the
 * same max_piece, or their cuts differ.
 */
#include "image/listing_chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

ChunkBuffer::ChunkBuffer() : storage_(kCarryRoom + kBlockAlignment + kBlockSize)
{
    const auto base = reinterpret_cast<std::uintptr_t>(storage_.data());
    // Rounds up behind the carry room: a base 16 bytes past a boundary gives a block_ of 8176. It
    // stays below kCarryRoom + kBlockAlignment, so the block fits.
    const std::uintptr_t aligned = (base + kCarryRoom + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    block_ = static_cast<std::size_t>(aligned - base);
}

ChunkReader::ChunkReader(std::FILE* file, std::size_t max_piece) : file_(file), max_piece_(max_piece) {}

std::size_t ChunkReader::whole_pieces(std::string_view data) const
{
    // A piece never reaches across a line feed, so one begins behind each; behind the last
    // line feed, pieces are max_piece bytes long.
    const std::size_t newline = data.rfind('\n');
    const std::size_t lines_end = newline == std::string_view::npos ? 0 : newline + 1;
    // With max_piece 80, 200 bytes and the last line feed at index 29, this gives 30 + 160 = 190;
    // 10 bytes are carried.
    return lines_end + (data.size() - lines_end) / max_piece_ * max_piece_;
}

ChunkReader::Result ChunkReader::read(ChunkBuffer& buffer, std::string_view& chunk)
{
    if (at_end_)
        return Result::kEnd;
    char* const block = buffer.block();
    char* const begin = block - carried_.size();
    // Must precede the read, which may overwrite carried_; the ranges can overlap when the same
    // buffer is used again.
    if (!carried_.empty())
        std::memmove(begin, carried_.data(), carried_.size());
    const std::size_t read = std::fread(block, 1, ChunkBuffer::kBlockSize, file_);
    if (read == 0) {
        at_end_ = true;
        if (std::ferror(file_) != 0)
            return Result::kFailed; // the carried piece start is lost with the rest
        if (carried_.empty())
            return Result::kEnd;
        chunk = std::string_view(begin, carried_.size()); // the last line, without a line feed
        carried_ = {};
        return Result::kChunk;
    }
    const std::string_view data(begin, carried_.size() + read);
    const std::size_t whole = whole_pieces(data);
    chunk = data.substr(0, whole);
    carried_ = data.substr(whole);
    return Result::kChunk;
}

ChunkTexts::ChunkTexts(std::string_view chunk, std::size_t max_piece, std::size_t from)
    : chunk_(chunk), max_piece_(max_piece), begin_(from), nul_(first_nul(from))
{
}

std::size_t ChunkTexts::first_nul(std::size_t from) const
{
    if (from >= chunk_.size())
        return chunk_.size();
    const void* nul = std::memchr(chunk_.data() + from, '\0', chunk_.size() - from);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - chunk_.data()) : chunk_.size();
}

bool ChunkTexts::next(std::string_view& text)
{
    if (begin_ >= chunk_.size())
        return false;
    const char* const start = chunk_.data() + begin_;
    const std::size_t limit = std::min(chunk_.size() - begin_, max_piece_);
    const void* newline = std::memchr(start, '\n', limit);
    const std::size_t size = newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1
                                                : limit;
    text = std::string_view(start, std::min(size, nul_ - begin_));
    begin_ += size;
    // Keeps nul_ at or behind begin_, so the subtraction above cannot wrap; NULs inside the piece
    // just passed are skipped.
    if (nul_ < begin_)
        nul_ = first_nul(begin_);
    return true;
}
