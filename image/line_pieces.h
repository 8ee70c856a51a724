#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// Cuts an open file into the pieces a fixed line buffer receives: each piece ends behind a
// line feed or after max_piece bytes, whichever comes first, and the last may end at the
// end of the file. The file is read as raw bytes in blocks, so memory stays flat however
// long the file or its lines are.
class LinePieces {
public:
    // The bytes read from the file at once; a piece may straddle two such blocks.
    static constexpr std::size_t kBlockSize = 1 << 16;

    LinePieces(std::FILE* file, std::size_t max_piece);

    // The next piece, valid until the following call; false at the end of the file or
    // when reading failed (see failed()).
    bool next(std::string_view& piece);
    bool failed() const { return failed_; }

private:
    bool refill();

    std::FILE* file_;
    std::size_t max_piece_;
    std::vector<char> block_;   // bytes read from the file, consumed from begin_
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::vector<char> piece_;   // a piece that straddles two blocks
    bool at_end_ = false;
    bool failed_ = false;
};
