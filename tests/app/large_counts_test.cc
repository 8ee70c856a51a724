// The listing's counts are kept and printed whole past 32 bits: hidden bytes that add up to
// 2^32 and a little more, from a listing of about 650 kB, through the whole program.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/run_program.h"
#include "test_util.h"

namespace {

// Gaps of 0777776 bytes, from a line at 000000 to one at 0777776, then one more of last
// bytes: an absolute program whose hidden bytes add up to full_gaps * 0777776 + last.
std::string gaps_listing(std::uint64_t full_gaps, unsigned last)
{
    std::string text = test_util::kAbsoluteSection;
    char line[64];
    for (std::uint64_t k = 0; k < full_gaps; ++k)
        text += "       2 000000\n       3 777776\n";
    std::snprintf(line, sizeof line, "       2 000000\n       3 %06o\n", last);
    return text + line;
}

TEST(LargeCounts, HiddenBytesPast2To32AreCountedWhole)
{
    constexpr std::uint64_t kGap = 0777776;
    constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;
    const std::uint64_t full_gaps = k2To32 / kGap; // 16384
    const auto last = static_cast<unsigned>(k2To32 - full_gaps * kGap);
    const struct {
        unsigned last;
        const char* count;
    } cases[] = {
        {last, "4294967296"},     // exactly 2^32: cut to 32 bits it would be 0, and no warning
        {last + 6, "4294967302"}, // 2^32 + 6: cut, "6 bytes"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        test_util::TempDir dir;
        test_util::write_file(dir / "gaps.lst", gaps_listing(full_gaps, c.last));
        const auto result =
            run_program::run({"-ml", "gaps.lst", "-cs", "out.c", "-cid", "x", "-ea", "1"}, {dir.path(), {}});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.err.find(std::string("does not show ") + c.count + " bytes within its program"),
                  std::string::npos)
            << result.err;
    }
}

} // namespace
