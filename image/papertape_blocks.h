#pragma once

#include <cstdint>
#include <optional>

// What the blocks of a file that were read to a right checksum tell of the file as a
// whole: whether it is an absolute-loader tape at all, and whether it goes on after an
// end block.
class PapertapeBlocks {
public:
    // Takes note of a block whose checksum was right, in the order of the file; offset is
    // that of its start byte, counted from 0.
    void note(std::uint64_t offset, unsigned byte_count, long load_address);

    bool holds_any() const { return blocks_ != 0; }
    bool saw_end_block() const { return saw_end_block_; }
    // The offset of the first block, of any kind, read after an end block.
    std::optional<std::uint64_t> first_after_end_block() const { return first_after_end_block_; }

    // An object module's records have the framing of tape blocks, with the record type
    // where a block has its load address. Its first record is a GSD record (type 1, with
    // data), a record of type 2 and no data ends the GSD, and every type is 1 to 7. A
    // tape whose every load address lies in the first eight bytes is no real program.
    bool look_like_object_module() const;

private:
    std::uint64_t blocks_ = 0;
    bool saw_end_block_ = false;
    std::optional<std::uint64_t> first_after_end_block_;
    bool first_is_gsd_record_ = false;
    bool saw_end_of_gsd_ = false;
    bool all_are_record_types_ = true;
};
