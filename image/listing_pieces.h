#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// Cuts an open listing file into the pieces that a line buffer of kPieceLimit characters
// receives: each piece ends behind a line feed or after kPieceLimit bytes, whichever comes
// first, and the last may end at the end of the file. Where the pieces fall depends on the
// bytes alone, never on how many of them one read returns. Memory stays flat however long
// the file or its lines are.
//
// The file is read into one buffer, one read at a time; the start of a piece that a read
// cut is moved to the buffer's front before the next. The pieces of what has arrived are
// handed out at once, so that a writer who keeps a pipe open is not waited for once the
// listing's symbol table section has arrived.
class ListingPieces {
public:
    static constexpr std::size_t kPieceLimit = 1023;

    enum class Result { kPiece, kEnd, kFailed };

    // fd stays the caller's.
    explicit ListingPieces(int fd);

    // The text of the next piece: up to its first NUL, as a C string in the line buffer
    // reads it. It stays valid until the next call.
    Result next(std::string_view& text)
    {
        // Inline for the usual piece: a whole line that has arrived and holds no NUL.
        const char* const begin = buffer_.get() + begin_;
        const std::size_t window = std::min(end_ - begin_, kPieceLimit);
        const void* const line_feed = searched_ == 0 ? std::memchr(begin, '\n', window) : nullptr;
        if (line_feed == nullptr)
            return next_cut(text);
        const auto size = static_cast<std::size_t>(static_cast<const char*>(line_feed) - begin) + 1;
        if (nul_ < begin_ + size)
            return next_cut(text);
        text = std::string_view(begin, size);
        file_line_ = ++line_feeds_;
        begin_ += size;
        return Result::kPiece;
    }
    // The line of the file that the piece last handed out stands in: 1 + the line feeds
    // before it.
    std::size_t file_line() const { return file_line_; }

private:
    // The next piece where the line feed has not arrived yet, or a NUL cuts the text.
    Result next_cut(std::string_view& text);
    // Reads more bytes behind the piece begun at begin_. False at the end of the file and
    // on a failed read (then failed_ is set).
    bool refill();
    // The first NUL among the bytes read at index from or behind it, or end_ when there is none.
    std::size_t first_nul(std::size_t from) const;

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0; // the bytes not handed out yet, from begin_ to end_
    std::size_t end_ = 0;
    std::size_t nul_ = 0;      // the first NUL at or behind begin_, or end_ when there is none
    std::size_t searched_ = 0; // the bytes from begin_ on that hold no line feed, as far as searched
    bool at_end_ = false;
    bool failed_ = false;
    std::size_t file_line_ = 0;
    std::size_t line_feeds_ = 0; // before the next piece
};
