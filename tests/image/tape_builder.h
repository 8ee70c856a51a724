#pragma once

// Builders of absolute-loader paper tape bytes for the tape tests.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace tape_builder {

using Bytes = std::vector<std::uint8_t>;

// The six header bytes of a block with this byte count and load address.
inline Bytes header(unsigned byte_count, unsigned address)
{
    return {001,
            000,
            static_cast<std::uint8_t>(byte_count),
            static_cast<std::uint8_t>(byte_count >> 8),
            static_cast<std::uint8_t>(address),
            static_cast<std::uint8_t>(address >> 8)};
}

// A block's header and data followed by the checksum byte that makes the block sum to 0,
// plus checksum_error (so a nonzero value gives a block whose sum is that value).
inline Bytes block(unsigned address, const Bytes& data, std::uint8_t checksum_error = 0)
{
    Bytes bytes = header(static_cast<unsigned>(6 + data.size()), address);
    // Appended byte by byte: g++ 12 in a Release build takes vector::insert of an empty
    // range after the six header bytes for an out-of-bounds copy (-Warray-bounds).
    std::ranges::copy(data, std::back_inserter(bytes));
    unsigned sum = 0;
    for (std::uint8_t byte : bytes)
        sum += byte;
    bytes.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF) + checksum_error));
    return bytes;
}

inline Bytes end_block(unsigned transfer_address) { return block(transfer_address, {}); }

inline Bytes nulls(std::size_t count) { return Bytes(count, 0); }

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes first(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// Writes the tape's bytes as the file at path.
inline void write_tape(const std::filesystem::path& path, const Bytes& tape)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(tape.data()), static_cast<std::streamsize>(tape.size()));
}

} // namespace tape_builder
