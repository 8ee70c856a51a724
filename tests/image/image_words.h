#pragma once

// The loaded words of a memory image as an address-ordered map, so that tests compare
// whole images and a failure shows every word that differs.

#include <cstdint>
#include <map>

#include "image/memory_image.h"

namespace test_util {

using ImageWords = std::map<long, std::uint16_t>;

inline ImageWords loaded_words(const MemoryImage& memory)
{
    ImageWords words;
    for (std::size_t i = 0; i < MemoryImage::kImageCells; ++i)
        if (memory.cell(i).valid)
            words[static_cast<long>(i) * 2] = memory.cell(i).value;
    return words;
}

} // namespace test_util
