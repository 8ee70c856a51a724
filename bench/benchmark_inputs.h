#pragma once

#include <filesystem>
#include <string>

// The inputs of the in-process benchmarks, made from a fixed seed in a temporary
// directory that lives as long as this object: two paper tapes and one listing in DEC's
// wide layout, with LF and with CR LF line ends. No input reaches 0160000 or stores a
// word twice, so that neither the loaders nor the writer print anything.
class BenchmarkInputs {
public:
    BenchmarkInputs();
    ~BenchmarkInputs();
    BenchmarkInputs(const BenchmarkInputs&) = delete;
    BenchmarkInputs& operator=(const BenchmarkInputs&) = delete;

    // Every byte from 0 to 0157777, in blocks of 128 bytes, and an end block.
    std::string full_range_tape() const { return path("full_range.ptap"); }
    // One-word blocks at 0, 4, 8, ... up to 0157774: every word a record of its own.
    std::string every_other_word_tape() const { return path("every_other_word.ptap"); }
    // About 16,000 code lines from 001000 up to 0160000, a label on every eighth.
    std::string listing_lf() const { return path("listing_lf.lst"); }
    std::string listing_crlf() const { return path("listing_crlf.lst"); }
    // A file name in the directory for output.
    std::string output() const { return path("output.c"); }

private:
    std::string path(const char* name) const { return (directory_ / name).string(); }

    std::filesystem::path directory_;
};
