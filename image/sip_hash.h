#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

// SipHash, a hash of byte strings under a 128-bit secret key. Without the key nobody can
// choose texts that collide, so a hash table of texts read from a file keeps its speed
// whatever the file holds. BlockRounds and FinalRounds are the rounds per 8-byte block
// and at the end: sip_hash<2, 4> is SipHash-2-4, sip_hash<1, 3> the faster SipHash-1-3.
struct SipHashKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

namespace sip_hash_detail {

struct State {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    template <int Rounds>
    void absorb(std::uint64_t block)
    {
        v3 ^= block;
        for (int i = 0; i < Rounds; ++i)
            round();
        v0 ^= block;
    }
};

// Up to 8 bytes as one little-endian number, whatever the host's byte order.
inline std::uint64_t little_endian(const char* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return value;
}

} // namespace sip_hash_detail

template <int BlockRounds, int FinalRounds>
std::uint64_t sip_hash(std::string_view bytes, SipHashKey key)
{
    constexpr std::size_t kBlockBytes = 8;
    sip_hash_detail::State state{key.k0 ^ 0x736f6d6570736575, key.k1 ^ 0x646f72616e646f6d,
                                 key.k0 ^ 0x6c7967656e657261, key.k1 ^ 0x7465646279746573};
    const std::size_t whole = bytes.size() - bytes.size() % kBlockBytes;
    for (std::size_t at = 0; at < whole; at += kBlockBytes)
        state.absorb<BlockRounds>(sip_hash_detail::little_endian(bytes.data() + at, kBlockBytes));
    // The last block holds the bytes left over and, in its top byte, the length.
    const std::uint64_t last = sip_hash_detail::little_endian(bytes.data() + whole, bytes.size() - whole) |
                               (std::uint64_t{bytes.size()} << 56);
    state.absorb<BlockRounds>(last);
    state.v2 ^= 0xff;
    for (int i = 0; i < FinalRounds; ++i)
        state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}
