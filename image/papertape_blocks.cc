/*
 * Folds each checksummed block into a few running flags, so the verdict on a whole file needs no
 * list of its blocks.
 */
#include "image/papertape_blocks.h"

#include "image/papertape_reader.h"

namespace {

// The object-module record types that the check looks at.
constexpr long kGsdRecord = 1;
constexpr long kEndOfGsdRecord = 2;
constexpr long kHighestRecordType = 7;

} // namespace

void PapertapeBlocks::note(std::uint64_t offset, unsigned byte_count, long load_address)
{
    const bool end_block = byte_count == kTapeHeaderBytes;
    if (blocks_ == 0)
        first_is_gsd_record_ = load_address == kGsdRecord && !end_block;
    // Tested before saw_end_block_ is updated below, so an end block never counts as following
    // itself, while a second end block does.
    if (saw_end_block_ && !first_after_end_block_)
        first_after_end_block_ = offset;
    if (end_block && load_address == kEndOfGsdRecord)
        saw_end_of_gsd_ = true;
    // End blocks count too: a single transfer address of 0 or 8 clears this for good.
    if (load_address < kGsdRecord || load_address > kHighestRecordType)
        all_are_record_types_ = false;
    saw_end_block_ = saw_end_block_ || end_block;
    ++blocks_;
}

bool PapertapeBlocks::look_like_object_module() const
{
    return first_is_gsd_record_ && saw_end_of_gsd_ && all_are_record_types_;
}
