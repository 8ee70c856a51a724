#include "image/sip_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The published SipHash-2-4 values for the key 00 01 ... 0f and the messages 00 01 ...
// of each length: every step of the rounds and of the last block is checked, since the
// table's SipHash-1-3 is the same code with fewer rounds.
TEST(SipHash, GivesThePublishedValues)
{
    const SipHashKey key{0x0706050403020100, 0x0f0e0d0c0b0a0908};
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31}, {1, 0x74f839c593dc67fd},  {7, 0xab0200f58b01d137},
        {8, 0x93f5f5799a932462}, {15, 0xa129ca6149be45e5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string message;
        for (std::size_t i = 0; i < c.length; ++i)
            message.push_back(static_cast<char>(i));
        EXPECT_EQ((sip_hash<2, 4>(message, key)), c.hash);
    }
}

} // namespace
