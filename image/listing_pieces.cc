#include "image/listing_pieces.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/listing_line.h"

namespace {

// The bytes one read asks for at most; a piece carried over takes less than half of them.
constexpr std::size_t kBufferSize = std::size_t{1} << 16;
static_assert(ListingPieces::kPieceLimit < kBufferSize / 2);

} // namespace

ListingPieces::ListingPieces(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

std::size_t ListingPieces::first_nul(std::size_t from) const
{
    const void* nul = from < end_ ? std::memchr(buffer_.get() + from, '\0', end_ - from) : nullptr;
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer_.get()) : end_;
}

bool ListingPieces::refill()
{
    const std::size_t carried = end_ - begin_;
    if (begin_ != 0)
        std::memmove(buffer_.get(), buffer_.get() + begin_, carried);
    const bool nul_carried = nul_ < end_;
    nul_ -= begin_;
    begin_ = 0;
    end_ = carried;
    ssize_t got = 0;
    do
        got = ::read(fd_, buffer_.get() + end_, kBufferSize - end_);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        at_end_ = true;
        failed_ = got < 0;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    if (!nul_carried)
        nul_ = first_nul(carried);
    return true;
}

ListingPieces::Result ListingPieces::next_cut(std::string_view& text)
{
    for (;;) {
        const char* const begin = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        // The bytes searched before, for a piece a read cut, hold no line feed.
        const std::size_t window = std::min(available, kPieceLimit);
        const auto* const line_feed =
            window > searched_ ? static_cast<const char*>(std::memchr(begin + searched_, '\n', window - searched_))
                               : nullptr;
        std::size_t size = 0;
        if (line_feed != nullptr) {
            size = static_cast<std::size_t>(line_feed - begin) + 1;
        } else if (available >= kPieceLimit || (at_end_ && available != 0)) {
            size = std::min(available, kPieceLimit);
        } else if (at_end_) {
            return failed_ ? Result::kFailed : Result::kEnd;
        } else {
            // A piece that begins with the title of the symbol table section ends the reading
            // whatever follows it: it is handed out at once rather than waited for.
            const std::string_view begun(begin, nul_ - begin_);
            if (begun.size() >= listing_line::kSymbolTableTitle.size() && listing_line::starts_symbol_table(begun)) {
                text = begun;
                file_line_ = 1 + line_feeds_;
                begin_ = nul_ = end_;
                at_end_ = true;
                return Result::kPiece;
            }
            searched_ = available;
            if (!refill() && failed_)
                return Result::kFailed; // the start of a piece is lost with the rest
            continue;
        }
        text = std::string_view(begin, std::min(size, nul_ - begin_));
        file_line_ = 1 + line_feeds_;
        if (line_feed != nullptr)
            ++line_feeds_;
        begin_ += size;
        searched_ = 0;
        if (nul_ < begin_)
            nul_ = first_nul(begin_);
        return Result::kPiece;
    }
}
