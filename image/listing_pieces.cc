#include "image/listing_pieces.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/listing_line.h"

namespace {

// The bytes read at once.
constexpr std::size_t kBlockSize = std::size_t{1} << 16;
// Each block is read to an address that is a multiple of this: the system copies into whole
// pages much faster than into a buffer that begins anywhere. The start of a piece that a
// block cut is moved in front of the next block, into the page before it.
constexpr std::size_t kPage = 4096;
static_assert(ListingPieces::kPieceLimit < kPage);

// The line feed search compares 16 bytes at once, four times a round: room behind a block
// for the last round's bytes.
constexpr std::size_t kSearchStep = 16;
constexpr std::size_t kSearchRound = 4 * kSearchStep;
constexpr std::size_t kSearchSlack = kSearchRound;

// The first line feed among the size bytes from text on, or nullptr; the 64 bytes from
// any of them on must be readable. Sixteen bytes are compared at once, with the vector
// instructions every x86-64 processor has: a line is passed in a few steps, and in the
// same steps on every such processor. The end is tested once a round.
const char* find_line_feed(const char* text, std::size_t size)
{
#if defined(__SSE2__)
    const __m128i line_feeds = _mm_set1_epi8('\n');
    const auto line_feeds_at = [&](std::size_t at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feeds)));
    };
    const auto found_at = [&](std::size_t at, unsigned found) -> const char* {
        const std::size_t index = at + static_cast<std::size_t>(std::countr_zero(found));
        return index < size ? text + index : nullptr;
    };
    for (std::size_t at = 0; at < size; at += kSearchRound) {
        if (const unsigned found = line_feeds_at(at); found != 0)
            return found_at(at, found);
        if (const unsigned found = line_feeds_at(at + kSearchStep); found != 0)
            return found_at(at + kSearchStep, found);
        if (const unsigned found = line_feeds_at(at + 2 * kSearchStep); found != 0)
            return found_at(at + 2 * kSearchStep, found);
        if (const unsigned found = line_feeds_at(at + 3 * kSearchStep); found != 0)
            return found_at(at + 3 * kSearchStep, found);
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(text, '\n', size));
#endif
}

} // namespace

ListingPieces::ListingPieces(int fd) : fd_(fd), storage_(new char[2 * kPage + kBlockSize + kSearchSlack])
{
    const auto base = reinterpret_cast<std::uintptr_t>(storage_.get());
    const std::uintptr_t aligned = (base + 2 * kPage - 1) / kPage * kPage;
    block_ = storage_.get() + (aligned - base);
    begin_ = end_ = nul_ = block_;
    std::memset(end_, 0, kSearchSlack);
}

ListingPieces::~ListingPieces() = default;

std::size_t ListingPieces::first_nul(std::size_t from) const
{
    const auto size = static_cast<std::size_t>(end_ - begin_);
    if (from >= size)
        return size;
    const void* nul = std::memchr(begin_ + from, '\0', size - from);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - begin_) : size;
}

bool ListingPieces::refill()
{
    const auto carried = static_cast<std::size_t>(end_ - begin_);
    char* const front = block_ - carried;
    if (carried != 0)
        std::memmove(front, begin_, carried);
    ssize_t got = 0;
    do
        got = ::read(fd_, block_, kBlockSize);
    while (got < 0 && errno == EINTR);
    begin_ = front;
    end_ = block_ + (got > 0 ? got : 0);
    std::memset(end_, 0, kSearchSlack); // read by the line feed search, never handed out
    if (got <= 0) {
        at_end_ = true;
        failed_ = got < 0;
        return false;
    }
    nul_ = begin_ + first_nul(0);
    return true;
}

ListingPieces::Result ListingPieces::next(std::string_view& text)
{
    for (;;) {
        const auto available = static_cast<std::size_t>(end_ - begin_);
        const char* const newline = find_line_feed(begin_, std::min(available, kPieceLimit));
        std::size_t size = 0;
        if (newline != nullptr) {
            size = static_cast<std::size_t>(newline - begin_) + 1;
        } else if (available >= kPieceLimit || (at_end_ && available != 0)) {
            size = std::min(available, kPieceLimit);
        } else if (at_end_) {
            return failed_ ? Result::kFailed : Result::kEnd;
        } else {
            // A piece that begins with the title of the symbol table section ends the reading
            // whatever follows it: it is handed out at once rather than waited for.
            const std::string_view begun(begin_, static_cast<std::size_t>(nul_ - begin_));
            if (begun.size() >= listing_line::kSymbolTableTitle.size() && listing_line::starts_symbol_table(begun)) {
                text = begun;
                file_line_ = 1 + line_feeds_;
                begin_ = end_;
                at_end_ = true;
                return Result::kPiece;
            }
            if (!refill() && failed_)
                return Result::kFailed; // the start of a piece is lost with the rest
            continue;
        }
        text = std::string_view(begin_, std::min(size, static_cast<std::size_t>(nul_ - begin_)));
        file_line_ = 1 + line_feeds_;
        line_feeds_ += newline != nullptr ? 1 : 0;
        begin_ += size;
        if (nul_ < begin_)
            nul_ = begin_ + first_nul(0);
        return Result::kPiece;
    }
}
