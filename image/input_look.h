#pragma once

// What a file that failed as one kind of input looks like instead, so that the error can
// name the option that takes it. Judged from the file's start only (its first
// kInputLookBytes as a tape, its first kInputLookLines as a listing), so that the second
// read of a file that failed stays small however large the file is.
enum class InputLook {
    kNothing,      // none of the kinds below, or the file cannot be read again
    kListing,      // a numbered line shows a location and a word
    kTape,         // the tape loader would take it
    kObjectModule, // the records of an object module, in the framing of tape blocks
};

inline constexpr unsigned kInputLookBytes = 64 * 1024;
inline constexpr unsigned kInputLookLines = 2048; // a listing's contents may come first

// The look of the open file fd as a tape (kTape, kObjectModule or kNothing), read from
// its start. Defined beside the tape loader.
InputLook look_as_tape(int fd);
// Whether the open file fd, read from its start, looks like a listing (kListing or
// kNothing). Defined beside the listing loader.
InputLook look_as_listing(int fd);
