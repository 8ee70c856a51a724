#pragma once

#include <cstddef>

#include "image/memory_image.h"

namespace image_compare {

// Byte address of the first cell in which the two images differ, in flag or value;
// -1 when they are equal.
inline long first_difference(const MemoryImage& actual, const MemoryImage& expected)
{
    for (std::size_t index = 0; index < MemoryImage::kImageCells; ++index) {
        const MemoryCell& a = actual.cell(index);
        const MemoryCell& e = expected.cell(index);
        if (a.valid != e.valid || a.value != e.value)
            return static_cast<long>(index * 2);
    }
    return -1;
}

} // namespace image_compare
