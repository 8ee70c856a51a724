#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "image/input_look.h"

// What loading a MACRO-11 listing found: whether it failed and why, and what the listing
// cannot tell for sure, for the warnings. The loader prints nothing; the driver says it.
struct ListingReport {
    enum class Error {
        kNone,
        kCannotOpen,
        kCannotRead,
        kNoNumberedLine, // no line of the file is a listing's numbered line
    };

    Error error = Error::kNone;
    int system_error = 0;                       // kCannotOpen, kCannotRead: the errno of the failed call
    InputLook looks_like = InputLook::kNothing; // kNoNumberedLine: what the file is instead
    // As the listing reader counts them; a first address or line is meaningful only when
    // its count is not 0.
    std::size_t overwritten_words = 0;
    long first_overwritten_address = 0;
    std::size_t linker_marked_words = 0;
    std::size_t relocatable_words = 0;
    bool relocatable_program = false; // relocatable, though no word was counted so
    std::size_t error_lines = 0;      // source lines with assembler errors
    std::size_t first_error_line = 0;
    std::size_t lacking_operand_words = 0;
    std::size_t unlocated_words = 0;
    std::size_t hidden_bytes = 0;
    long first_hidden_address = 0;
    std::size_t first_hidden_line = 0;
    // The start the listing's .END names without a mark.
    std::optional<std::int32_t> listed_start;

    bool loaded() const { return error == Error::kNone; }
};
