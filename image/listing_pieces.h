#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// Cuts an open listing file into the pieces that a line buffer of kPieceLimit characters
// receives: each piece ends behind a line feed or after kPieceLimit bytes, whichever comes
// first, and the last may end at the end of the file. Where the pieces fall depends on the
// bytes alone, never on how many of them one read returns. Memory stays flat however long
// the file or its lines are.
//
// A regular file is read in whole blocks. A pipe, FIFO or device gets one read at a time, and
// its pieces are handed out as soon as they are complete, so that a writer who keeps the
// stream open is not waited for once the listing's symbol table section has arrived.
class ListingPieces {
public:
    static constexpr std::size_t kPieceLimit = 1023;

    enum class Result { kPiece, kEnd, kFailed };

    // fd stays the caller's.
    explicit ListingPieces(int fd);
    ~ListingPieces();
    ListingPieces(const ListingPieces&) = delete;
    ListingPieces& operator=(const ListingPieces&) = delete;

    // The text of the next piece: up to its first NUL, as a C string in the line buffer
    // reads it. It stays valid until the next call.
    Result next(std::string_view& text);
    // The line of the file that the piece last handed out stands in: 1 + the line feeds
    // before it.
    std::size_t file_line() const { return file_line_; }

private:
    // Reads more bytes behind the piece begun at next_. False at the end of the file and
    // on a failed read (then failed_ is set).
    bool refill();
    std::size_t first_nul(std::size_t from) const;
    // Marks the line feeds of the block just read in line_feed_bits_.
    void mark_line_feeds();
    // The first line feed among the size bytes from begin_ on, or nullptr.
    const char* find_line_feed(std::size_t size) const;

    int fd_;
    std::unique_ptr<char[]> storage_;
    // A bit for each byte from the page in front of the block on: set for a line feed.
    std::unique_ptr<std::uint64_t[]> line_feed_bits_;
    char* block_ = nullptr;  // where blocks are read to, page-aligned, with room before it
    char* begin_ = nullptr;  // the bytes not handed out yet, from begin_ to end_
    char* end_ = nullptr;
    char* nul_ = nullptr;    // the first NUL at or behind begin_, or end_ when there is none
    bool at_end_ = false;
    bool failed_ = false;
    std::size_t file_line_ = 0;
    std::size_t line_feeds_ = 0; // before the next piece
};
