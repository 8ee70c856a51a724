#include "output/file_location.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

std::optional<FileLocation> location_of(int base, const std::string& path)
{
    // The name is what follows the last slash; the directory is what precedes it, the
    // root for a name right after the first slash, and the current one without a slash.
    const std::string::size_type slash = path.rfind('/');
    FileLocation location;
    location.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (location.name.empty()) {
        errno = EISDIR; // as the kernel says of a file to create whose path ends in a slash
        return std::nullopt;
    }
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    location.directory.reset(openat(base, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!location.directory)
        return std::nullopt;
    return location;
}

std::optional<LinkEnd> follow_links(const std::string& path)
{
    std::optional<FileLocation> location = location_of(AT_FDCWD, path);
    for (int links = 0; location && links <= kMaxLinksFollowed; ++links) {
        LinkEnd end;
        end.links_followed = links;
        if (fstatat(location->directory.get(), location->name.c_str(), &end.status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return std::nullopt;
            end.location = std::move(*location);
            return end;
        }
        if (!S_ISLNK(end.status.st_mode)) {
            end.exists = true;
            end.location = std::move(*location);
            return end;
        }
        char text[PATH_MAX];
        const ssize_t length = readlinkat(location->directory.get(), location->name.c_str(), text, sizeof text);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) {
            if (length > 0)
                errno = ENAMETOOLONG;
            return std::nullopt;
        }
        location = location_of(location->directory.get(), std::string(text, static_cast<std::size_t>(length)));
    }
    // A chain longer than the kernel follows.
    if (location)
        errno = ELOOP;
    return std::nullopt;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
