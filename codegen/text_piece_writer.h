#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "codegen/number_text.h"

// Collects a text and hands it on in pieces of kPieceBytes, each as soon as it is full,
// so that a text of any length takes the same memory. Every piece but the last is exactly
// kPieceBytes long; the pieces joined are the text as it was appended.
class TextPieceWriter {
public:
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    // Receives each piece in turn; what it raises reaches the caller of the append or
    // finish that handed the piece on.
    using Sink = std::function<void(std::string_view)>;

    explicit TextPieceWriter(Sink sink) : sink_(std::move(sink)) {}

    void append(std::string_view text)
    {
        if (text.size() <= kPieceBytes - used_) {
            std::memcpy(piece_ + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            append_across_pieces(text);
        }
    }

    // Appends what put writes: put(out) writes at most MaxLength characters at out and
    // returns their end. Where they surely fit, put writes straight into the piece, else
    // into a copy that append splits.
    template <std::size_t MaxLength, typename Put>
    void append_formatted(Put put)
    {
        char* const at = piece_ + used_;
        if (kPieceBytes - used_ >= MaxLength) {
            used_ += static_cast<std::size_t>(put(at) - at);
        } else {
            char text[MaxLength];
            append(std::string_view(text, static_cast<std::size_t>(put(text) - text)));
        }
    }

    // Numbers as number_text.h writes them.
    void append_octal(std::uint64_t value, unsigned min_digits)
    {
        append_formatted<kNumberTextMax>([=](char* out) { return put_octal(out, value, min_digits); });
    }
    void append_decimal(std::uint64_t value, unsigned min_digits)
    {
        append_formatted<kNumberTextMax>([=](char* out) { return put_decimal(out, value, min_digits); });
    }
    void append_signed_decimal(std::int64_t value, unsigned width)
    {
        append_formatted<kNumberTextMax>([=](char* out) { return put_signed_decimal(out, value, width); });
    }
    void append_decimal_left_aligned(std::uint64_t value, unsigned width)
    {
        append_formatted<kNumberTextMax>([=](char* out) { return put_decimal_left_aligned(out, value, width); });
    }

    // Hands on the rest of the text, if any; nothing may be appended after it.
    void finish();

private:
    void append_across_pieces(std::string_view text);

    Sink sink_;
    // In the writer itself, which lives on the stack: no allocation, and a short text
    // touches only the first page of it. Not zeroed: only what was appended is handed on.
    char piece_[kPieceBytes];
    std::size_t used_ = 0; // bytes of piece_ not yet handed on
};
