/*
 * Checks how follow_links takes a path through symbolic links to its end: the open directory that
 * holds the end, the name in it, the number of links followed and whether anything is there. One
 * table holds paths that have an end, the other paths that have none. Each case first builds its
 * files and links in a temporary directory, then asks for the path below it.
 */
#include "output/file_location.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using test_util::TempDir;
using test_util::write_file;

// Compares what the descriptor and the path lead to, not their spelling, so a directory reached
// through a link matches its real path. If either cannot be examined the answer is false.
bool same_directory(int fd, const fs::path& expected)
{
    struct stat open_one {};
    struct stat named {};
    return fstat(fd, &open_one) == 0 && stat(expected.c_str(), &named) == 0 && same_file(open_one, named);
}

// The links of a path are read as the kernel reads them: each text relative to the
// directory that holds its link, wherever the path started.
TEST(FileLocation, LinksLeadWhereTheKernelFollowsThem)
{
    const struct {
        const char* name;
        std::function<void(const TempDir&)> set_up;
        std::string path;          // below the test's directory
        std::string end_directory; // where the end lies, below the test's directory
        std::string end_name;
        int links;
        bool exists;
    } cases[] = {
        {"a plain file", [](const TempDir& dir) { write_file(dir / "out.c", ""); }, "out.c", "", "out.c", 0, true},
        {"a name not there yet", [](const TempDir&) {}, "new.c", "", "new.c", 0, false},
        {"a link's text is read from its own directory, not from where the path started",
         [](const TempDir& dir) {
             fs::create_directories(dir / "a" / "b");
             write_file(dir / "a" / "b" / "t.c", "");
             // Read from the test's directory this text would mean b/t.c, which does not exist;
             // only from a does it reach the file.
             fs::create_symlink("b/t.c", dir / "a" / "link.c");
         },
         "a/link.c", "a/b", "t.c", 1, true},
        {"a chain through parent directories and an absolute link",
         [](const TempDir& dir) {
             fs::create_directories(dir / "x");
             fs::create_directories(dir / "y");
             fs::create_symlink("../y/second", dir / "x" / "first");
             // The last target is never created: a link to a missing name still has an end, with
             // exists false.
             fs::create_symlink((dir / "z.c").string(), dir / "y" / "second");
         },
         "x/first", "", "z.c", 2, false},
        {"a link through a linked directory",
         [](const TempDir& dir) {
             fs::create_directories(dir / "real");
             fs::create_directory_symlink("real", dir / "alias");
             // Two symbolic links lie on this way but one is counted: alias is passed as a
             // directory, not followed as the end.
             fs::create_symlink("alias/made.c", dir / "link.c");
         },
         "link.c", "real", "made.c", 1, false},
        {"as many links as the kernel follows",
         [](const TempDir& dir) {
             for (int k = 0; k < kMaxLinksFollowed; ++k)
                 fs::create_symlink(test_util::numbered("l", k + 1), dir / test_util::numbered("l", k));
         },
         "l0", "", test_util::numbered("l", kMaxLinksFollowed), kMaxLinksFollowed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.set_up(dir);
        const auto end = follow_links((dir / c.path).string());
        // The lines below dereference the result, so a missing one must end the test here.
        ASSERT_TRUE(end.has_value());
        // An empty end_directory stands for the test's directory itself, since joining it adds
        // only a slash.
        EXPECT_TRUE(same_directory(end->location.directory.get(), dir / c.end_directory));
        EXPECT_EQ(end->location.name, c.end_name);
        EXPECT_EQ(end->links_followed, c.links);
        EXPECT_EQ(end->exists, c.exists);
    }
}

// A missing last name is still an end, but a directory that cannot be opened or a path without a
// last name is not.
TEST(FileLocation, NoEndWhereTheWayCannotBeFollowed)
{
    const struct {
        const char* name;
        std::function<void(const TempDir&)> set_up;
        std::string path;
    } cases[] = {
        {"a loop", [](const TempDir& dir) { fs::create_symlink("self", dir / "self"); }, "self"},
        {"one link more than the kernel follows",
         [](const TempDir& dir) {
             // The <= makes one link more than the longest chain above: with a limit of 2 it would
             // create l0, l1 and l2, three links.
             for (int k = 0; k <= kMaxLinksFollowed; ++k)
                 fs::create_symlink(test_util::numbered("l", k + 1), dir / test_util::numbered("l", k));
         },
         "l0"},
        {"a missing directory", [](const TempDir&) {}, "no/out.c"},
        {"a link into a missing directory", [](const TempDir& dir) { fs::create_symlink("no/x.c", dir / "l"); }, "l"},
        {"a file where a directory should be", [](const TempDir& dir) { write_file(dir / "f", ""); }, "f/out.c"},
        {"a path that ends in a slash", [](const TempDir&) {}, "out/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.set_up(dir);
        EXPECT_FALSE(follow_links((dir / c.path).string()).has_value());
    }
}

} // namespace
