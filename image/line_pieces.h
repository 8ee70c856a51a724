#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// Cuts an open file into the pieces a fixed line buffer receives: each piece ends behind a
// line feed or after max_piece bytes, whichever comes first, and the last may end at the
// end of the file. The file is read as raw bytes in blocks, so memory stays flat however
// long the file or its lines are; pieces are views into the block, and only the start of a
// piece that straddles two blocks is copied, to just in front of the next block.
class LinePieces {
public:
    // The bytes read from the file at once.
    static constexpr std::size_t kBlockSize = 1 << 16;
    // Each block is read to an address that is a multiple of this: the system copies into
    // whole pages much faster than into a buffer that begins anywhere.
    static constexpr std::size_t kBlockAlignment = 4096;

    LinePieces(std::FILE* file, std::size_t max_piece);

    // The next piece, valid until the following call; false at the end of the file or
    // when reading failed (see failed()).
    bool next(std::string_view& piece);
    // The same, up to the piece's first NUL, where a C string in the line buffer ends. The
    // NULs are searched once per block, not per piece.
    bool next_text(std::string_view& text);
    bool failed() const { return failed_; }

private:
    bool refill();
    void take(std::size_t size, std::string_view& piece);
    std::size_t first_nul(std::size_t from) const;

    std::FILE* file_;
    std::size_t max_piece_;
    std::vector<char> buffer_; // room for a carried piece start, then the block read behind it
    std::size_t block_ = 0;    // where blocks are read to: aligned, with room for a piece in front
    std::size_t begin_ = 0;    // the next piece starts here
    std::size_t end_ = 0;      // the bytes read end here
    std::size_t nul_ = 0;      // the first NUL at or behind begin_, or end_ when there is none
    std::size_t text_size_ = 0; // of the last piece, up to its first NUL
    bool at_end_ = false;
    bool failed_ = false;
};
