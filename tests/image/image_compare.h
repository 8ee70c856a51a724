#pragma once

// Comparisons of whole memory images for the loader tests: as an address-ordered map of
// the loaded words, so that a failure shows every word that differs, or, for images too
// large to print, as the first address at which two images differ.

#include <cstddef>
#include <cstdint>
#include <map>

#include "image/memory_image.h"

namespace image_compare {

using ImageWords = std::map<long, std::uint16_t>;

inline ImageWords loaded_words(const MemoryImage& memory)
{
    ImageWords words;
    for (std::size_t i = 0; i < MemoryImage::kImageCells; ++i)
        if (memory.cell(i).valid)
            words[static_cast<long>(i) * 2] = memory.cell(i).value;
    return words;
}

// Byte address of the first cell in which the two images differ, in flag or value;
// -1 when they are equal.
inline long first_difference(const MemoryImage& actual, const MemoryImage& expected)
{
    for (std::size_t index = 0; index < MemoryImage::kImageCells; ++index) {
        const MemoryCell a = actual.cell(index);
        const MemoryCell e = expected.cell(index);
        if (a.valid != e.valid || a.value != e.value)
            return static_cast<long>(index * 2);
    }
    return -1;
}

} // namespace image_compare
