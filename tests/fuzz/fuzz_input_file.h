#pragma once

// The loaders read files, so each fuzz input is written to one scratch file per process.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A scratch path for this process: in RECMINT_FUZZ_SCRATCH when set (run_all.sh points it
// at a directory it removes afterwards), else in memory where the system has a tmpfs.
inline std::string fuzz_scratch_path(const char* name)
{
    std::string directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    if (const char* scratch = std::getenv("RECMINT_FUZZ_SCRATCH"))
        directory = scratch;
    return directory + "/recmint-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline std::string write_fuzz_input(const std::uint8_t* data, std::size_t size, const char* name)
{
    const std::string path = fuzz_scratch_path(name);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
