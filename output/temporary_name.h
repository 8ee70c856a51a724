#pragma once

#include <cstdint>

// A name for a temporary file beside the output file: ".recmint-", eight letters or
// digits, ".tmp". Short and of fixed length, so that any name the output file may have
// fits beside it.
struct TemporaryName {
    static constexpr char kPrefix[] = ".recmint-";
    static constexpr char kSuffix[] = ".tmp";
    static constexpr int kDigits = 8;

    char text[sizeof kPrefix - 1 + kDigits + sizeof kSuffix] = {};
    const char* c_str() const { return text; }
};

// The name made from a process id and a count: different for every pair with an id
// below 2^22 (the kernel's highest) and a count below 2^19, so runs at the same time
// never pick the same name, and a name left by an earlier run clashes at most once per
// count.
TemporaryName temporary_name(std::uint32_t process_id, std::uint32_t count);

// This process's next name: its id and one more than the count of names asked for so
// far. A caller whose name is taken asks again.
TemporaryName next_temporary_name();
