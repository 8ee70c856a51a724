#include "image/memory_image.h"

#include <algorithm>
#include <bit>
#include <new>

std::unique_ptr<MemoryImage::Cells, MemoryImage::FreeCells> MemoryImage::zeroed_cells()
{
    auto* const cells = static_cast<Cells*>(std::calloc(1, sizeof(Cells)));
    if (cells == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<Cells, FreeCells>(cells);
}

void MemoryImage::clear()
{
    std::fill_n(cells_->used_words, std::size(cells_->used_words), FlagWord{0});
    std::fill_n(cells_->valid, kFlagWords, FlagWord{0});
}

void MemoryImage::store_bytes(long address, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    if (!holds_address(address) || !holds_address(address + static_cast<long>(bytes.size()) - 1)) {
        // Partly or wholly outside the space: store_byte drops what is outside.
        for (const std::uint8_t byte : bytes)
            store_byte(address++, byte);
        return;
    }
    // A byte at an odd address shares its word with the byte before it; whole words
    // between the ends are stored at once.
    if (address & 1) {
        store_byte(address++, bytes.front());
        bytes = bytes.subspan(1);
    }
    const std::size_t first = cell_index(address);
    const std::size_t words = bytes.size() / 2;
    std::uint16_t* const values = &cells_->values[first];
    for (std::size_t k = 0; k < words; ++k)
        values[k] = static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    mark_valid_range(first, first + words);
    if (bytes.size() % 2 != 0)
        store_byte(static_cast<long>(first + words) * 2, bytes.back());
}

void MemoryImage::mark_valid_range(std::size_t first, std::size_t end)
{
    while (first < end) {
        const std::size_t in_word = first % kFlagsPerWord;
        const std::size_t count = std::min(kFlagsPerWord - in_word, end - first);
        const FlagWord run = count == kFlagsPerWord ? ~FlagWord{0} : (FlagWord{1} << count) - 1;
        const std::size_t word = first / kFlagsPerWord;
        cells_->valid[word] |= run << in_word;
        cells_->used_words[word / kFlagsPerWord] |= flag_bit(word);
        first += count;
    }
}

std::size_t MemoryImage::next_used_word(std::size_t word) const
{
    while (word < kFlagWords) {
        const FlagWord used = cells_->used_words[word / kFlagsPerWord] >> (word % kFlagsPerWord);
        if (used != 0)
            return word + static_cast<std::size_t>(std::countr_zero(used));
        word += kFlagsPerWord - word % kFlagsPerWord;
    }
    return kFlagWords;
}

bool MemoryImage::holds_any_cell() const { return next_used_word(0) < kFlagWords; }

std::size_t MemoryImage::count_valid_from(std::size_t index) const
{
    if (index >= kImageCells)
        return 0;
    std::size_t word = index / kFlagsPerWord;
    // The flags below index in its own flag word do not count.
    const FlagWord from_index = cells_->valid[word] >> (index % kFlagsPerWord);
    // A popcount without the instruction for it is a dozen steps, and a library call:
    // only the words that hold a flag are counted.
    std::size_t count = from_index != 0 ? static_cast<std::size_t>(std::popcount(from_index)) : 0;
    while ((word = next_used_word(word + 1)) < kFlagWords)
        count += static_cast<std::size_t>(std::popcount(cells_->valid[word]));
    return count;
}

std::size_t MemoryImage::find_flag(std::size_t from, std::size_t end, bool valid) const
{
    end = std::min(end, kImageCells);
    while (from < end) {
        // The flags from `from` on, a set bit for each cell of the kind looked for.
        const FlagWord flags = (valid ? cells_->valid[from / kFlagsPerWord] : ~cells_->valid[from / kFlagsPerWord]) >>
                               (from % kFlagsPerWord);
        if (flags != 0)
            return std::min(end, from + static_cast<std::size_t>(std::countr_zero(flags)));
        from += kFlagsPerWord - from % kFlagsPerWord;
        // Past the empty words in one step.
        if (valid && from < end)
            from = std::min(end, next_used_word(from / kFlagsPerWord) * kFlagsPerWord);
    }
    return end;
}
