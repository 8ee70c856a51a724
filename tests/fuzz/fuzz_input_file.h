#pragma once

// The loaders read files, so each fuzz input is written to one scratch file per process.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A scratch path for this process; in memory where the system has a tmpfs, which keeps
// the writer's sync cheap.
inline std::string fuzz_scratch_path(const char* name)
{
    const char* directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(directory) + "/recmint-fuzz-" + std::to_string(getpid()) + "-" + name;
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
