#pragma once

// Files in a directory held open by a descriptor, for tests of directories that no
// absolute name reaches: deeper than PATH_MAX, or below an ancestor that may not be
// searched. Everything goes through *at calls, relative to the descriptor.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace directory_at {

// A directory descriptor, closed when it goes.
class Directory {
public:
    explicit Directory(int fd) : fd_(fd) {}
    ~Directory()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Directory(Directory&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Directory& operator=(Directory&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

inline Directory open_directory(int parent, const std::string& name)
{
    return Directory(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Makes the directory name below parent (if it is not there yet) and opens it.
inline Directory make_directory(int parent, const std::string& name)
{
    mkdirat(parent, name.c_str(), 0755);
    return open_directory(parent, name);
}

inline std::string read_file(int directory, const std::string& name)
{
    const int fd = openat(directory, name.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0)
        close(fd);
    return text;
}

inline void write_file(int directory, const std::string& name, const std::string& content)
{
    const int fd = openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, content.data(), content.size());
        close(fd);
    }
}

inline bool is_link(int directory, const std::string& name)
{
    struct stat status {};
    return fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

inline std::vector<std::string> names_in(int directory)
{
    std::vector<std::string> names;
    DIR* entries = fdopendir(dup(directory));
    if (entries == nullptr)
        return names;
    rewinddir(entries);
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(entries);
    std::sort(names.begin(), names.end());
    return names;
}

// Names of the entries, sorted, one per line, as TempDir::listing shows them.
inline std::string listing(int directory)
{
    std::string joined;
    for (const std::string& name : names_in(directory))
        joined += name + "\n";
    return joined;
}

// Removes name below parent with everything in it, however deep.
inline void remove_tree(int parent, const std::string& name)
{
    struct stat status {};
    if (fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        unlinkat(parent, name.c_str(), 0);
        return;
    }
    fchmodat(parent, name.c_str(), 0755, 0);
    {
        const Directory directory = open_directory(parent, name);
        for (const std::string& entry : names_in(directory.get()))
            remove_tree(directory.get(), entry);
    }
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

} // namespace directory_at
