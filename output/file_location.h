#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "output/unique_fd.h"

// A name in an open directory. It is found from the path as given, one directory and one
// link at a time, never through an absolute name: so it works however deep the directory
// lies, and when an ancestor of the current directory may not be searched.
struct FileLocation {
    UniqueFd directory; // opened with O_PATH
    std::string name;
};

// The directory part of path, opened relative to the directory base (AT_FDCWD: the
// current one; an absolute path ignores it), and the last part as the name. Empty when
// that directory cannot be opened or the path has no last part (it ends in a slash), with
// errno saying why.
std::optional<FileLocation> location_of(int base, const std::string& path);

// Where the symbolic links at the end of path lead: the first name that is not a link,
// and its status when something is there.
struct LinkEnd {
    FileLocation location;
    int links_followed = 0;
    bool exists = false;
    struct stat status {};
};

// The kernel follows no more links than this in one path name.
constexpr int kMaxLinksFollowed = 40;

// Reads the links at the end of path one by one, each text relative to the directory of
// its link, as the kernel follows them. Empty when a directory on the way cannot be
// opened, a name cannot be looked at, or there are more than kMaxLinksFollowed links,
// with errno saying why.
// The links may change meanwhile: a caller that needs the kernel's own verdict compares
// what is found with a file the kernel opened.
std::optional<LinkEnd> follow_links(const std::string& path);

bool same_file(const struct stat& a, const struct stat& b);
