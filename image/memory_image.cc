#include "image/memory_image.h"

#include <algorithm>
#include <bit>
#include <new>

std::unique_ptr<std::uint16_t[], MemoryImage::FreeValues> MemoryImage::zeroed_values()
{
    auto* const values = static_cast<std::uint16_t*>(std::calloc(kImageCells, sizeof(std::uint16_t)));
    if (values == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<std::uint16_t[], FreeValues>(values);
}

void MemoryImage::clear() { valid_.fill(0); }

void MemoryImage::store_word(long address, std::uint16_t word)
{
    if (!holds_address(address))
        return;
    const std::size_t index = cell_index(address);
    values_[index] = word;
    mark_valid(index);
}

void MemoryImage::store_byte(long address, std::uint8_t byte)
{
    if (!holds_address(address))
        return;
    const std::size_t index = cell_index(address);
    std::uint16_t& value = values_[index];
    if (address & 1)
        value = static_cast<std::uint16_t>((value & 0x00FF) | (byte << 8));
    else
        value = static_cast<std::uint16_t>((value & 0xFF00) | byte);
    mark_valid(index);
}

void MemoryImage::store_bytes(long address, std::span<const std::uint8_t> bytes)
{
    if (address < 0) {
        const auto below = static_cast<std::size_t>(-address);
        if (below >= bytes.size())
            return;
        bytes = bytes.subspan(below);
        address = 0;
    }
    if (!holds_address(address))
        return;
    bytes = bytes.first(std::min(bytes.size(), static_cast<std::size_t>(kHighestAddress + 1 - address)));
    if (bytes.empty())
        return;
    // A byte at an odd address shares its word with the byte before it; whole words
    // between the ends are stored at once.
    if (address & 1) {
        store_byte(address++, bytes.front());
        bytes = bytes.subspan(1);
    }
    std::size_t index = cell_index(address);
    for (; bytes.size() >= 2; bytes = bytes.subspan(2), ++index) {
        values_[index] = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        mark_valid(index);
    }
    if (!bytes.empty())
        store_byte(static_cast<long>(index) * 2, bytes.front());
}

bool MemoryImage::holds_any_cell() const
{
    return std::ranges::any_of(valid_, [](FlagWord flags) { return flags != 0; });
}

std::size_t MemoryImage::count_valid_from(std::size_t index) const
{
    if (index >= kImageCells)
        return 0;
    std::size_t word = index / kFlagsPerWord;
    // The flags below index in its own flag word do not count.
    std::size_t count = static_cast<std::size_t>(std::popcount(valid_[word] >> (index % kFlagsPerWord)));
    while (++word < valid_.size())
        count += static_cast<std::size_t>(std::popcount(valid_[word]));
    return count;
}

std::size_t MemoryImage::find_flag(std::size_t from, std::size_t end, bool valid) const
{
    end = std::min(end, kImageCells);
    while (from < end) {
        // The flags from `from` on, a set bit for each cell of the kind looked for.
        const FlagWord flags = (valid ? valid_[from / kFlagsPerWord] : ~valid_[from / kFlagsPerWord]) >>
                               (from % kFlagsPerWord);
        if (flags != 0)
            return std::min(end, from + static_cast<std::size_t>(std::countr_zero(flags)));
        from += kFlagsPerWord - from % kFlagsPerWord;
    }
    return end;
}
