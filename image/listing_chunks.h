#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

// Storage that one chunk of a file is read into: room for the carried start of a line
// piece, then a block read from the file.
class ChunkBuffer {
public:
    // The bytes read from the file at once.
    static constexpr std::size_t kBlockSize = 1 << 16;
    // Each block is read to an address that is a multiple of this: the system copies into
    // whole pages much faster than into a buffer that begins anywhere.
    static constexpr std::size_t kBlockAlignment = 4096;
    // The longest start of a piece that can be carried in front of a block.
    static constexpr std::size_t kCarryRoom = kBlockAlignment;

    ChunkBuffer();

    char* block() { return storage_.data() + block_; }

private:
    std::vector<char> storage_;
    std::size_t block_ = 0; // where the aligned block begins, kCarryRoom or more into storage_
};

// Cuts an open file into chunks of the pieces that a fixed line buffer receives: each piece
// ends behind a line feed or after max_piece bytes, whichever comes first, and the last may
// end at the end of the file. A chunk holds whole pieces only; the start of a piece that a
// block cuts is carried to the front of the next chunk. Memory stays flat however long the
// file or its lines are.
class ChunkReader {
public:
    enum class Result { kChunk, kEnd, kFailed };

    // max_piece is at most ChunkBuffer::kCarryRoom.
    ChunkReader(std::FILE* file, std::size_t max_piece);

    // Reads the next chunk into buffer. The chunk (a view into buffer, possibly empty) stays
    // valid until buffer is read into again; the carried piece start is taken from the
    // buffer of the previous chunk, which must not have been read into since.
    Result read(ChunkBuffer& buffer, std::string_view& chunk);

private:
    // The length of the whole pieces that data begins with, data beginning with a piece.
    std::size_t whole_pieces(std::string_view data) const;

    std::FILE* file_;
    std::size_t max_piece_;
    std::string_view carried_; // the start of a piece, behind the previous chunk
    bool at_end_ = false;
};

// The pieces of a chunk from index from on (see ChunkReader), each up to its first NUL, as
// a C string in the line buffer reads it. The NULs are searched once per chunk, not per piece.
class ChunkTexts {
public:
    ChunkTexts(std::string_view chunk, std::size_t max_piece, std::size_t from = 0);

    // The next piece's text; false behind the last piece.
    bool next(std::string_view& text);
    // Where the next piece begins.
    std::size_t position() const { return begin_; }

private:
    std::size_t first_nul(std::size_t from) const;

    std::string_view chunk_;
    std::size_t max_piece_;
    std::size_t begin_;
    std::size_t nul_; // the first NUL at or behind begin_, or the chunk's size when there is none
};
