#pragma once

#include <filesystem>
#include <string>

// The inputs of the in-process benchmarks, made from a fixed seed in a temporary
// directory that lives as long as this object: two paper tapes, and one program's listing
// in each of the three layouts, written by the benchmark's own generator (bench_inputs.py,
// run by the Python interpreter found at the build). No input reaches 0160000 or stores a
// word twice, so that neither the loaders nor the writer print anything.
class BenchmarkInputs {
public:
    // The layouts' names, as listing() takes them.
    static constexpr const char* kListingLayouts[] = {"wide", "teletype", "cross"};

    BenchmarkInputs();
    ~BenchmarkInputs();
    BenchmarkInputs(const BenchmarkInputs&) = delete;
    BenchmarkInputs& operator=(const BenchmarkInputs&) = delete;

    // Every byte from 0 to 0157777, in blocks of 128 bytes, and an end block.
    std::string full_range_tape() const { return path("full_range.ptap"); }
    // One-word blocks at 0, 4, 8, ... up to 0157774: every word a record of its own.
    std::string every_other_word_tape() const { return path("every_other_word.ptap"); }
    // About 1 MB of listing in one of kListingLayouts.
    std::string listing(const std::string& layout) const;
    // A file name in the directory for output.
    std::string output() const { return path("output.c"); }

private:
    std::string path(const char* name) const { return (directory_ / name).string(); }

    std::filesystem::path directory_;
};
