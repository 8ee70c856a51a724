/*
 * Splits text that overflows the buffer into full pieces for the sink, then flushes the remainder.
 */
#include "codegen/text_piece_writer.h"

#include <algorithm>

void TextPieceWriter::append_across_pieces(std::string_view text)
{
    // A piece filled exactly as text runs out stays buffered until more text or finish hands it
    // on.
    while (!text.empty()) {
        if (used_ == kPieceBytes) {
            sink_(std::string_view(piece_, used_));
            used_ = 0;
        }
        const std::size_t taken = std::min(text.size(), kPieceBytes - used_);
        std::memcpy(piece_ + used_, text.data(), taken);
        used_ += taken;
        text.remove_prefix(taken);
    }
}

void TextPieceWriter::finish()
{
    if (used_ != 0)
        sink_(std::string_view(piece_, used_));
    used_ = 0;
}
