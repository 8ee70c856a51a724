#include "image/memory_image.h"

void MemoryImage::clear()
{
    for (MemoryCell& cell : cells)
        cell.valid = false;
}

void MemoryImage::store_word(long address, std::uint16_t word)
{
    if (!holds_address(address))
        return;
    MemoryCell& cell = cells[static_cast<std::size_t>(address) >> 1];
    cell.value = word;
    cell.valid = true;
}

void MemoryImage::store_byte(long address, std::uint8_t byte)
{
    if (!holds_address(address))
        return;
    MemoryCell& cell = cells[static_cast<std::size_t>(address) >> 1];
    if (address & 1)
        cell.value = static_cast<std::uint16_t>((cell.value & 0x00FF) | (byte << 8));
    else
        cell.value = static_cast<std::uint16_t>((cell.value & 0xFF00) | byte);
    cell.valid = true;
}
