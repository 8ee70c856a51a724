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

// The line feeds of a block are marked in a bitmap, a bit to a byte, as soon as it is read:
// in a few steps for each 64 bytes, none of which depends on where the lines end. A line's
// end is then taken from the bitmap without a step that does, as nearly always. Room
// behind a block for the last 64 bytes marked at once, and words of the bitmap behind the
// block's last one.
constexpr std::size_t kMarkedAtOnce = 64;
constexpr std::size_t kSearchSlack = kMarkedAtOnce;
constexpr std::size_t kBitmapWords = (kPage + kBlockSize + kSearchSlack) / kMarkedAtOnce + 3;

// The line feeds among the 64 bytes from text on, a bit for each.
std::uint64_t line_feeds_of(const char* text)
{
#if defined(__SSE2__)
    const __m128i line_feeds = _mm_set1_epi8('\n');
    const auto line_feeds_at = [&](std::size_t at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, line_feeds)));
        return std::uint64_t{found};
    };
    return line_feeds_at(0) | line_feeds_at(16) << 16 | line_feeds_at(32) << 32 | line_feeds_at(48) << 48;
#else
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kMarkedAtOnce; ++k)
        bits |= std::uint64_t{text[k] == '\n'} << k;
    return bits;
#endif
}

} // namespace

ListingPieces::ListingPieces(int fd)
    : fd_(fd), storage_(new char[2 * kPage + kBlockSize + kSearchSlack]),
      line_feed_bits_(new std::uint64_t[kBitmapWords]())
{
    const auto base = reinterpret_cast<std::uintptr_t>(storage_.get());
    const std::uintptr_t aligned = (base + 2 * kPage - 1) / kPage * kPage;
    block_ = storage_.get() + (aligned - base);
    begin_ = end_ = nul_ = block_;
    std::memset(end_, 0, kSearchSlack);
}

void ListingPieces::mark_line_feeds()
{
    // The page in front of the block holds the start of a piece carried over, which has no
    // line feed: its words stay 0.
    const char* const marked_from = block_ - kPage;
    const std::size_t first = kPage / kMarkedAtOnce;
    const std::size_t end = first + (static_cast<std::size_t>(end_ - block_) + kMarkedAtOnce - 1) / kMarkedAtOnce;
    for (std::size_t word = first; word < end; ++word)
        line_feed_bits_[word] = line_feeds_of(marked_from + word * kMarkedAtOnce);
    for (std::size_t word = end; word < end + 3; ++word)
        line_feed_bits_[word] = 0; // read by find_line_feed, which looks up to three words ahead
}

const char* ListingPieces::find_line_feed(std::size_t size) const
{
    const auto at = static_cast<std::size_t>(begin_ - (block_ - kPage));
    std::size_t word = at / kMarkedAtOnce;
    const std::size_t shift = at % kMarkedAtOnce;
    // The first line feed in the rest of this word, or in one of the two that follow it,
    // chosen without a branch; 64 where a word holds none.
    const auto first_in = [](std::uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)); };
    const std::size_t in_this = first_in(line_feed_bits_[word] >> shift);
    const std::size_t in_next = first_in(line_feed_bits_[word + 1]);
    const std::size_t in_third = first_in(line_feed_bits_[word + 2]);
    const std::size_t rest = kMarkedAtOnce - shift;
    std::size_t offset = in_this < kMarkedAtOnce   ? in_this
                         : in_next < kMarkedAtOnce ? rest + in_next
                                                   : rest + kMarkedAtOnce + in_third;
    if (offset == rest + 2 * kMarkedAtOnce) { // none in the three words: a long line
        for (word += 3; offset < size && line_feed_bits_[word] == 0; ++word)
            offset += kMarkedAtOnce;
        if (offset < size)
            offset += first_in(line_feed_bits_[word]);
    }
    return offset < size ? begin_ + offset : nullptr;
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
    std::memset(end_, 0, kSearchSlack); // marked with the block, never handed out
    mark_line_feeds();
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
        const char* const newline = find_line_feed(std::min(available, kPieceLimit));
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
