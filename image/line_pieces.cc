#include "image/line_pieces.h"

#include <algorithm>
#include <cstring>

LinePieces::LinePieces(std::FILE* file, std::size_t max_piece)
    : file_(file), max_piece_(max_piece), block_(kBlockSize)
{
    piece_.reserve(max_piece);
}

bool LinePieces::refill()
{
    if (at_end_)
        return false;
    begin_ = 0;
    end_ = std::fread(block_.data(), 1, block_.size(), file_);
    if (end_ == 0) {
        at_end_ = true;
        failed_ = std::ferror(file_) != 0;
        return false;
    }
    return true;
}

bool LinePieces::next(std::string_view& piece)
{
    piece_.clear();
    for (;;) {
        if (begin_ == end_ && !refill())
            break;
        const std::size_t room = max_piece_ - piece_.size();
        const std::size_t available = std::min(room, end_ - begin_);
        const char* start = block_.data() + begin_;
        const void* newline = std::memchr(start, '\n', available);
        const std::size_t taken = newline ? static_cast<const char*>(newline) - start + 1 : available;
        begin_ += taken;
        const bool complete = newline != nullptr || taken == room;
        if (complete && piece_.empty()) {
            piece = std::string_view(start, taken); // wholly inside the block: no copy
            return true;
        }
        piece_.insert(piece_.end(), start, start + taken);
        if (complete)
            break;
    }
    if (piece_.empty() || failed_)
        return false;
    piece = std::string_view(piece_.data(), piece_.size());
    return true;
}
