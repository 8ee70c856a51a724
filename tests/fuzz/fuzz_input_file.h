#pragma once

// The loaders read files, so each fuzz input is written to one scratch file per process.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline std::string write_fuzz_input(const std::uint8_t* data, std::size_t size, const char* name)
{
    const std::string path = "/tmp/recmint-fuzz-" + std::to_string(getpid()) + "-" + name;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
