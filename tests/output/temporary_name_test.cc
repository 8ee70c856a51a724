/*
 * Checks the names given to temporary files: that they have a fixed form, differ for different
 * pairs of process id and count, and follow one another within a process. The count is shared by
 * the whole process, so the tests take a name, recover its count with count_of and predict the
 * next name from that, instead of assuming where the count stands.
 */
#include "output/temporary_name.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <set>
#include <string>

#include "output/output_file.h"
#include "test_util.h"

namespace {

// The id takes 22 bits and the count 19. Together they stay below 2^41, about 2.20e12, which is
// less than 36^8, about 2.82e12, the number of values eight base-36 digits can hold.
constexpr std::uint32_t kHighestProcessId = (1U << 22) - 1;
constexpr std::uint32_t kHighestCount = (1U << 19) - 1;

TEST(TemporaryName, HasTheDocumentedForm)
{
    const struct {
        std::uint32_t process_id;
        std::uint32_t count;
        const char* expected;
    } cases[] = {
        {0, 0, ".recmint-00000000.tmp"},
        {0, 35, ".recmint-0000000z.tmp"},
        {1, 0, ".recmint-0000b8jk.tmp"}, // 2^19 in base 36
        // The highest pair still fits in eight digits.
        {kHighestProcessId, kHighestCount, ".recmint-s27to3cv.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.process_id) + " " + std::to_string(c.count));
        EXPECT_STREQ(temporary_name(c.process_id, c.count).c_str(), c.expected);
    }
}

TEST(TemporaryName, NoTwoPairsShareAName)
{
    // Neighbouring ids and counts, and the ends of both ranges.
    std::set<std::string> names;
    int pairs = 0;
    // The ends matter because id 0 with the highest count is number 524287 and id 1 with count 0
    // is 524288, so a count one too high would take the next id's name.
    for (const std::uint32_t id : {0U, 1U, 2U, 36U, 12345U, kHighestProcessId - 1, kHighestProcessId})
        for (const std::uint32_t count : {0U, 1U, 2U, 35U, 36U, kHighestCount - 1, kHighestCount}) {
            names.insert(temporary_name(id, count).c_str());
            ++pairs;
        }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(pairs));
}

// The count that this process's name was made with.
std::uint32_t count_of(const std::string& name)
{
    const auto process_id = static_cast<std::uint32_t>(getpid());
    std::uint32_t count = 0;
    // Tries the counts from 0 upwards. A name that matches none of them ends the search at
    // kHighestCount.
    while (count < kHighestCount && name != temporary_name(process_id, count).c_str())
        ++count;
    return count;
}

TEST(TemporaryName, NextNamesAreThisProcessesInTurn)
{
    const std::string first = next_temporary_name().c_str();
    const std::string second = next_temporary_name().c_str();
    EXPECT_STREQ(temporary_name(static_cast<std::uint32_t>(getpid()), count_of(first) + 1).c_str(), second.c_str());
}

TEST(TemporaryName, ANameTakenByAFileLeftBehindIsPassedOver)
{
    test_util::TempDir dir;
    // The name the next commit tries first, taken by a file an earlier run left.
    const std::uint32_t next = count_of(next_temporary_name().c_str()) + 1;
    const std::string taken = temporary_name(static_cast<std::uint32_t>(getpid()), next).c_str();
    test_util::write_file(dir / taken, "left behind\n");

    OutputFile file((dir / "out.c").string());
    file.write("new\n");
    file.commit();
    EXPECT_EQ(test_util::read_file(dir / "out.c"), "new\n");
    EXPECT_EQ(test_util::read_file(dir / taken), "left behind\n");
    // The listing is sorted, and the leading dot puts the taken name before "out.c".
    EXPECT_EQ(dir.listing(), taken + "\nout.c\n");
}

} // namespace
